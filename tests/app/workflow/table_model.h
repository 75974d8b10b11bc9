#pragma once

#include <translation_table.h>

#include <QAbstractTableModel>

// The smallest table model the workflow components run on: the columns "section", "key" and
// one per language of a TranslationTable, Qt::EditRole giving QVariant() for an absent cell.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModel(QObject *parent = nullptr);

    const TranslationTable &table() const { return m_table; }
    // Replaces everything, as a Load does.
    void load(const QStringList &languages, const QList<TableRow> &rows);
    // By section, then key, as a Save does; persistent indexes follow their rows.
    void sortRows();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    TranslationTable m_table;
};

// A row of the fixture: section, key and one cell per language.
TableRow tableRow(const QString &section, const QString &key, const QList<Cell> &values);
