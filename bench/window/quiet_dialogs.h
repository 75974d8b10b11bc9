#pragma once

#include <dialogs.h>

#include <cstdio>

// Answers the window's dialogs without a person: no file is chosen, every message box is closed
// with its default button. Errors go to stderr and are counted, so that a program can tell that
// Load failed.
class QuietDialogs : public Dialogs
{
public:
    int errorCount = 0;

    QStringList askForFiles(QWidget *, const FileDialogSetup &) override { return {}; }

    QMessageBox::StandardButton showMessage(QWidget *, const MessageSetup &setup) override
    {
        if (setup.icon == QMessageBox::Critical) {
            ++errorCount;
            std::fprintf(stderr, "%s\n", setup.text.toLocal8Bit().constData());
        }
        return setup.defaultButton != QMessageBox::NoButton ? setup.defaultButton : QMessageBox::Ok;
    }
};
