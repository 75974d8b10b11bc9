/*
 * Puts a TranslationTable behind Qt's model interface so that views and proxies can run on it.
 * Every change goes to the table between the signals Qt demands: a reset for load, a layout change
 * for sortRows, and insert, remove or data signals for the rest. An absent cell travels as an
 * invalid QVariant in both directions, which keeps it apart from an empty text.
 */
#include "table_model.h"

#include <numeric>

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

// Needs at least one language, because front() on an empty list is undefined. The fields are
// changed between close() and open(). The first language renames a field that survives the
// trimming and the others are added: for two languages, one rename and one new field.
void TableModel::load(const QStringList &languages, const QList<TableRow> &rows)
{
    beginResetModel();
    m_table.close();
    while (m_table.fieldCount() > TranslationTable::FixedFieldCount)
        m_table.removeLastField();
    m_table.renameField(TranslationTable::languageField(0), languages.front());
    for (const QString &language : languages.mid(1))
        m_table.addLanguageField(language);
    m_table.open();
    for (const TableRow &row : rows)
        m_table.insertRow(m_table.rowCount(), row);
    endResetModel();
}

void TableModel::sortRows()
{
    emit layoutAboutToBeChanged();
    // After the sort, order[new row] is the old row. The sort is stable, so rows with equal
    // section and key keep their sequence.
    QList<int> order(m_table.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const RowNames &left = m_table.row(a);
        const RowNames &right = m_table.row(b);
        return std::tie(left.section, left.key) < std::tie(right.section, right.key);
    });
    // All rows are copied out before the table is emptied, since order refers to the old
    // positions.
    QList<TableRow> rows;
    for (const int row : order)
        rows.append(m_table.rowData(row));
    while (m_table.rowCount() > 0)
        m_table.removeRow(0);
    for (const TableRow &row : rows)
        m_table.insertRow(m_table.rowCount(), row);
    QModelIndexList from;
    QModelIndexList to;
    // The persistent indexes still hold old rows here, and the position of an old row in order is
    // its new one: with order {1, 0}, an index on row 0 moves to row 1. They must be changed
    // before layoutChanged, or views would keep pointing at the wrong rows.
    for (const QModelIndex &index : persistentIndexList()) {
        from.append(index);
        to.append(this->index(int(order.indexOf(index.row())), index.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.fieldCount();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Cell cell = m_table.cell(index.row(), index.column());
    // A view gets an empty text to show, whereas an editor or undo step can tell an absent cell by
    // the invalid value.
    if (!cell)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    return *cell;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_table.fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table.fieldName(section);
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole)
        return false;
    // The reverse of data(): an invalid value makes the cell absent, while an empty string is
    // stored as a text.
    m_table.setCell(index.row(), index.column(), value.isValid() ? Cell(value.toString()) : Cell());
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

bool TableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to rowCount() is allowed and appends.
    if (parent.isValid() || row < 0 || row > rowCount() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_table.insertRow(row, m_table.emptyRow());
    endInsertRows();
    return true;
}

bool TableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // The same row number is removed each time, because the rows below move up: with row 1 and
    // count 2, old row 2 has become row 1 by the second pass.
    for (int i = 0; i < count; ++i)
        m_table.removeRow(row);
    endRemoveRows();
    return true;
}

TableRow tableRow(const QString &section, const QString &key, const QList<Cell> &values)
{
    return TableRow { section, key, values };
}
