#include "spelling_menu.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

void addSpellingActions(QMenu *menu, const QStringList &suggestions,
    const std::function<void(const QString &)> &replace, const std::function<void()> &add)
{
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
    const std::unique_ptr<QMenu> menu(create(event->pos()));
    menu->exec(event->globalPos());
}
