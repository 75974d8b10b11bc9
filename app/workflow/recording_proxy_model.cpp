/*
 * Cell text and top-level rows go to the history, which works on the same model this proxy shows;
 * reads and edits in other roles take the plain identity path.
 */
#include "recording_proxy_model.h"

#include "edit_history.h"

RecordingProxyModel::RecordingProxyModel(EditHistory *history, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_history(history)
{
    setSourceModel(history->model());
}

bool RecordingProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return QIdentityProxyModel::setData(index, value, role);
    return checkIndex(index, CheckIndexOption::IndexIsValid) && m_history->setCell(index, value);
}

bool RecordingProxyModel::insertRows(int row, int count, const QModelIndex &parent)
{
    return !parent.isValid() && m_history->insertRows(row, count);
}

bool RecordingProxyModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0)
        return false;
    // The history takes row numbers, not a range: row 4 with count 3 becomes 4, 5, 6.
    QList<int> rows;
    for (int i = row; i < row + count; ++i)
        rows.append(i);
    return m_history->removeRows(rows);
}
