#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <utility>

class QWidget;

// An open- or save-file dialog as the window declares it.
struct FileDialogSetup
{
    enum Mode { OpenFiles, SaveFile };
    Mode mode = OpenFiles;
    // Qt's filter form: "Language files (*.lng);;All Files (*.*)".
    QString filter;
    QString directory;
    QString defaultSuffix;
    // Show the filters by their names alone, without their patterns.
    bool hideFilterPatterns = false;
    // Save dialogs: ask before an existing file is chosen (it is replaced at once).
    bool confirmOverwrite = false;
};

struct MessageSetup
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString detailedText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Texts of their own for some of the buttons ("Keep layout" for Yes).
    QList<std::pair<QMessageBox::StandardButton, QString>> buttonTexts;
};

// The window's three kinds of message box: an error with OK, a list of warnings (more than a
// screenful go to the details), a question with the buttons to answer it.
MessageSetup errorMessage(const QString &text);
MessageSetup warningsMessage(const QStringList &warnings);
MessageSetup questionMessage(const QString &question, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton);

// Every question the window puts to the user goes through here, so that tests answer them
// instead of a person and never wait on a modal dialog.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // The chosen files' full paths; none when the user cancels.
    virtual QStringList askForFiles(QWidget *parent, const FileDialogSetup &setup) = 0;
    // The button the user pressed; the escape button (or the default) when the box is closed.
    virtual QMessageBox::StandardButton showMessage(QWidget *parent, const MessageSetup &setup) = 0;
};

// The dialogs shown to a person.
class ModalDialogs : public Dialogs
{
public:
    QStringList askForFiles(QWidget *parent, const FileDialogSetup &setup) override;
    QMessageBox::StandardButton showMessage(QWidget *parent, const MessageSetup &setup) override;
};
