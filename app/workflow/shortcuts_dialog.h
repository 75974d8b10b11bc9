#pragma once

#include "workflow_shortcuts.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// The window F1 opens: the program's name and version, then every shortcut of the table, keys
// and what they do.
class ShortcutsDialog : public QDialog
{
    Q_OBJECT

public:
    // The window passes workflowShortcuts() and any keys of its own.
    explicit ShortcutsDialog(const QList<ShortcutEntry> &entries, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QLabel *versionLabel() const { return m_versionLabel; }

private:
    QLabel *m_versionLabel;
    QTableWidget *m_table;
};
