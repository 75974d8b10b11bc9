/*
 * Fills a context menu with two submenus of check boxes, for one column and for all columns. The
 * boxes show the state at the time of the call, and each toggle is written back to the
 * ColumnChecks object.
 */
#include "check_menus.h"

#include "column_checks.h"

#include <QMenu>

void addCheckMenus(QMenu *menu, ColumnChecks *checks, const QString &column)
{
    QMenu *inColumn = menu->addMenu(QMenu::tr("Checks in this column"));
    inColumn->setEnabled(!column.isEmpty());
    QMenu *inAll = menu->addMenu(QMenu::tr("Checks in all columns"));
    for (const Check check : allChecks()) {
        const bool onInAll = checks->allColumns().isEnabled(check);
        QAction *here = inColumn->addAction(checkName(check));
        here->setCheckable(true);
        // A check that is off in all columns shows unticked here even if the column's own switch
        // is on.
        here->setChecked(onInAll && checks->isOnInColumn(column, check));
        here->setEnabled(onInAll);
        here->setToolTip(checkDescription(check));
        // Connected after setChecked(), so that setting the initial state does not write back. The
        // column name is captured by value because the action outlives this call.
        QObject::connect(here, &QAction::toggled, checks,
            [checks, column, check](bool on) { checks->setOnInColumn(column, check, on); });
        QAction *everywhere = inAll->addAction(checkName(check));
        everywhere->setCheckable(true);
        everywhere->setChecked(onInAll);
        everywhere->setToolTip(checkDescription(check));
        QObject::connect(everywhere, &QAction::toggled, checks,
            [checks, check](bool on) { checks->setOnInAllColumns(check, on); });
    }
}
