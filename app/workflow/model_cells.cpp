/*
 * Converts cells to and from the QVariant form that models exchange, and carries indexes up and
 * down stacks of proxy models. An absent cell travels as an invalid QVariant, so an empty string
 * stays a present but empty cell.
 */
#include "model_cells.h"

#include <QAbstractProxyModel>

Cell cellFromVariant(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

QVariant variantFromCell(const Cell &cell)
{
    return cell ? QVariant(*cell) : QVariant();
}

Cell modelCell(const QAbstractItemModel *model, int row, int column)
{
    if (!model || !model->hasIndex(row, column))
        return std::nullopt;
    return cellFromVariant(model->index(row, column).data(Qt::EditRole));
}

Cell modelCell(const QModelIndex &index)
{
    return index.isValid() ? cellFromVariant(index.data(Qt::EditRole)) : std::nullopt;
}

bool isLanguageColumn(const QAbstractItemModel *model, int column)
{
    return model && column >= FirstLanguageColumn && column < model->columnCount();
}

QModelIndex bottomSourceIndex(const QModelIndex &index)
{
    QModelIndex source = index;
    // An invalid index has no model, so the loop also ends when the input is invalid or a proxy
    // maps to nothing.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    return source;
}

QModelIndex indexFromBottomSource(const QAbstractItemModel *top, const QModelIndex &sourceIndex)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(top);
    if (!proxy || !sourceIndex.isValid())
        return top == sourceIndex.model() ? sourceIndex : QModelIndex();
    // A proxy maps only from its direct source, so the recursion reaches the bottom first and maps
    // upward on its way back.
    const QModelIndex below = indexFromBottomSource(proxy->sourceModel(), sourceIndex);
    return below.isValid() ? proxy->mapFromSource(below) : QModelIndex();
}

const QAbstractItemModel *bottomSourceModel(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return model;
}
