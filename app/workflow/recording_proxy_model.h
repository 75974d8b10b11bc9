#pragma once

#include <QIdentityProxyModel>

class EditHistory;

// Shows the history's model unchanged and turns every edit made through it (the grid's editor,
// paste, Ctrl+B, adding and deleting rows) into a step of the history. Proxies above it, such as
// the find filter, pass their edits down to it.
class RecordingProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit RecordingProxyModel(EditHistory *history, QObject *parent = nullptr);

    EditHistory *history() const { return m_history; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    EditHistory *m_history;
};
