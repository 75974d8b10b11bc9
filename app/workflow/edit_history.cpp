/*
 * Turns cell edits, row insertions and row deletions into undo commands that name rows by identity
 * instead of row number. The public calls build a command and pass it to push(), where the
 * QUndoStack runs its redo() at once; that goes back through helpers such as setCellOf() into the
 * model and reports its outcome in m_lastStepApplied. The model's signals keep m_ids, the
 * identities in row order, in line with the model, whoever changed it. m_running tells the
 * history's own changes from foreign ones, and m_referenced holds the identities that living steps
 * still need.
 */
#include "edit_history.h"

#include "model_cells.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QUndoStack>

#include <algorithm>

// Holds the history's name for the model's calls while a step runs, so that its own row
// changes are not taken for someone else's.
class RunningGuard
{
public:
    explicit RunningGuard(int &depth)
        : m_depth(depth)
    {
        // A counter and not a flag, because guards nest: removeRowsWithIds() still holds one when
        // it calls restoreRows(), whose helpers make their own.
        ++m_depth;
    }
    ~RunningGuard() { --m_depth; }
    // A copy would count down once more than was counted up.
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    int &m_depth;
};

class EditHistory::SetCellCommand : public QUndoCommand
{
public:
    SetCellCommand(EditHistory *history, quint64 id, int column, QVariant before, QVariant after)
        : QUndoCommand(EditHistory::tr("Edit cell"))
        , m_history(history)
        , m_id(id)
        , m_column(column)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
        // The row stays registered as long as the command lives, undone or not, so that
        // onRowsRemoved() can notice when someone else takes it away.
        m_history->reference({ m_id }, +1);
    }
    ~SetCellCommand() override { m_history->reference({ m_id }, -1); }

    void redo() override
    {
        const bool applied = m_history->setCellOf(m_id, m_column, m_after);
        m_history->m_lastStepApplied = applied;
        // A refused edit, or one the model took as no change (an absent key is an empty one),
        // is no step.
        if (m_firstRun
            && (!applied || m_history->cellOf(m_id, m_column) == cellFromVariant(m_before)))
            setObsolete(true);
        // Later runs skip the test above: a step that has once counted stays on the stack.
        m_firstRun = false;
    }
    void undo() override { m_history->setCellOf(m_id, m_column, m_before); }

private:
    EditHistory *m_history;
    quint64 m_id;
    int m_column;
    QVariant m_before;
    QVariant m_after;
    bool m_firstRun = true;
};

class EditHistory::InsertRowsCommand : public QUndoCommand
{
public:
    InsertRowsCommand(EditHistory *history, int row, int count)
        : QUndoCommand(EditHistory::tr("Add row"))
        , m_history(history)
        , m_row(row)
        , m_count(count)
    { }
    ~InsertRowsCommand() override
    {
        m_history->reference(m_ids, -1);
        // insertRows() names the new step before push() deletes the undone ones, so an older
        // insertion that dies here must leave the newer pointer alone.
        if (m_history->m_lastInsertion == this)
            m_history->m_lastInsertion = nullptr;
    }

    const QList<quint64> &ids() const { return m_ids; }
    // The next undo is the last: the step goes from the stack with it.
    void discardOnUndo() { m_discard = true; }

    void redo() override
    {
        // The first run passes no identities and receives new ones; a later redo passes the same
        // ones again. If the row was added as identity 6, a cell edit made after it still finds
        // its row once both are redone.
        const QList<quint64> ids = m_history->insertRowsWithIds(m_row, m_count, m_ids);
        m_history->m_lastStepApplied = !ids.isEmpty();
        if (m_ids.isEmpty()) {
            m_ids = ids;
            m_history->reference(m_ids, +1);
            setObsolete(ids.isEmpty());
        }
    }
    void undo() override
    {
        m_history->removeRowsWithIds(m_ids);
        // The stack deletes a command that is obsolete after its undo, so nothing is left to redo.
        if (m_discard)
            setObsolete(true);
    }

private:
    EditHistory *m_history;
    int m_row;
    int m_count;
    QList<quint64> m_ids;
    bool m_discard = false;
};

class EditHistory::RemoveRowsCommand : public QUndoCommand
{
public:
    RemoveRowsCommand(EditHistory *history, QList<quint64> ids)
        : QUndoCommand(EditHistory::tr("Delete rows"))
        , m_history(history)
        , m_ids(std::move(ids))
    {
        m_history->reference(m_ids, +1);
    }
    ~RemoveRowsCommand() override { m_history->reference(m_ids, -1); }

    void redo() override
    {
        // Saved afresh on each run, so that undo restores the values and positions the rows had
        // just before this removal.
        m_removed = m_history->removeRowsWithIds(m_ids);
        m_history->m_lastStepApplied = !m_removed.isEmpty();
        if (m_firstRun && m_removed.isEmpty())
            setObsolete(true);
        m_firstRun = false;
    }
    void undo() override { m_history->restoreRows(m_removed); }

private:
    EditHistory *m_history;
    QList<quint64> m_ids;
    QList<RemovedRow> m_removed;
    bool m_firstRun = true;
};

EditHistory::EditHistory(QAbstractItemModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_stack(std::make_unique<QUndoStack>())
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &EditHistory::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &EditHistory::onRowsRemoved);
    connect(model, &QAbstractItemModel::rowsMoved, this, &EditHistory::onRowsMoved);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
        &EditHistory::onLayoutAboutToBeChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &EditHistory::onLayoutChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &EditHistory::renumberRows);
    // Steps keep a plain column number, which would point at another column after such a change.
    connect(model, &QAbstractItemModel::columnsInserted, this, &EditHistory::forgetSteps);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &EditHistory::forgetSteps);
    connect(model, &QAbstractItemModel::columnsMoved, this, &EditHistory::forgetSteps);
    // Gives the rows already in the model their identities, before a step can ask for one.
    renumberRows();
}

// Defaulted here, where QUndoStack is a complete type, as the unique_ptr needs to delete it.
EditHistory::~EditHistory() = default;

bool EditHistory::setCell(const QModelIndex &index, const QVariant &value)
{
    const QModelIndex source = bottomSourceIndex(index);
    // An index that does not lead down to the history's own model is refused, since its row number
    // would mean nothing in m_ids.
    if (!source.isValid() || source.model() != m_model)
        return false;
    const Cell before = modelCell(source);
    const Cell after = cellFromVariant(value);
    if (before == after)
        return true;
    push(new SetCellCommand(this, idOf(source.row()), source.column(), variantFromCell(before),
        variantFromCell(after)));
    // Read from the history and not from the command, which the stack has already deleted if it
    // became obsolete.
    return m_lastStepApplied;
}

bool EditHistory::insertRows(int row, int count)
{
    // A row equal to rowCount() is allowed and appends.
    if (count <= 0 || row < 0 || row > m_model->rowCount())
        return false;
    auto *step = new InsertRowsCommand(this, row, count);
    // A step inside a group is not a command of the stack itself. The step clears this when
    // the stack deletes it, also during push().
    m_lastInsertion = m_macroDepth > 0 ? nullptr : step;
    push(step);
    return m_lastStepApplied;
}

bool EditHistory::discardAddedRow(int row)
{
    // The stack's index counts the steps done, so with an index of 3 the latest one is command 2.
    const int latest = m_stack->index() - 1;
    if (m_macroOpen || !m_lastInsertion || latest < 0 || m_stack->command(latest) != m_lastInsertion
        || m_lastInsertion->ids() != QList<quint64> { idOf(row) })
        return false;
    // Must come before undo(), which reads the mark to drop the step.
    m_lastInsertion->discardOnUndo();
    m_stack->undo();
    return true;
}

bool EditHistory::removeRows(const QList<int> &rows)
{
    QList<quint64> ids;
    // Numbers outside the table and repeated ones are dropped: in a table of five rows, 4, 4 and 9
    // give the identity of row 4 once.
    for (const int row : rows) {
        if (row >= 0 && row < m_ids.size() && !ids.contains(idOf(row)))
            ids.append(idOf(row));
    }
    if (ids.isEmpty())
        return false;
    push(new RemoveRowsCommand(this, ids));
    return m_lastStepApplied;
}

bool EditHistory::removeRows(const QModelIndexList &indexes)
{
    QList<int> rows;
    // Several cells of one row give the same row number more than once; the other overload sorts
    // that out.
    for (const QModelIndex &index : indexes) {
        const QModelIndex source = bottomSourceIndex(index);
        if (source.isValid() && source.model() == m_model)
            rows.append(source.row());
    }
    return removeRows(rows);
}

void EditHistory::beginMacro(const QString &text)
{
    // Inner groups join the outermost one, whose text names the step.
    if (m_macroDepth++ == 0) {
        m_macroText = text;
        m_macroOpen = false;
    }
}

void EditHistory::endMacro()
{
    // A call without a matching beginMacro() does nothing, and the end of an inner group just
    // lowers the depth.
    if (m_macroDepth == 0 || --m_macroDepth > 0)
        return;
    if (m_macroOpen)
        m_stack->endMacro();
    m_macroOpen = false;
}

void EditHistory::clear()
{
    if (m_macroOpen)
        m_stack->endMacro();
    // The depth is left as it is, so that a group still under way opens a new macro with its next
    // step.
    m_macroOpen = false;
    m_stack->clear();
}

void EditHistory::push(QUndoCommand *command)
{
    // A group begins with its first step, so that a group without steps leaves nothing.
    if (m_macroDepth > 0 && !m_macroOpen) {
        m_stack->beginMacro(m_macroText);
        m_macroOpen = true;
    }
    m_lastStepApplied = false;
    m_stack->push(command);
}

Cell EditHistory::cellOf(quint64 id, int column) const
{
    return modelCell(m_model, rowOf(id), column);
}

bool EditHistory::setCellOf(quint64 id, int column, const QVariant &value)
{
    // Looked up at the time of the call, since the row may have moved since the step was made; -1
    // means that it is gone.
    const int row = rowOf(id);
    if (row < 0 || column < 0 || column >= m_model->columnCount())
        return false;
    RunningGuard running(m_running);
    return m_model->setData(m_model->index(row, column), value, Qt::EditRole);
}

QList<quint64> EditHistory::insertRowsWithIds(int row, int count, const QList<quint64> &ids)
{
    RunningGuard running(m_running);
    // The table may have become shorter since the step was made: row 8 in a table of five rows
    // becomes 5, the end.
    row = std::clamp(row, 0, m_model->rowCount());
    // onRowsInserted() runs inside the model's insertRows() and picks the identities up from here.
    // They are cleared afterwards even if the model refused, or a later insertion could take them.
    m_idsForInsertion = ids;
    const bool inserted = m_model->insertRows(row, count);
    m_idsForInsertion.clear();
    if (!inserted)
        return {};
    return m_ids.mid(row, count);
}

QList<EditHistory::RemovedRow> EditHistory::removeRowsWithIds(const QList<quint64> &ids)
{
    QList<RemovedRow> removed;
    // All rows are saved before the first one goes, so the positions are those of the untouched
    // table.
    for (const quint64 id : ids) {
        const int row = rowOf(id);
        if (row < 0)
            continue;
        RemovedRow saved { id, row, {} };
        for (int column = 0; column < m_model->columnCount(); ++column)
            saved.values.append(variantFromCell(modelCell(m_model, row, column)));
        removed.append(saved);
    }
    std::sort(removed.begin(), removed.end(),
        [](const RemovedRow &a, const RemovedRow &b) { return a.position < b.position; });
    RunningGuard running(m_running);
    // From the bottom up, so that a removal does not shift the rows still to go: of rows 2 and 5,
    // 5 goes first and 2 keeps its number. If the model refuses a row, row.base() points just past
    // it, at the first of those already removed.
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        if (!m_model->removeRows(row->position, 1)) {
            // What went already comes back: a step happens whole or not at all.
            restoreRows(QList<RemovedRow>(row.base(), removed.end()));
            return {};
        }
    }
    return removed;
}

void EditHistory::restoreRows(const QList<RemovedRow> &rows)
{
    // Expects ascending positions, as removeRowsWithIds() returns them: with row 2 back in place,
    // position 5 is right again for the next one.
    for (const RemovedRow &row : rows) {
        if (insertRowsWithIds(row.position, 1, { row.id }).isEmpty())
            continue;
        for (int column = 0; column < row.values.size(); ++column)
            setCellOf(row.id, column, row.values.at(column));
    }
}

void EditHistory::reference(const QList<quint64> &ids, int change)
{
    for (const quint64 id : ids) {
        int &count = m_referenced[id];
        count += change;
        // Entries that reach zero are removed, so that contains() alone tells whether a step needs
        // the row.
        if (count <= 0)
            m_referenced.remove(id);
    }
}

void EditHistory::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Identities are taken over just when their number fits the rows inserted; otherwise the rows
    // get new ones.
    QList<quint64> ids = m_idsForInsertion.size() == count ? m_idsForInsertion : QList<quint64>();
    m_idsForInsertion.clear();
    while (ids.size() < count)
        ids.append(m_nextId++);
    for (int i = 0; i < count; ++i)
        m_ids.insert(first + i, ids.at(i));
}

void EditHistory::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const QList<quint64> gone = m_ids.mid(first, last - first + 1);
    m_ids.remove(first, gone.size());
    const bool stepsNeedThem = std::any_of(
        gone.begin(), gone.end(), [this](quint64 id) { return m_referenced.contains(id); });
    // A removal by the history itself keeps the steps, as its undo brings the rows back under
    // their old identities.
    if (m_running == 0 && stepsNeedThem)
        forgetSteps();
}

void EditHistory::onRowsMoved(
    const QModelIndex &, int first, int last, const QModelIndex &, int destination)
{
    const QList<quint64> moved = m_ids.mid(first, last - first + 1);
    m_ids.remove(first, moved.size());
    // The model counts the destination before the rows are taken out. Moving rows 1 and 2 to
    // destination 5 puts them at 3 in the shortened list, so that a b c d e becomes a d e b c.
    const int at = destination > first ? destination - int(moved.size()) : destination;
    for (int i = 0; i < moved.size(); ++i)
        m_ids.insert(at + i, moved.at(i));
}

void EditHistory::onLayoutAboutToBeChanged()
{
    m_rowsBeforeLayout.clear();
    // Persistent indexes follow their rows through the sort, so onLayoutChanged() can read the new
    // place of each old row from them.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_rowsBeforeLayout.append(QPersistentModelIndex(m_model->index(row, 0)));
}

void EditHistory::onLayoutChanged()
{
    // Zero marks a place not yet filled; identities start at 1.
    QList<quint64> ids(m_model->rowCount(), 0);
    bool complete = m_rowsBeforeLayout.size() == m_ids.size() && ids.size() == m_ids.size();
    for (int before = 0; complete && before < m_rowsBeforeLayout.size(); ++before) {
        const int after = m_rowsBeforeLayout.at(before).row();
        // A row that vanished, or two that claim the same place, make the mapping useless, and the
        // rows are numbered anew. Otherwise, if old row 0 is now row 2, its identity goes to place
        // 2.
        complete = after >= 0 && after < ids.size() && ids[after] == 0;
        if (complete)
            ids[after] = m_ids.at(before);
    }
    m_rowsBeforeLayout.clear();
    if (complete)
        m_ids = ids;
    else
        renumberRows();
}

void EditHistory::renumberRows()
{
    m_ids.clear();
    // The counter runs on from where it was, so that an identity from before does not return for a
    // different row.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_ids.append(m_nextId++);
    forgetSteps();
}

void EditHistory::forgetSteps()
{
    // Inside a step the stack is busy with it: forget once the step is done.
    if (m_running > 0)
        QMetaObject::invokeMethod(this, &EditHistory::clear, Qt::QueuedConnection);
    else
        clear();
}
