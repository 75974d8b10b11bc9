#pragma once

#include "workflow_shortcuts.h"

#include <QDialog>

class QTableWidget;

// The window F1 opens: every shortcut of the table, keys and what they do.
class ShortcutsDialog : public QDialog
{
    Q_OBJECT

public:
    // The window passes workflowShortcuts() and any keys of its own.
    explicit ShortcutsDialog(const QList<ShortcutEntry> &entries, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};
