/*
 * Moves a view to the next or previous cell of a column that needs work or fails a check, and
 * copies reference text into the current cell. A move depends on its order: remember the cell by
 * its index in the bottom source model, commit the open editor, find where the row now stands, and
 * search from there. The commit can change which rows the view shows, so row numbers taken before
 * it cannot be relied on afterwards.
 */
#include "cell_navigation.h"

#include "model_cells.h"
#include "reference_setting.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMetaProperty>
#include <QPointer>

namespace {

QWidget *openEditor(QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? view->indexWidget(current) : nullptr;
}

} // namespace

QModelIndex findUnfinishedCell(const QAbstractItemModel *model, int row, int column,
    SearchDirection direction, const ReferenceSetting &reference, CellGoal goal)
{
    if (!model || !reference.isCheckedColumn(model, column))
        return {};
    const int rows = model->rowCount();
    const int step = direction == SearchDirection::Next ? 1 : -1;
    // Offsets run from 1 to the row count, so the starting row is tried last. An empty model skips
    // the loop, and with it the division by zero rows.
    for (int offset = 1; offset <= rows; ++offset) {
        // The remainder keeps the sign in C++, hence the added row count: from row 0 of 5 going
        // back, -1 % 5 is -1, which becomes row 4.
        const int candidate = ((row + step * offset) % rows + rows) % rows;
        const QModelIndex index = model->index(candidate, column);
        if (goal == CellGoal::Unfinished ? reference.needsWork(index) : reference.isFailing(index))
            return index;
    }
    return {};
}

void commitCurrentEditor(QAbstractItemView *view)
{
    // The guarded pointer turns null if the commit deletes the editor, and the persistent index
    // below follows its cell, so both can still be tested afterwards.
    const QPointer<QWidget> editor = openEditor(view);
    if (!editor)
        return;
    const QPersistentModelIndex current = view->currentIndex();
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(current);
    emit delegate->commitData(editor);
    // Committing may have taken the row out of view, and the editor with it.
    if (editor && current.isValid() && view->indexWidget(current) == editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool moveToUnfinishedCell(QAbstractItemView *view, SearchDirection direction,
    const ReferenceSetting &reference, CellGoal goal)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return false;
    const int column = current.column();
    const QPersistentModelIndex source = bottomSourceIndex(current);
    const int rowBefore = current.row();
    commitCurrentEditor(view);

    const QAbstractItemModel *model = view->model();
    const QModelIndex stillShown = indexFromBottomSource(model, source);
    // If row 4 was hidden, the old row 5 now stands at 4: going forward, the search starts from 3
    // and tries 4 first. Going back it starts from 4 and tries 3, so no shift is needed.
    int from = stillShown.isValid() ? stillShown.row() : rowBefore;
    // The row is gone from view: its successor now stands at its place, and is the first
    // candidate going forward.
    if (!stillShown.isValid() && direction == SearchDirection::Next)
        --from;
    const QModelIndex target = findUnfinishedCell(model, from, column, direction, reference, goal);
    if (!target.isValid())
        return false;
    view->setCurrentIndex(target);
    view->scrollTo(target);
    return true;
}

bool copyReferenceIntoCell(QAbstractItemView *view, const ReferenceSetting &reference)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !reference.isCheckedColumn(current.model(), current.column()))
        return false;
    // Only an absent reference stops here; one that is present but empty is copied.
    const Cell text = reference.referenceCell(current);
    if (!text)
        return false;
    if (QWidget *editor = openEditor(view)) {
        // The user property is the one Qt's standard delegates read when they commit. Writing it
        // changes the open editor and leaves the model alone until then; if it is missing or
        // refuses the value, the text goes to the model directly.
        const QMetaProperty property = editor->metaObject()->userProperty();
        if (property.isValid() && property.write(editor, *text))
            return true;
    }
    return view->model()->setData(current, *text, Qt::EditRole);
}
