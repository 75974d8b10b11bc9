#pragma once

#include <workflow_shortcuts.h>

// The keys of the window's own commands (the file list, Load and Save, the grid's rows, the
// project, the memory's suggestions), as the shortcuts window lists them.
QList<ShortcutEntry> windowShortcuts();
