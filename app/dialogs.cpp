/*
 * Turns plain setup structs into modal Qt dialogs, and the user's response into a plain return
 * value. The three message functions only fill in a MessageSetup; nothing appears until
 * showMessage() receives it. Both ModalDialogs methods build their dialog on the stack and block
 * in exec(), so the dialog is gone when the answer is returned and nothing is kept between calls.
 */
#include "dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>

QStringList ModalDialogs::askForFiles(QWidget *parent, const FileDialogSetup &setup)
{
    QFileDialog dialog(parent, QString(), setup.directory, setup.filter);
    const bool open = setup.mode == FileDialogSetup::OpenFiles;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet; ExistingFiles accepts several names, but
    // each must exist.
    dialog.setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    // "New file" only names a file; nothing is written until Save.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !open && !setup.confirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails, setup.hideFilterPatterns);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QMessageBox::StandardButton ModalDialogs::showMessage(QWidget *parent, const MessageSetup &setup)
{
    QMessageBox box(
        setup.icon, QCoreApplication::applicationName(), setup.text, setup.buttons, parent);
    box.setDetailedText(setup.detailedText);
    // With NoButton, QMessageBox picks the default button itself.
    if (setup.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(setup.defaultButton);
    for (const auto &[button, text] : setup.buttonTexts) {
        // button() returns null for a button the box was not given, so a text for an absent button
        // is ignored.
        if (QAbstractButton *shown = box.button(button))
            shown->setText(text);
    }
    return QMessageBox::StandardButton(box.exec());
}

namespace {

// More warnings than this are listed in the message box's details only.
constexpr int WarningsShown = 15;

} // namespace

MessageSetup errorMessage(const QString &text)
{
    MessageSetup setup;
    setup.icon = QMessageBox::Critical;
    setup.text = text;
    setup.buttons = QMessageBox::Ok;
    return setup;
}

MessageSetup warningsMessage(const QStringList &warnings)
{
    MessageSetup setup;
    setup.icon = QMessageBox::Warning;
    setup.buttons = QMessageBox::Ok;
    // mid() copes with a list shorter than the limit. With 20 warnings the text shows 15 and "(and
    // 5 more)", and the details hold all 20; with 15 or fewer the details stay empty.
    QStringList shown = warnings.mid(0, WarningsShown);
    if (warnings.size() > WarningsShown) {
        shown << QStringLiteral("(and %1 more)").arg(warnings.size() - WarningsShown);
        setup.detailedText = warnings.join(u'\n');
    }
    setup.text = shown.join(u'\n');
    return setup;
}

MessageSetup questionMessage(const QString &question, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    MessageSetup setup;
    setup.icon = QMessageBox::Question;
    setup.text = question;
    setup.buttons = buttons;
    setup.defaultButton = defaultButton;
    return setup;
}
