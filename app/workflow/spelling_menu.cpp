/*
 * Adds spelling entries to menus and runs a context menu. Nothing is kept here between calls: a
 * choice leaves through the replace and add callbacks or goes to WindowDictionaries, and each menu
 * owns the actions made for it.
 */
#include "spelling_menu.h"

#include "window_dictionaries.h"

#include <QContextMenuEvent>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

#include <memory>

void addSpellingActions(QMenu *menu, const QStringList &suggestions,
    const std::function<void(const QString &)> &replace, const std::function<void()> &add)
{
    // Taken before anything is inserted, since both insertions below go in front of this entry. In
    // an empty menu it is null, and Qt then appends instead.
    QAction *first = menu->actions().value(0);
    QList<QAction *> spelling;
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, menu);
        QObject::connect(action, &QAction::triggered, menu, [replace, suggestion] { replace(suggestion); });
        spelling << action;
    }
    if (suggestions.isEmpty()) {
        spelling << new QAction(QStringLiteral("(no suggestions)"), menu);
        spelling.back()->setEnabled(false);
    }
    auto *addAction = new QAction(QStringLiteral("Add to dictionary"), menu);
    QObject::connect(addAction, &QAction::triggered, menu, add);
    spelling << addAction;
    menu->insertActions(first, spelling);
    menu->insertSeparator(first);
}

void showContextMenu(
    const QContextMenuEvent *event, const std::function<QMenu *(const QPoint &)> &create)
{
    // The position in the widget goes to create; exec() needs the one on the screen.
    const std::unique_ptr<QMenu> menu(create(event->pos()));
    menu->exec(event->globalPos());
}

void addDictionaryMenu(QMenu *menu, WindowDictionaries *dictionaries, const QString &fileName)
{
    if (fileName.isEmpty()) {
        menu->addMenu(QMenu::tr("Spelling"))->setEnabled(false);
        return;
    }
    const QString current = dictionaries->dictionaryName(fileName);
    QMenu *choice = menu->addMenu(QMenu::tr("Spelling: %1").arg(current));
    auto *group = new QActionGroup(choice);
    // Captures by reference because it runs only inside this function; the triggered handler
    // outlives the call, so it copies what it needs.
    const auto add = [&](const QString &name, const QString &affPath) {
        QAction *action = choice->addAction(name);
        action->setCheckable(true);
        action->setChecked(name == current);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, dictionaries,
            [dictionaries, fileName, affPath] { dictionaries->chooseDictionary(fileName, affPath); });
    };
    for (const QString &affPath : dictionaries->installed())
        add(QFileInfo(affPath).completeBaseName(), affPath);
    // "off" serves as name and path: dictionaryName() returns it for no dictionary, so the tick
    // matches, and chooseDictionary() turns it into an empty path.
    add(QStringLiteral("off"), QStringLiteral("off"));
}
