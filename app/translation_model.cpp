/*
 * Presents a TranslationTable as an item model and tracks one row edit at a time on top of it.
 * Writes go straight into the table through setData(), which first has editRow() keep a copy of
 * the row in m_edit; post() checks the names and lets the copy go, while cancel() writes it back.
 * Unsaved work is m_modified and the pending edit taken together, so methods that can change the
 * answer read isModified() first and hand it to updateModified(). Inserting and removing rows also
 * shifts m_edit->row, a plain number that must stay on its row.
 */
#include "translation_model.h"

#include <verbatrix_error.h>

#include <QScopeGuard>

TranslationModel::TranslationModel(TranslationTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{ }

int TranslationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.rowCount();
}

int TranslationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.fieldCount();
}

bool TranslationModel::isCell(const QModelIndex &index) const
{
    // Views ask about the invalid index as a matter of course; anything else must be a cell.
    return index.isValid()
        && checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
}

QVariant TranslationModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table.cell(index.row(), index.column()).value_or(QString());
    case Qt::EditRole: {
        const Cell cell = m_table.cell(index.row(), index.column());
        return cell ? QVariant(*cell) : QVariant();
    }
    case StateRole:
        return QVariant::fromValue(cellState(index.row(), index.column()));
    default:
        return {};
    }
}

// Absent and empty cells are sorted out first, so Unchanged is given only for a text that is
// there. With setBaseFieldCount(3) the reference is field 2 and fields from 3 on are compared with
// it.
CellState TranslationModel::cellState(int row, int field) const
{
    const Cell value = m_table.cell(row, field);
    if (!value)
        return CellState::Absent;
    if (value->isEmpty())
        return CellState::Empty;
    if (field >= m_baseFieldCount && m_table.cell(row, referenceField()) == value)
        return CellState::Unchanged;
    return CellState::Text;
}

bool TranslationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isCell(index))
        return false;
    const int row = index.row();
    const int field = index.column();
    const bool isFixedField = field <= KeyColumn;
    const Cell text = value.isValid() || isFixedField ? Cell(value.toString()) : Cell();
    // An invalid value is compared exactly: an empty language cell differs from an absent one, so
    // the write goes through and the cell becomes absent.
    const Cell current = m_table.cell(row, field);
    // An editor closed without a change must not turn an absent cell into an empty text.
    if (value.isValid() ? current.value_or(QString()) == *text : current == text)
        return true;

    const bool wasModified = isModified();
    // The copy for cancel() must be made before the table is written to, or it would hold the new
    // text.
    editRow(row);
    m_table.setCell(row, field, text);
    m_edit->changed = true;
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole, StateRole });
    // Later languages are compared with the reference, so their states may change although their
    // texts do not. Without a later language there is no range to signal.
    if (field == referenceField() && m_baseFieldCount < columnCount())
        emit dataChanged(
            this->index(row, m_baseFieldCount), this->index(row, columnCount() - 1), { StateRole });
    updateModified(wasModified);
    return true;
}

Qt::ItemFlags TranslationModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TranslationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == NewRowRole && section >= 0 && section < rowCount())
            return m_edit && m_edit->row == section && !m_edit->before;
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table.fieldName(section);
    case DisplayWidthRole:
        if (section == SectionColumn)
            return TranslationTable::SectionDisplayWidth;
        if (section == KeyColumn)
            return TranslationTable::KeyDisplayWidth;
        return TranslationTable::LanguageDisplayWidth;
    default:
        return {};
    }
}

void TranslationModel::setBaseFieldCount(int count)
{
    Q_ASSERT(count >= 1);
    m_baseFieldCount = count;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { StateRole });
}

bool TranslationModel::isModified() const
{
    return m_modified || (m_edit && m_edit->changed);
}

void TranslationModel::setModified(bool modified)
{
    const bool wasModified = isModified();
    m_modified = modified;
    updateModified(wasModified);
}

// Callers pass isModified() as it was before their change; the signal goes out only when the
// answer differs, so editing an already modified table is silent.
void TranslationModel::updateModified(bool wasModified)
{
    if (isModified() != wasModified)
        emit modifiedChanged(isModified());
}

// Within one edit the first copy stays, as a second change to the row must not overwrite what
// cancel() goes back to. An edit of another row is ended by finishEdit() and not by post(), so its
// names are not checked here.
void TranslationModel::editRow(int row)
{
    if (m_edit && m_edit->row != row)
        finishEdit();
    if (!m_edit)
        m_edit = RowEdit { row, m_table.rowData(row), false };
}

// Needs a row being edited. The change flag moves from m_edit into m_modified, so isModified()
// answers the same before and after and no modifiedChanged() is due.
void TranslationModel::finishEdit()
{
    const int row = m_edit->row;
    const bool wasNew = !m_edit->before;
    m_modified = m_modified || m_edit->changed;
    m_edit.reset();
    if (wasNew)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit editEnded();
}

void TranslationModel::post()
{
    if (!m_edit)
        return;
    if (!m_edit->before && !m_edit->changed) {
        dropUnchangedNewRow();
        return;
    }
    const RowNames &names = m_table.row(m_edit->row);
    TranslationTable::requireKey(names.key);
    // Other rows are searched only when the names are new or changed, so a text can still be
    // edited in a table that already holds two rows with the same section and key.
    const bool renamed = !m_edit->before || m_edit->before->section != names.section
        || m_edit->before->key != names.key;
    if (renamed && m_table.findOtherWithSameNames(m_edit->row) >= 0)
        throw Error(QStringLiteral("[%1] %2 is already in the table").arg(names.section, names.key));
    finishEdit();
}

void TranslationModel::cancel()
{
    if (!m_edit)
        return;
    const bool wasModified = isModified();
    if (!m_edit->before) {
        removeTableRow(m_edit->row);
    } else {
        // Copied out because the reset destroys them. The edit is over before dataChanged() goes
        // out, so listeners asking editedRow() get -1.
        const int row = m_edit->row;
        const TableRow before = *m_edit->before;
        m_edit.reset();
        m_table.setSection(row, before.section);
        m_table.setKey(row, before.key);
        for (int language = 0; language < before.values.size(); ++language)
            m_table.setValue(row, language, before.values[language]);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1),
            { Qt::DisplayRole, Qt::EditRole, StateRole });
    }
    updateModified(wasModified);
    emit editEnded();
}

void TranslationModel::dropUnchangedNewRow()
{
    if (m_edit && !m_edit->before && !m_edit->changed)
        removeTableRow(m_edit->row);
}

int TranslationModel::appendRow()
{
    return appendRow([this](int row) { return insertRows(row, 1); });
}

int TranslationModel::appendRow(const std::function<bool(int row)> &insertRow)
{
    if (!m_table.isOpen())
        return -1;
    if (hasUnchangedNewRow())
        return m_edit->row;
    post();
    const int row = rowCount();
    // Tells insertRows(), reached through the callback, to make its row the edited one instead of
    // counting it as a change. The guard clears the flag even when the callback throws, or a later
    // insert would pass for a new row.
    m_appendingNewRow = true;
    const auto appended = qScopeGuard([this] { m_appendingNewRow = false; });
    if (!insertRow(row) || rowCount() != row + 1)
        return -1;
    return row;
}

void TranslationModel::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (m_edit && m_edit->row != row) {
        const int edited = m_edit->row;
        const int rowsBefore = rowCount();
        post();
        // Posting may have dropped an unchanged new row above: with row 3 gone, the row asked for
        // as 5 is now 4.
        if (rowCount() < rowsBefore && edited < row)
            --row;
    }
    const bool wasModified = isModified();
    const bool isNewRow = m_edit && m_edit->row == row && !m_edit->before;
    removeTableRow(row);
    if (!isNewRow)
        m_modified = true;
    updateModified(wasModified);
}

void TranslationModel::removeTableRow(int row)
{
    removeRows(row, 1);
}

bool TranslationModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !m_table.isOpen() || count <= 0 || row < 0 || row > rowCount())
        return false;
    const bool wasModified = isModified();
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int added = 0; added < count; ++added)
        m_table.insertRow(row, m_table.emptyRow());
    // An edited row at or below the insertion moves down: with row 5 edited, two rows inserted at
    // 3 make it 7.
    if (m_edit && m_edit->row >= row)
        m_edit->row += count;
    if (m_appendingNewRow)
        m_edit = RowEdit { row, std::nullopt, false };
    else
        m_modified = true;
    endInsertRows();
    updateModified(wasModified);
    return true;
}

bool TranslationModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > rowCount())
        return false;
    const bool wasModified = isModified();
    // Worked out before the edit is reset below. Removing a row that was never posted does not
    // count as a change.
    const bool isNewRowOnly = count == 1 && isEditingNewRow() && m_edit->row == row;
    // Views move their cursor off the rows while they go, which posts the row being edited
    // when it is one of them.
    if (m_edit && m_edit->row >= row && m_edit->row < row + count)
        m_edit.reset();
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int removed = 0; removed < count; ++removed)
        m_table.removeRow(row);
    // Tested afresh, since the views may have ended the edit during beginRemoveRows(). With row 7
    // edited, removing two rows at 3 makes it 5.
    if (m_edit && m_edit->row >= row + count)
        m_edit->row -= count;
    endRemoveRows();
    if (!isNewRowOnly)
        m_modified = true;
    updateModified(wasModified);
    return true;
}

void TranslationModel::replaceTable(const std::function<void()> &command)
{
    const bool wasModified = isModified();
    beginResetModel();
    // The edited row's number and copy mean nothing in the replaced table, so the edit is dropped,
    // without editEnded().
    m_edit.reset();
    const auto reset = qScopeGuard([&] {
        endResetModel();
        updateModified(wasModified);
    });
    command();
}

void TranslationModel::reorderTable(const std::function<void()> &command)
{
    // Posted first, so that m_edit holds no row number that the sort would make stale and a
    // dropped new row is not among the ids.
    post();
    QList<quint64> before; // row ids
    before.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        before.append(m_table.rowId(row));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const auto relayout = qScopeGuard([&] {
        // Indexes kept by views and proxies follow their rows through the sort.
        const QList<int> after = rowsAfterReorder(before);
        const QModelIndexList found = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(found.size());
        for (const QModelIndex &index : found)
            moved.append(after.isEmpty() || index.row() >= after.size()
                    ? QModelIndex()
                    : this->index(after.at(index.row()), index.column()));
        changePersistentIndexList(found, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
    command();
}

// The result is indexed by the old row. With ids 7, 8, 9 sorted into 9, 7, 8 it is 1, 2, 0: what
// was row 0 is now row 1. One missing id voids the whole list, as does a closed table or a
// different row count.
QList<int> TranslationModel::rowsAfterReorder(const QList<quint64> &before) const
{
    if (!m_table.isOpen() || before.size() != m_table.rowCount())
        return {};
    QHash<quint64, int> positions;
    positions.reserve(m_table.rowCount());
    for (int row = 0; row < m_table.rowCount(); ++row)
        positions.insert(m_table.rowId(row), row);
    QList<int> after;
    after.reserve(before.size());
    for (const quint64 id : before) {
        const auto found = positions.constFind(id);
        if (found == positions.cend())
            return {};
        after.append(*found);
    }
    return after;
}
