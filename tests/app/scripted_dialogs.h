#pragma once

#include <dialogs.h>

#include <QList>

#include <functional>

// Answers the window's dialogs from a script and keeps what was asked. A message box with no
// answer left is closed the way Escape closes it.
class ScriptedDialogs : public Dialogs
{
public:
    QList<QStringList> fileAnswers;
    QList<QMessageBox::StandardButton> messageAnswers;

    QList<FileDialogSetup> fileDialogs;
    QList<MessageSetup> messages;
    // Runs while a message box is open, before it is answered (another program at work).
    std::function<void(const MessageSetup &)> whileAsking;

    QStringList askForFiles(QWidget *, const FileDialogSetup &setup) override
    {
        fileDialogs << setup;
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }

    QMessageBox::StandardButton showMessage(QWidget *, const MessageSetup &setup) override
    {
        messages << setup;
        if (whileAsking)
            whileAsking(setup);
        if (!messageAnswers.isEmpty())
            return messageAnswers.takeFirst();
        return setup.buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageSetup &message : messages)
            texts << message.text;
        return texts;
    }
};
