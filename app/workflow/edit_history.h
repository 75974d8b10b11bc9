#pragma once

#include <translation_table.h>

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QVariant>

#include <memory>

class QAbstractItemModel;
class QUndoCommand;
class QUndoStack;

// Undo and redo of the edits of a table model (model_cells.h): cell values (absent and empty
// told apart), added rows and deleted rows. Every step goes through the model's setData(),
// insertRows() and removeRows().
//
// Steps name rows by an identity that follows the row when rows are inserted, removed, moved or
// re-sorted (layoutChanged), so that an undo after a sort still lands in its row. A reset of the
// model (a Load), a change of its columns, or the removal by someone else of a row that a step
// needs forgets every step.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // `model` is the model that holds the data (not a proxy) and must outlive the history.
    explicit EditHistory(QAbstractItemModel *model, QObject *parent = nullptr);
    ~EditHistory() override;

    QAbstractItemModel *model() const { return m_model; }
    // Its undo and redo actions (createUndoAction()) are the window's Ctrl+Z and Ctrl+Shift+Z.
    QUndoStack *undoStack() const { return m_stack.get(); }

    // Sets the cell of `index`, which may belong to any proxy over model(), as one step. No step
    // is made when the cell already holds `value` (QVariant() for absent, else a QString) or the
    // model refuses it. Returns whether the cell holds `value` afterwards.
    bool setCell(const QModelIndex &index, const QVariant &value);
    // Rows of model() itself.
    bool insertRows(int row, int count);
    bool removeRows(const QList<int> &rows);
    // The rows of these indexes, which may belong to any proxy over model(), as one step.
    bool removeRows(const QModelIndexList &indexes);

    // When the latest step added just this row of model(), takes it back and drops the step, so
    // that redo cannot bring the row back (a new row the user left without a change). False,
    // with nothing done, after any other step.
    bool discardAddedRow(int row);

    // The steps made until the matching endMacro() become one; an empty group leaves no step.
    void beginMacro(const QString &text);
    void endMacro();

public slots:
    // Forgets every step (the window calls it after Load).
    void clear();

private:
    class SetCellCommand;
    class InsertRowsCommand;
    class RemoveRowsCommand;
    struct RemovedRow
    {
        quint64 id;
        int position;
        QList<QVariant> values; // one per column
    };

    int rowOf(quint64 id) const { return int(m_ids.indexOf(id)); }
    quint64 idOf(int row) const { return m_ids.value(row); }
    void push(QUndoCommand *command);
    Cell cellOf(quint64 id, int column) const;
    bool setCellOf(quint64 id, int column, const QVariant &value);
    // Inserts count rows at row that take the given identities (new ones when `ids` is empty).
    QList<quint64> insertRowsWithIds(int row, int count, const QList<quint64> &ids);
    QList<RemovedRow> removeRowsWithIds(const QList<quint64> &ids);
    void restoreRows(const QList<RemovedRow> &rows);
    void reference(const QList<quint64> &ids, int change);

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(
        const QModelIndex &, int first, int last, const QModelIndex &, int destination);
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void renumberRows();
    void forgetSteps();

    QAbstractItemModel *m_model;
    QList<quint64> m_ids; // the identity of each row of the model
    quint64 m_nextId = 1;
    QList<quint64> m_idsForInsertion;
    QList<QPersistentModelIndex> m_rowsBeforeLayout;
    QHash<quint64, int> m_referenced; // how many steps name each row
    int m_running = 0; // depth of the history's own calls into the model
    bool m_lastStepApplied = false;
    int m_macroDepth = 0;
    bool m_macroOpen = false;
    QString m_macroText;
    InsertRowsCommand *m_lastInsertion = nullptr; // the latest "Add row", while it lives
    std::unique_ptr<QUndoStack> m_stack; // last, so that its steps go before m_referenced
};
