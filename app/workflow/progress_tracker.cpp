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
    connect(model, &QAbstractItemModel::layoutChanged, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::columnsMoved, this, &ProgressTracker::rebuild);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ProgressTracker::progressChanged);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &ProgressTracker::rebuild);
    connect(reference, &ReferenceSetting::checksChanged, this, &ProgressTracker::rebuild);
    rebuild();
}

LanguageProgress ProgressTracker::progress(int column) const
{
    const int language = column - FirstLanguageColumn;
    return language >= 0 && language < m_totals.size() ? m_totals.at(language) : LanguageProgress();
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
    return languagePattern.arg(columnTitle(column), number(counts.translated),
        number(counts.referenceKeys), QString::number(counts.percentDone(), 'f', 1),
        number(counts.missing), number(counts.empty), number(counts.unchanged),
        number(counts.failing));
}

void ProgressTracker::rebuild()
{
    m_rows.clear();
    m_totals = RowProgress(std::max(0, m_model->columnCount() - int(FirstLanguageColumn)));
    const int rowCount = m_model->rowCount();
    m_rows.reserve(rowCount);
    // Counting runs every check on every cell: after a Load of a big list that is a million
    // cells before the grid can paint, so the rows are counted in blocks on worker threads.
    // Nothing changes the model meanwhile: this thread waits for the blocks.
    constexpr int RowsPerBlock = 2048;
    const RowContext context = rowContext();
    // Each block's rows are summed on its worker, so that this thread adds one total a block.
    struct Block
    {
        QList<RowProgress> rows;
        RowProgress totals;
    };
    parallelInOrder((rowCount + RowsPerBlock - 1) / RowsPerBlock, OnePerThread,
        [&](qsizetype block) {
            const int first = int(block) * RowsPerBlock;
            const int last = std::min(rowCount, first + RowsPerBlock);
            Block counted { {}, RowProgress(m_totals.size()) };
            counted.rows.reserve(last - first);
            for (int row = first; row < last; ++row) {
                counted.rows.append(rowProgress(row, context));
                addTo(counted.totals, counted.rows.constLast(), +1);
            }
            return counted;
        },
        [&](qsizetype, Block counted) {
            addTo(m_totals, counted.totals, +1);
            m_rows.append(std::move(counted.rows));
        });
    emit progressChanged();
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
    m_table = table;
    rebuild();
}

void ProgressTracker::spellingChanged(int first, int last)
{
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
    const int failing = counts.failing;
    counts.addCell(reference, text, checks);
    if (counts.failing == failing && m_misspelt && reference.text() && text && !text->isEmpty()
        && checks.isEnabled(Check::Spelling) && m_misspelt(row, column))
        ++counts.failing;
}

ProgressTracker::RowProgress ProgressTracker::rowProgress(int row, const RowContext &context) const
{
    if (m_table) {
        return countRow(row, context, [&](int column) {
            return column >= FirstLanguageColumn && row < m_table->rowCount()
                    && column < m_table->fieldCount()
                ? m_table->valueView(row, TranslationTable::languageOfField(column))
                : CellView();
        });
    }
    return countRow(row, context, [&](int column) { return modelCell(m_model, row, column); });
}

// cellAt(column) gives the cell of the row in a model column, as a Cell or a CellView.
template <typename CellAt>
ProgressTracker::RowProgress ProgressTracker::countRow(
    int row, const RowContext &context, const CellAt &cellAt) const
{
    const auto referenceText = cellAt(context.reference);
    // Every language is compared with the same reference text: its facts are found once.
    const ReferenceCell reference { CellView(referenceText) };
    RowProgress counts(context.languages);
    for (int language = 0; language < counts.size(); ++language) {
        const int column = FirstLanguageColumn + language;
        const auto text = cellAt(column);
        if (column == context.reference)
            counts[language].addReferenceCell(text);
        else if (m_reference->isAccepted(m_model, row, column, referenceText, text))
            counts[language].addAcceptedCell(referenceText, text);
        else
            addCell(counts[language], row, column, reference, text, context.checks.at(language));
    }
    return counts;
}

void ProgressTracker::updateRows(int first, int last)
{
    if (first < 0 || last >= m_rows.size())
        return rebuild();
    const RowContext context = rowContext();
    for (int row = first; row <= last; ++row) {
        addRow(m_rows.at(row), -1);
        m_rows[row] = rowProgress(row, context);
        addRow(m_rows.at(row), +1);
    }
    emit progressChanged();
}

void ProgressTracker::insertRows(int first, int last)
{
    const RowContext context = rowContext();
    for (int row = first; row <= last; ++row) {
        m_rows.insert(row, rowProgress(row, context));
        addRow(m_rows.at(row), +1);
    }
    emit progressChanged();
}

void ProgressTracker::removeRows(int first, int last)
{
    if (first < 0 || last >= m_rows.size())
        return rebuild();
    for (int row = first; row <= last; ++row)
        addRow(m_rows.at(row), -1);
    m_rows.remove(first, last - first + 1);
    emit progressChanged();
}

void ProgressTracker::addRow(const RowProgress &row, int sign)
{
    addTo(m_totals, row, sign);
}

void ProgressTracker::addTo(RowProgress &totals, const RowProgress &row, int sign)
{
    for (int language = 0; language < totals.size() && language < row.size(); ++language) {
        if (sign > 0)
            totals[language] += row.at(language);
        else
            totals[language] -= row.at(language);
    }
}

QString ProgressTracker::columnTitle(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
