#pragma once

class ColumnChecks;
class QMenu;
class QString;

// Adds "Checks in this column" and "Checks in all columns" to a title's context menu: one
// check box per check. A check switched off in all columns shows greyed in the column's menu.
// An empty `column` (not a language column) leaves the column's submenu disabled.
void addCheckMenus(QMenu *menu, ColumnChecks *checks, const QString &column);
