#pragma once

#include "table_model.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

// The sample grid most workflow tests run on; en.lng is the reference.
//
//  row  section  key       en.lng       de.lng           fr.lng
//  0    Menu     open      &Open        Ö&ffnen          &Ouvrir        done
//  1    Menu     exit      Exit         Exit             (absent)       de unchanged, fr missing
//  2    Menu     files     %1 files     Dateien          %1 fichiers    de lacks the placeholder
//  3    Dialog   title     Settings     Einstellungen    ""             fr empty
//  4    Dialog   progress  100% done    100% fertig      100% fait      done: no placeholder
//  5    Dialog   extra     (absent)     Extra            (absent)       de orphan
//  6    Dialog   cancel    Cancel       Abbrechen        Annuler        done
namespace WorkflowFixture {

enum Column { Section, Key, En, De, Fr };
inline const Cell Absent;

inline QStringList languages()
{
    return { QStringLiteral("en.lng"), QStringLiteral("de.lng"), QStringLiteral("fr.lng") };
}

inline QList<TableRow> rows()
{
    return {
        tableRow("Menu", "open", { "&Open", "Ö&ffnen", "&Ouvrir" }),
        tableRow("Menu", "exit", { "Exit", "Exit", Absent }),
        tableRow("Menu", "files", { "%1 files", "Dateien", "%1 fichiers" }),
        tableRow("Dialog", "title", { "Settings", "Einstellungen", "" }),
        tableRow("Dialog", "progress", { "100% done", "100% fertig", "100% fait" }),
        tableRow("Dialog", "extra", { Absent, "Extra", Absent }),
        tableRow("Dialog", "cancel", { "Cancel", "Abbrechen", "Annuler" }),
    };
}

inline void load(TableModel &model)
{
    model.load(languages(), rows());
}

// The keys of the rows a model shows, top to bottom.
inline QStringList keysOf(const QAbstractItemModel &model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.index(row, Key).data(Qt::EditRole).toString());
    return keys;
}

// Makes the top left cell current and selects the block down to the bottom right one.
inline void selectBlock(QAbstractItemView &view, int top, int left, int bottom, int right)
{
    const QAbstractItemModel *model = view.model();
    view.setCurrentIndex(model->index(top, left));
    view.selectionModel()->select(
        QItemSelection(model->index(top, left), model->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
}

} // namespace WorkflowFixture
