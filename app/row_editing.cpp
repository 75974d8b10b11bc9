/*
 * Turns the row commands into calls on the model, the undo history and the recording proxy.
 * Posting, cancelling and deleting share one early exit: a new row left unchanged is dropped, and
 * nothing more is done with it.
 */
#include "row_editing.h"

#include "translation_model.h"

#include <edit_history.h>
#include <model_cells.h>
#include <recording_proxy_model.h>

#include <QPersistentModelIndex>

namespace {

Cell cellOf(const TableRow &row, int field)
{
    if (field == TranslationTable::SectionField)
        return row.section;
    if (field == TranslationTable::KeyField)
        return row.key;
    // Value fields start right after the key, so field KeyField + 1 reads entry 0.
    return row.values.value(field - TranslationTable::KeyField - 1);
}

} // namespace

RowEditing::RowEditing(
    TranslationModel *model, EditHistory *history, RecordingProxyModel *recording)
    : m_model(model)
    , m_history(history)
    , m_recording(recording)
{ }

void RowEditing::postEditedRow()
{
    if (!discardUnchangedNewRow())
        m_model->post();
}

bool RowEditing::discardUnchangedNewRow()
{
    if (!m_model->hasUnchangedNewRow())
        return false;
    // The model drops the row itself only when the history reports that it did not.
    if (!m_history->discardAddedRow(m_model->editedRow()))
        m_model->dropUnchangedNewRow();
    return true;
}

void RowEditing::cancelEditedRow()
{
    const int row = m_model->editedRow();
    if (row < 0 || discardUnchangedNewRow())
        return;
    if (m_model->isEditingNewRow()) {
        // A new row has no earlier contents to write back, so cancelling removes it whole.
        if (!m_history->removeRows(QList<int> { row }))
            m_model->cancel();
        return;
    }
    // A copy, so the loop below reads the old cells whatever its own writes change.
    const TableRow before = *m_model->rowBeforeEdit();
    m_history->beginMacro(EditHistory::tr("Cancel the row's edits"));
    for (int field = 0; field < m_model->columnCount(); ++field)
        m_history->setCell(m_model->index(row, field), variantFromCell(cellOf(before, field)));
    m_history->endMacro();
    m_model->cancel();
}

void RowEditing::appendRow()
{
    m_model->appendRow([this](int row) { return m_recording->insertRows(row, 1); });
}

void RowEditing::deleteRow(int row)
{
    // Follows its row when posting the row being edited drops another.
    const QPersistentModelIndex target = m_model->index(row, 0);
    if (m_model->editedRow() != target.row())
        postEditedRow();
    if (!target.isValid())
        return;
    if (m_model->editedRow() == target.row() && discardUnchangedNewRow())
        return;
    // Not the row argument: if posting dropped row 2, a target at row 5 is now at 4.
    m_history->removeRows(QList<int> { target.row() });
}
