/*
 * Fills four callbacks of the save options, each of which shows its message only when called.
 * Three share one yes-or-no question; the fourth turns the pressed button into a layout.
 */
#include "save_questions.h"

#include "dialogs.h"

#include <save.h>
#include <save_layout_choice.h>

#include <QCoreApplication>

void askSaveQuestionsThrough(Dialogs &dialogs, QWidget *parent, SaveOptions &options)
{
    // Holds dialogs by reference and parent as a plain pointer, so both must outlive the last call
    // made through options.
    const auto saveAnyway = [&dialogs, parent](const QString &question) {
        const MessageSetup setup = questionMessage(question + QStringLiteral("\n\nSave anyway?"),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
        // Only Save gives consent; every other result returns false, and Cancel is the default
        // button.
        return dialogs.showMessage(parent, setup) == QMessageBox::Save;
    };
    options.confirmLoss = saveAnyway;
    options.confirmOverwrite = saveAnyway;
    options.confirmBreakLinks = saveAnyway;
    options.chooseLayout = [&dialogs, parent](const QString &question) {
        MessageSetup setup;
        setup.icon = QMessageBox::Question;
        setup.text = SaveLayoutChoice::questionText(question);
        setup.buttons = SaveLayoutChoice::KeepLayoutButton | SaveLayoutChoice::RewriteSortedButton
            | QMessageBox::Cancel;
        setup.defaultButton = SaveLayoutChoice::KeepLayoutButton;
        setup.buttonTexts = {
            { SaveLayoutChoice::KeepLayoutButton,
                QCoreApplication::translate("TVerbatrixForm", "Keep layout") },
            { SaveLayoutChoice::RewriteSortedButton,
                QCoreApplication::translate("TVerbatrixForm", "Rewrite sorted") },
        };
        return SaveLayoutChoice::layoutOf(dialogs.showMessage(parent, setup));
    };
}
