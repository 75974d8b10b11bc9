#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The line of each row's key in one file, 0 where the file lacks the key. A file's keys mostly
// stand a few lines apart, in the order of the rows, so the lines are kept per block of rows:
// the first line set in the block, and for each row one byte, its distance from that line.
// A line too far from its block's (more than 126 lines) is kept on its own. Rows of blocks
// without a line take no room but their block's 8 bytes.
class KeyLines
{
public:
    // Room for rows [0, rows), so that setting their lines moves nothing.
    void reserveRows(int rows);
    // Room for the lines of these rows too, so that setting them moves what is set once at most.
    void reserveFor(const std::vector<int> &rows);
    // Sets the line (at least 1) of a row whose line was not set yet.
    void set(int row, int line);
    int line(int row) const;

private:
    static constexpr int RowsPerBlock = 32;
    static constexpr std::uint32_t NoSteps = UINT32_MAX;
    static constexpr std::uint8_t Absent = 0;
    static constexpr std::uint8_t KeptApart = UINT8_MAX;
    static constexpr int StepZero = 128; // the step of the block's own line

    struct Block
    {
        int line = 0; // the block's first line set
        std::uint32_t steps = NoSteps; // where its rows' steps begin in m_steps
    };

    int keptApart(int row) const;

    std::vector<Block> m_blocks; // by row / RowsPerBlock
    std::vector<std::uint8_t> m_steps; // by block, then row in it: Absent, KeptApart or a step
    std::vector<std::pair<int, int>> m_apart; // row and line, by row
};
