/*
 * Keeps line numbers by row in three vectors. set() gives a row's block 32 bytes at the end of
 * m_steps on first use, then writes a step there or, out of range, a pair in m_apart; line()
 * reverses this. Blocks get their bytes in order of first use, so only Block::steps tells where
 * they lie.
 */
#include "key_lines.h"

#include <QtGlobal>

#include <algorithm>

namespace {

constexpr size_t blocksFor(int rows, int rowsPerBlock)
{
    // Rounds up: 33 rows at 32 per block need (33 + 31) / 32 = 2 blocks.
    return size_t(rows + rowsPerBlock - 1) / size_t(rowsPerBlock);
}

} // namespace

void KeyLines::reserveRows(int rows)
{
    const size_t blocks = blocksFor(rows, RowsPerBlock);
    m_blocks.reserve(blocks);
    m_steps.reserve(blocks * RowsPerBlock);
}

void KeyLines::reserveFor(const std::vector<int> &rows)
{
    std::vector<size_t> newBlocks;
    for (const int row : rows) {
        const size_t blockIndex = size_t(row / RowsPerBlock);
        if (blockIndex >= m_blocks.size() || m_blocks[blockIndex].steps == NoSteps)
            newBlocks.push_back(blockIndex);
    }
    if (newBlocks.empty())
        return;
    // Several rows may share a new block; std::unique drops only neighbouring repeats, hence the
    // sort.
    std::sort(newBlocks.begin(), newBlocks.end());
    const size_t lastBlock = newBlocks.back();
    newBlocks.erase(std::unique(newBlocks.begin(), newBlocks.end()), newBlocks.end());
    m_blocks.reserve(std::max(m_blocks.size(), lastBlock + 1));
    m_steps.reserve(m_steps.size() + newBlocks.size() * RowsPerBlock);
}

void KeyLines::set(int row, int line)
{
    Q_ASSERT(row >= 0 && line >= 1);
    const size_t blockIndex = size_t(row / RowsPerBlock);
    if (blockIndex >= m_blocks.size())
        m_blocks.resize(blockIndex + 1);
    Block &block = m_blocks[blockIndex];
    if (block.steps == NoSteps) {
        block.line = line;
        block.steps = std::uint32_t(m_steps.size());
        m_steps.resize(m_steps.size() + RowsPerBlock, Absent);
    }
    // Taken after the resize, which may move the bytes.
    std::uint8_t &step = m_steps[block.steps + size_t(row % RowsPerBlock)];
    Q_ASSERT(step == Absent);
    const qint64 distance = qint64(line) - block.line + StepZero;
    if (distance > Absent && distance < KeptApart) {
        step = std::uint8_t(distance);
        return;
    }
    step = KeptApart;
    const std::pair<int, int> apart { row, line };
    // Ascending rows are appended; others are inserted in place, as keptApart() searches by order.
    if (m_apart.empty() || m_apart.back().first < row)
        m_apart.push_back(apart);
    else
        m_apart.insert(std::lower_bound(m_apart.begin(), m_apart.end(), apart), apart);
}

int KeyLines::line(int row) const
{
    const size_t blockIndex = size_t(row / RowsPerBlock);
    if (row < 0 || blockIndex >= m_blocks.size() || m_blocks[blockIndex].steps == NoSteps)
        return 0;
    const Block &block = m_blocks[blockIndex];
    const std::uint8_t step = m_steps[block.steps + size_t(row % RowsPerBlock)];
    if (step == Absent)
        return 0;
    if (step == KeptApart)
        return keptApart(row);
    return block.line + (int(step) - StepZero);
}

int KeyLines::keptApart(int row) const
{
    // Lines are at least 1, so { row, 0 } sorts just before the row's pair.
    const auto found
        = std::lower_bound(m_apart.begin(), m_apart.end(), std::pair<int, int> { row, 0 });
    Q_ASSERT(found != m_apart.end() && found->first == row);
    return found->second;
}
