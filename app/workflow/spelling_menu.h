#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QContextMenuEvent;
class QMenu;
class QPoint;
class WindowDictionaries;

// Puts the spelling entries at the top of an editor's context menu, above its own: the
// dictionary's suggestions for the word (choosing one calls replace with it), "(no
// suggestions)" when there are none, and "Add to dictionary" (calls add), then a separator.
void addSpellingActions(QMenu *menu, const QStringList &suggestions,
    const std::function<void(const QString &)> &replace, const std::function<void()> &add);

// Shows the menu that `create` makes for the event's position until it closes, then deletes it.
void showContextMenu(
    const QContextMenuEvent *event, const std::function<QMenu *(const QPoint &)> &create);

// A column title's "Spelling: de_DE" (or "Spelling: off") submenu: every installed dictionary
// and "off", the one the column's file is checked with ticked; choosing one checks the column
// with it. Disabled outside language columns (an empty file name).
void addDictionaryMenu(QMenu *menu, WindowDictionaries *dictionaries, const QString &fileName);
