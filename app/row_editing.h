#pragma once

class EditHistory;
class RecordingProxyModel;
class TranslationModel;

// What the grid's row keys do to the data source, each change a step of the history: posting
// the row being edited (a new row left unchanged is dropped, with its "Add row" step),
// appending a row, deleting one, cancelling the edits of the row being edited. Errors of
// posting (no key, a key of another row) are thrown as Error.
class RowEditing
{
public:
    RowEditing(TranslationModel *model, EditHistory *history, RecordingProxyModel *recording);

    // Posts the row being edited, or drops it when it is a new row left unchanged.
    void postEditedRow();
    // Drops the new row left unchanged, with its "Add row" step; false when there is none.
    bool discardUnchangedNewRow();
    // Writes back what the row being edited held, as one step that can be undone.
    void cancelEditedRow();
    // Through the recording proxy, so that undo takes the row away again.
    void appendRow();
    // Posts the row being edited when it is another, then deletes the row (of the data source).
    void deleteRow(int row);

private:
    TranslationModel *m_model;
    EditHistory *m_history;
    RecordingProxyModel *m_recording;
};
