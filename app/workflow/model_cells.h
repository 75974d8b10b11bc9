#pragma once

#include <translation_table.h>

#include <QModelIndex>
#include <QVariant>

class QAbstractItemModel;

// The column layout every workflow component expects of a table model: "section", "key", then
// one column per language. Qt::EditRole of a language cell is QVariant() when the cell is
// absent and a QString otherwise, and setData(Qt::EditRole) takes the same two forms.
enum TableColumn { SectionColumn = 0, KeyColumn = 1, FirstLanguageColumn = 2 };

Cell cellFromVariant(const QVariant &value);
QVariant variantFromCell(const Cell &cell);
// The cell at row and column of `model` (Qt::EditRole); absent outside the model.
Cell modelCell(const QAbstractItemModel *model, int row, int column);
Cell modelCell(const QModelIndex &index);

bool isLanguageColumn(const QAbstractItemModel *model, int column);

// Through every QAbstractProxyModel down to the model that holds the data, and back up from it
// to `top`; invalid where a proxy filters the row out.
QModelIndex bottomSourceIndex(const QModelIndex &index);
QModelIndex indexFromBottomSource(const QAbstractItemModel *top, const QModelIndex &sourceIndex);
const QAbstractItemModel *bottomSourceModel(const QAbstractItemModel *model);
