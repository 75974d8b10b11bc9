/*
 * Counts how far each language column is translated and keeps the counts in step with the model.
 * Three lists share one index, the model column minus FirstLanguageColumn: the counts of each row,
 * their total, and whether the column has been counted. rebuild() only empties them; a column is
 * counted when its progress is first asked for. After that, changed, inserted and removed rows
 * adjust the totals of counted columns through the kept row counts, and rows that no longer line
 * up lead back to rebuild().
 */
#include "progress_tracker.h"

#include "history_marks.h"
#include "model_cells.h"
#include "reference_setting.h"

#include <parallel_in_order.h>
#include <translation_table.h>

#include <QAbstractItemModel>

#include <algorithm>

ProgressTracker::ProgressTracker(
    QAbstractItemModel *model, ReferenceSetting *reference, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_reference(reference)
{
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            updateRows(topLeft.row(), bottomRight.row());
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { insertRows(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &, int first, int last) { removeRows(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &ProgressTracker::rebuild);
    // Layout changes and moves can reorder rows or columns, and the kept counts are found by
    // position alone, so they are dropped.
    connect(model, &QAbstractItemModel::layoutChanged, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsMoved, this, &ProgressTracker::rebuild);
    // Titles take no part in the counts, so listeners only need to read the texts again.
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ProgressTracker::progressChanged);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &ProgressTracker::rebuild);
    connect(reference, &ReferenceSetting::checksChanged, this, &ProgressTracker::rebuild);
    rebuild();
}

LanguageProgress ProgressTracker::progress(int column) const
{
    // Section and key columns give a negative language and so empty counts; model column 4 is
    // language 2.
    const int language = column - FirstLanguageColumn;
    return language >= 0 && language < m_totals.size() ? counted(language) : LanguageProgress();
}

const LanguageProgress &ProgressTracker::counted(int language) const
{
    // The column is counted on first use, so the first call after a rebuild can take long and
    // later ones only read the total.
    if (!m_counted.at(language))
        countLanguage(language);
    return m_totals.at(language);
}

bool ProgressTracker::isReference(int column) const
{
    return isLanguageColumn(m_model, column) && column == m_reference->referenceColumnIn(m_model);
}

QString ProgressTracker::statusText(int column) const
{
    return describe(column, tr("%1: reference, %2 keys"),
               tr("%1: %2 of %3 translated (%4%), %5 missing, %6 empty, %7 unchanged, %8 failing checks"))
        + outdatedText(column, tr(", %1 outdated"));
}

QString ProgressTracker::toolTip(int column) const
{
    return describe(column, tr("%1\nReference: %2 keys"),
               tr("%1\nTranslated: %2 of %3 (%4%)\nMissing: %5\nEmpty: %6\nUnchanged: %7\nFailing "
                  "checks: %8"))
        + outdatedText(column, tr("\nOutdated: %1"));
}

QString ProgressTracker::outdatedText(int column, const QString &pattern) const
{
    // The marks are optional; without them nothing counts as outdated. The reference column never
    // shows the number.
    const int outdated = m_marks ? m_marks->outdatedCount(column) : 0;
    return outdated > 0 && !isReference(column) ? pattern.arg(outdated) : QString();
}

QString ProgressTracker::describe(
    int column, const QString &referencePattern, const QString &languagePattern) const
{
    if (!isLanguageColumn(m_model, column))
        return {};
    const LanguageProgress counts = progress(column);
    const auto number = [](int count) { return QString::number(count); };
    if (isReference(column))
        return referencePattern.arg(columnTitle(column), number(counts.keys));
    // One arg() call with all the strings fills every place in a single pass, so a column title
    // that itself contains "%2" is left as it is.
    return languagePattern.arg(columnTitle(column), number(counts.translated),
        number(counts.referenceKeys), QString::number(counts.percentDone(), 'f', 1),
        number(counts.missing), number(counts.empty), number(counts.unchanged),
        number(counts.failing));
}

// Counts nothing itself: listeners that ask for progress after the signal bring about the
// counting, and only for the columns they ask for.
void ProgressTracker::rebuild()
{
    // A model with fewer columns than the two leading ones would otherwise give a negative list
    // size.
    const int languages = std::max(0, m_model->columnCount() - int(FirstLanguageColumn));
    m_rows = QList<QList<LanguageProgress>>(languages);
    m_totals = RowProgress(languages);
    m_counted = QList<bool>(languages, false);
    emit progressChanged();
}

void ProgressTracker::countLanguage(int language) const
{
    const int rowCount = m_model->rowCount();
    // Counting runs every check on every cell of the column: after a Load of a big list, tens of
    // thousands of cells for each column the grid paints, so the rows are counted in blocks on
    // worker threads. Nothing changes the model meanwhile: this thread waits for the blocks.
    constexpr int RowsPerBlock = 2048;
    // Gathered once before the blocks start, so all of them share the same reference column and
    // checks and only read them.
    const RowContext context = rowContext();
    const auto onlyThis = [language](int other) { return other == language; };
    struct Block
    {
        QList<LanguageProgress> rows;
        LanguageProgress total;
    };
    QList<LanguageProgress> rows;
    rows.reserve(rowCount);
    LanguageProgress total;
    // The division rounds up so that a partial last block is counted: 5000 rows make 3 blocks, the
    // last one covering rows 4096 to 4999. An empty model makes none.
    parallelInOrder((rowCount + RowsPerBlock - 1) / RowsPerBlock, OnePerThread,
        [&](qsizetype block) {
            const int first = int(block) * RowsPerBlock;
            const int last = std::min(rowCount, first + RowsPerBlock);
            Block counted;
            counted.rows.reserve(last - first);
            for (int row = first; row < last; ++row) {
                countCells(row, context, onlyThis, [&](int, const LanguageProgress &counts) {
                    counted.rows.append(counts);
                    counted.total += counts;
                });
            }
            return counted;
        },
        [&](qsizetype, Block counted) {
            total += counted.total;
            // The position in this list is the row number, so the blocks have to be appended in
            // row order.
            rows.append(std::move(counted.rows));
        });
    m_rows[language] = std::move(rows);
    m_totals[language] = total;
    m_counted[language] = true;
}

ProgressTracker::RowContext ProgressTracker::rowContext() const
{
    RowContext context { m_reference->referenceColumnIn(m_model), {}, int(m_totals.size()) };
    for (int language = 0; language < context.languages; ++language)
        context.checks.append(m_reference->checksFor(m_model, FirstLanguageColumn + language));
    return context;
}

void ProgressTracker::readCellsFrom(const TranslationTable *table)
{
    // Only the pointer is kept, so the table must outlive its use here. With null the cells are
    // read through the model again.
    m_table = table;
    rebuild();
}

void ProgressTracker::spellingChanged(int first, int last)
{
    // A negative first row stands for a change that may touch any cell.
    if (first < 0)
        rebuild();
    else
        updateRows(first, last);
}

// A cell failing another check is failing once, however many words are misspelt.
template <typename Text>
void ProgressTracker::addCell(LanguageProgress &counts, int row, int column,
    const ReferenceCell &reference, const Text &text, const CheckSet &checks) const
{
    // Comparing the number before and after shows whether the checks already counted this cell as
    // failing; the spelling is asked about only if they did not.
    const int failing = counts.failing;
    counts.addCell(reference, text, checks);
    if (counts.failing == failing && m_misspelt && reference.text() && text && !text->isEmpty()
        && checks.isEnabled(Check::Spelling) && m_misspelt(row, column))
        ++counts.failing;
}

template <typename Wanted, typename Found>
void ProgressTracker::countCells(
    int row, const RowContext &context, const Wanted &wanted, const Found &found) const
{
    if (m_table) {
        countRow(row, context, [&](int column) {
            // Anything outside the table reads as an absent cell, including a reference column
            // that is not a language column.
            return column >= FirstLanguageColumn && row < m_table->rowCount()
                    && column < m_table->fieldCount()
                ? m_table->valueView(row, TranslationTable::languageOfField(column))
                : CellView();
        }, wanted, found);
        return;
    }
    countRow(row, context, [&](int column) { return modelCell(m_model, row, column); }, wanted, found);
}

template <typename CellAt, typename Wanted, typename Found>
void ProgressTracker::countRow(int row, const RowContext &context, const CellAt &cellAt,
    const Wanted &wanted, const Found &found) const
{
    const auto referenceText = cellAt(context.reference);
    // Every language is compared with the same reference text: its facts are found once.
    const ReferenceCell reference { CellView(referenceText) };
    for (int language = 0; language < context.languages; ++language) {
        if (!wanted(language))
            continue;
        const int column = FirstLanguageColumn + language;
        const auto text = cellAt(column);
        LanguageProgress counts;
        // The order matters: the reference is never compared with itself, and an accepted cell is
        // counted as such before any check can count it as failing.
        if (column == context.reference)
            counts.addReferenceCell(text);
        else if (m_reference->isAccepted(m_model, row, column, referenceText, text))
            counts.addAcceptedCell(referenceText, text);
        else
            addCell(counts, row, column, reference, text, context.checks.at(language));
        found(language, counts);
    }
}

// Tells whether every counted column has kept counts for this row. Columns not yet counted hold no
// rows and cannot be out of step.
bool ProgressTracker::followsRows(int row) const
{
    for (int language = 0; language < m_rows.size(); ++language) {
        if (m_counted.at(language) && row >= m_rows.at(language).size())
            return false;
    }
    return true;
}

void ProgressTracker::updateRows(int first, int last)
{
    // Row -1, or a row beyond the kept counts, would index outside the lists below.
    if (first < 0 || !followsRows(last))
        return rebuild();
    const RowContext context = rowContext();
    const auto isCounted = [this](int language) { return m_counted.at(language); };
    for (int row = first; row <= last; ++row) {
        // All counted languages are recounted, not just the edited column, because a change of the
        // reference text affects each of them.
        countCells(row, context, isCounted, [&](int language, const LanguageProgress &counts) {
            LanguageProgress &kept = m_rows[language][row];
            // The old counts of the row leave the total before the new ones join it: with 40
            // translated, a row going from 1 to 0 gives 39.
            m_totals[language] -= kept;
            kept = counts;
            m_totals[language] += kept;
        });
    }
    emit progressChanged();
}

void ProgressTracker::insertRows(int first, int last)
{
    // Only the rows before the insertion need kept counts; inserting at row 0 needs none.
    if (first > 0 && !followsRows(first - 1))
        return rebuild();
    const RowContext context = rowContext();
    const auto isCounted = [this](int language) { return m_counted.at(language); };
    for (int row = first; row <= last; ++row) {
        countCells(row, context, isCounted, [&](int language, const LanguageProgress &counts) {
            // Going upward, each row lands at its final position: inserting rows 3 to 5 moves the
            // old row 3 to 6.
            m_rows[language].insert(row, counts);
            m_totals[language] += counts;
        });
    }
    emit progressChanged();
}

void ProgressTracker::removeRows(int first, int last)
{
    if (first < 0 || !followsRows(last))
        return rebuild();
    for (int language = 0; language < m_rows.size(); ++language) {
        if (!m_counted.at(language))
            continue;
        QList<LanguageProgress> &rows = m_rows[language];
        // The model no longer holds these rows, so their share of the total comes from the kept
        // counts, which must be subtracted before they are removed.
        for (int row = first; row <= last; ++row)
            m_totals[language] -= rows.at(row);
        rows.remove(first, last - first + 1);
    }
    emit progressChanged();
}

QString ProgressTracker::columnTitle(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
