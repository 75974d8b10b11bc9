#include "translation_filter_proxy.h"

#include "model_cells.h"
#include "reference_setting.h"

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
    disconnect(m_keepConnection);
    m_keptRows.clear();
    // Connected before the base class connects, so that a new row is marked as kept before the
    // filter first looks at it.
    if (sourceModel)
        m_keepConnection = connect(sourceModel, &QAbstractItemModel::rowsInserted, this,
            &TranslationFilterProxy::keepInsertedRows);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

bool TranslationFilterProxy::acceptsSourceRow(int sourceRow) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || sourceRow < 0 || sourceRow >= source->rowCount())
        return false;
    if (!isFiltering() || isKept(sourceRow) || (m_editedRow && m_editedRow() == sourceRow))
        return true;
    if (modelCell(source, sourceRow, KeyColumn).value_or(QString()).isEmpty())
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
                invalidateRowsFilter();
        },
        Qt::QueuedConnection);
}

void TranslationFilterProxy::refilter()
{
    m_keptRows.clear();
    invalidateRowsFilter();
}

bool TranslationFilterProxy::matchesFindText(int sourceRow) const
{
    if (m_findText.isEmpty())
        return true;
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
