/*
 * Answers whether a cell's row is inconsistent within its column, from a cache filled on demand.
 * Both queries map the index, which may belong to a proxy, down to the bottom model and then ask
 * inconsistentRows(), which works out a whole column at the first question. Changes in the model
 * or of the reference column empty the cache, and the next question fills it again.
 */
#include "inconsistency_marks.h"

#include <model_cells.h>
#include <reference_setting.h>
#include <translation_table.h>

#include <QAbstractItemModel>

InconsistencyMarks::InconsistencyMarks(const TranslationTable *table,
    const QAbstractItemModel *model, const ReferenceSetting *reference, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_model(model)
    , m_reference(reference)
{
    // Findings depend on several rows together and are stored by row and column number, so a
    // change anywhere drops them all.
    connect(model, &QAbstractItemModel::dataChanged, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::modelReset, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::columnsInserted, this, &InconsistencyMarks::forget);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &InconsistencyMarks::forget);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &InconsistencyMarks::forget);
}

QList<Finding> InconsistencyMarks::findings(const QModelIndex &index) const
{
    const QModelIndex cell = bottomSourceIndex(index);
    const QHash<int, OtherRows> *rows = inconsistentRows(cell);
    if (!rows)
        return {};
    const auto others = rows->find(cell.row());
    if (others == rows->end())
        return {};
    return { Finding { Check::Inconsistent, inconsistentMessage(*m_table, *others) } };
}

bool InconsistencyMarks::isInconsistent(const QModelIndex &index) const
{
    const QModelIndex cell = bottomSourceIndex(index);
    const QHash<int, OtherRows> *rows = inconsistentRows(cell);
    return rows && rows->contains(cell.row());
}

const QHash<int, OtherRows> *InconsistencyMarks::inconsistentRows(const QModelIndex &cell) const
{
    // Null means the column is not checked; an empty hash means it was checked and nothing was
    // found.
    if (!cell.isValid() || cell.model() != m_model || !m_table->isOpen()
        || !m_reference->checksFor(m_model, cell.column()).isEnabled(Check::Inconsistent)
        || !m_reference->isCheckedColumn(m_model, cell.column()))
        return nullptr;
    auto column = m_columns.find(cell.column());
    if (column == m_columns.end()) {
        QHash<int, OtherRows> found;
        if (!m_shared)
            m_shared.emplace(*m_table,
                TranslationTable::languageOfField(m_reference->referenceColumnIn(m_model)));
        forEachInconsistentRow(*m_table, *m_shared, TranslationTable::languageOfField(cell.column()),
            [&](int row, const OtherRows &others) { found.insert(row, others); });
        column = m_columns.insert(cell.column(), found);
    }
    // The pointer leads into m_columns, so it holds only until the next column is inserted or
    // forget() runs; callers use it at once and must not keep it.
    return &*column;
}
