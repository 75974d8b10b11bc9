#pragma once

#include <cell_state.h>
#include <translation_table.h>

#include <QAbstractTableModel>

#include <functional>
#include <optional>

// The translation table as the grid sees it (the data source of the window): one column per
// field, in field order, one row per table row. While the table is closed there are neither.
//
// Edits go into the table at once. The row being edited keeps what it held before its first
// edit until it is posted (when the user leaves it) or cancelled; a row appended by the user
// stays new until then, and is dropped when it is left unchanged.
//
// Qt::EditRole of a cell the file lacks is QVariant(), and setData() with QVariant() makes a
// language cell absent again (as undo does); the display role shows both as an empty text.
class TranslationModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        SectionColumn = TranslationTable::SectionField,
        KeyColumn = TranslationTable::KeyField
    };
    enum Role {
        StateRole = CellStateRole, // CellState of a cell
        DisplayWidthRole, // header: the field's display width in characters
        NewRowRole, // vertical header: true for a row appended and not yet posted
    };

    explicit TranslationModel(TranslationTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Rows with an empty section and key and absent texts. Inserting and removing rows is a
    // change of the table, except for the new row of appendRow().
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The number of fixed fields; the reference language is the field before the first of
    // the later languages, which start at this field.
    void setBaseFieldCount(int count);

    // True while the table holds edits that were not saved, the row being edited included.
    bool isModified() const;
    void setModified(bool modified);

    // The row being edited, or -1.
    int editedRow() const { return m_edit ? m_edit->row : -1; }
    bool isEditingNewRow() const { return m_edit && !m_edit->before; }
    bool hasUnchangedNewRow() const { return isEditingNewRow() && !m_edit->changed; }
    // What the row being edited held before its first edit; nullptr for a new row or when no
    // row is being edited.
    const TableRow *rowBeforeEdit() const
    {
        return m_edit && m_edit->before ? &*m_edit->before : nullptr;
    }
    // Posts the row being edited: throws Error "Field 'key' must have a value" when it has no
    // key, and "[Menu] File is already in the table" when its section and key, new or edited,
    // are those of another row (the row stays the one being edited). A new row left unchanged
    // is dropped instead.
    void post();
    // Gives the row being edited back what it held before, or drops it when it is new.
    void cancel();
    void dropUnchangedNewRow();
    // Posts the row being edited, then appends a new empty row; returns its index. A new row
    // left unchanged is kept as it is rather than followed by another.
    int appendRow();
    // The same, with the row made by `insertRow(row)`, which must end in insertRows(row, 1) of
    // this model (say, through a proxy that records it for undo). -1 when it made no row.
    int appendRow(const std::function<bool(int row)> &insertRow);
    // Posts the row being edited first when it is another row.
    void removeRow(int row);

    // Runs a command that replaces the table's fields and rows; the views are reset around it,
    // also when it throws.
    void replaceTable(const std::function<void()> &command);
    // Posts the row being edited (throwing as post() does), then runs a command that reorders
    // the table's rows (a sort); persistent indexes follow their rows through it (they become
    // invalid only when rows cannot be told apart afterwards).
    void reorderTable(const std::function<void()> &command);

signals:
    void modifiedChanged(bool modified);
    // The row being edited was posted or cancelled.
    void editEnded();

private:
    struct RowEdit
    {
        int row = -1;
        std::optional<TableRow> before; // nullopt for a new row
        bool changed = false;
    };

    bool isCell(const QModelIndex &index) const;
    int referenceField() const { return m_baseFieldCount - 1; }
    CellState cellState(int row, int field) const;
    void editRow(int row);
    void finishEdit();
    void removeTableRow(int row);
    // A row order from before a sort to after it, matched by content; empty when the rows
    // cannot all be matched.
    // Where each row (by id, in the order before) is now; empty when a row is gone.
    QList<int> rowsAfterReorder(const QList<quint64> &before) const;
    void updateModified(bool wasModified);

    TranslationTable &m_table;
    int m_baseFieldCount = TranslationTable::FixedFieldCount;
    std::optional<RowEdit> m_edit;
    bool m_modified = false; // edits posted since the last Load or Save
    bool m_appendingNewRow = false; // the row insertRows() makes is appendRow()'s new row
};
