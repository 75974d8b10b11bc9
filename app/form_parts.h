#pragma once

#include "dialogs.h"

#include <QStringList>
#include <Qt>

class QAction;
class QColor;
class QKeySequence;
class QLabel;
class QMimeData;
class QPushButton;
class QWidget;

// The window's components as its design declares them.

// "Add Files": several existing language files, starting in the folder ".".
FileDialogSetup openDialog();
// "New file": one name, ".lng" added when it has no suffix.
FileDialogSetup saveDialog();
QPushButton *button(const QString &name, const QString &caption, QWidget *parent);
QLabel *label(const QString &name, const QString &caption, QWidget *parent);
// A label on an opaque background of its colour.
QLabel *legend(const QString &name, const QString &caption, const QColor &colour, QWidget *parent);

// A new action of these keys, added to target, which owns it.
QAction *shortcutAction(QWidget *target, const QKeySequence &keys, Qt::ShortcutContext context);

// The local files (not folders) among what was dropped.
QStringList localFiles(const QMimeData *mime);
