#include "translation_filter_proxy.h"

#include "model_cells.h"
#include "reference_setting.h"

#include <translation_table.h>

#include <QSignalBlocker>

#include <algorithm>

TranslationFilterProxy::TranslationFilterProxy(ReferenceSetting *reference, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_reference(reference)
{
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, [this] {
        if (m_needsWorkOnly)
            refilter();
    });
    connect(reference, &ReferenceSetting::checksChanged, this, [this] {
        if (m_needsWorkOnly)
            refilter();
    });
}

void TranslationFilterProxy::setSourceModel(QAbstractItemModel *sourceModel)
{
    for (const QMetaObject::Connection &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    m_keptRows.clear();
    m_matches.clear();
    // Connected before the base class connects, so that a new row is marked as kept, and the
    // rows the find text matched follow the source's changes, before the filter looks at them.
    if (sourceModel) {
        m_sourceConnections.push_back(connect(sourceModel, &QAbstractItemModel::rowsInserted,
            this, &TranslationFilterProxy::keepInsertedRows));
        followSourceChanges(sourceModel);
    }
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

void TranslationFilterProxy::followSourceChanges(QAbstractItemModel *sourceModel)
{
    auto &connections = m_sourceConnections;
    connections.push_back(connect(sourceModel, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
            // A change of a cell's state alone (the reference changed, say) leaves its text.
            const bool textChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole)
                || roles.contains(Qt::EditRole);
            if (textChanged && searchesTable())
                m_matches.rowsChanged(*m_table, topLeft.row(), bottomRight.row());
        }));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &parent, int first, int last) {
            if (searchesTable() && !parent.isValid())
                m_matches.rowsInserted(*m_table, first, last);
        }));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
                m_matches.rowsRemoved(first, last);
        }));
    const auto forget = [this] { m_matches.clear(); };
    connections.push_back(connect(sourceModel, &QAbstractItemModel::modelReset, this, forget));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::layoutChanged, this, forget));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::rowsMoved, this, forget));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::columnsInserted, this, forget));
    connections.push_back(connect(sourceModel, &QAbstractItemModel::columnsRemoved, this, forget));
}

bool TranslationFilterProxy::acceptsSourceRow(int sourceRow) const
{
    const QAbstractItemModel *source = sourceModel();
    const bool fromTable = searchesTable();
    if (!source || sourceRow < 0
        || sourceRow >= (fromTable ? m_table->rowCount() : source->rowCount()))
        return false;
    if (!isFiltering() || isKept(sourceRow) || (m_editedRow && m_editedRow() == sourceRow))
        return true;
    const bool keyless = fromTable
        ? m_table->row(sourceRow).key.isEmpty()
        : modelCell(source, sourceRow, KeyColumn).value_or(QString()).isEmpty();
    if (keyless)
        return true;
    if (m_needsWorkOnly) {
        const bool needsWork = m_reference->isCheckedColumn(source, m_needsWorkColumn)
            ? m_reference->needsWork(source->index(sourceRow, m_needsWorkColumn))
            : m_reference->rowNeedsWork(source, sourceRow);
        if (!needsWork)
            return false;
    }
    return matchesFindText(sourceRow);
}

void TranslationFilterProxy::setFindText(const QString &text)
{
    if (text == m_findText)
        return;
    m_findText = text;
    refilter();
}

void TranslationFilterProxy::setCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == m_caseSensitivity)
        return;
    m_caseSensitivity = sensitivity;
    if (!m_findText.isEmpty())
        refilter();
}

void TranslationFilterProxy::setNeedsWorkOnly(bool on)
{
    if (on == m_needsWorkOnly)
        return;
    m_needsWorkOnly = on;
    refilter();
}

void TranslationFilterProxy::setNeedsWorkColumn(int column)
{
    if (column == m_needsWorkColumn)
        return;
    m_needsWorkColumn = column;
    if (m_needsWorkOnly)
        refilter();
}

void TranslationFilterProxy::clearFilter()
{
    m_findText.clear();
    m_needsWorkOnly = false;
    refilter();
}

bool TranslationFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return !sourceParent.isValid() && acceptsSourceRow(sourceRow);
}

void TranslationFilterProxy::keepInsertedRows(const QModelIndex &parent, int first, int last)
{
    if (!isFiltering() || parent.isValid())
        return;
    for (int row = first; row <= last; ++row)
        m_keptRows.append(QPersistentModelIndex(sourceModel()->index(row, 0)));
}

void TranslationFilterProxy::editEnded()
{
    if (!isFiltering() || m_refilterQueued)
        return;
    m_refilterQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refilterQueued = false;
            if (isFiltering())
                filterAgain();
        },
        Qt::QueuedConnection);
}

void TranslationFilterProxy::refilter()
{
    m_keptRows.clear();
    filterAgain();
}

void TranslationFilterProxy::filterAgain()
{
    // A key that leaves the same rows in view (a longer text that the same rows contain) costs
    // the views nothing: no layout change, no repaint.
    if (showsAcceptedRows())
        return;
    // Rows taken out of view one range at a time cost the views a pass over their rows for
    // each range; the layout change is one pass. It is told as a change of the rows alone:
    // without the hint, a view's column titles take the hidden and resized columns for lost
    // when the first row goes out of view.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    {
        const QSignalBlocker once(this); // invalidate() tells of a layout change of its own
        invalidate();
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit refiltered();
}

bool TranslationFilterProxy::showsAcceptedRows() const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const int shown = rowCount();
    int row = 0; // the next row in view
    for (int sourceRow = 0, rows = source->rowCount(); sourceRow < rows; ++sourceRow) {
        if (!acceptsSourceRow(sourceRow))
            continue;
        if (row == shown || mapToSource(index(row, 0)).row() != sourceRow)
            return false;
        ++row;
    }
    return row == shown;
}

int TranslationFilterProxy::rowInPlaceOf(int sourceRowBefore) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || sourceRowBefore < 0 || sourceRowBefore >= source->rowCount())
        return -1;
    const auto rowNow = [&](int sourceRow) { return mapFromSource(source->index(sourceRow, 0)).row(); };
    for (int row = sourceRowBefore; row >= 0; --row) {
        if (const int now = rowNow(row); now >= 0)
            return now;
    }
    for (int row = sourceRowBefore + 1; row < source->rowCount(); ++row) {
        if (const int now = rowNow(row); now >= 0)
            return now;
    }
    return -1;
}

bool TranslationFilterProxy::searchesTable() const
{
    // Asked for every row as the rows are filtered: the source's row count, through its
    // proxies, would cost more than the search.
    return m_table && m_table->isOpen() && sourceModel();
}

bool TranslationFilterProxy::matchesFindText(int sourceRow) const
{
    if (m_findText.isEmpty())
        return true;
    if (searchesTable()) {
        if (!m_matches.holds(m_findText, m_caseSensitivity, m_table->rowCount()))
            m_matches.search(*m_table, m_findText, m_caseSensitivity);
        return m_matches.matches(sourceRow);
    }
    const QAbstractItemModel *source = sourceModel();
    for (int column = 0; column < source->columnCount(); ++column) {
        const Cell text = modelCell(source, sourceRow, column);
        if (text && text->contains(m_findText, m_caseSensitivity))
            return true;
    }
    return false;
}

bool TranslationFilterProxy::isKept(int sourceRow) const
{
    return std::any_of(m_keptRows.begin(), m_keptRows.end(),
        [sourceRow](const QPersistentModelIndex &kept) { return kept.row() == sourceRow; });
}
