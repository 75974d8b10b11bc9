/*
 * Keeps a wrapping text widget to one line of text and tells its owner when to store it. Keys,
 * focus loss and pasted data are handled here ahead of the base class, and the document's modified
 * flag and undo stack tell whether typing is pending.
 */
#include "panel_editor.h"

#include <QKeyEvent>
#include <QMimeData>

PanelEditor::PanelEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
}

void PanelEditor::showText(const QString &text)
{
    // setPlainText() starts a new undo history and leaves the document unmodified.
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void PanelEditor::typeOver(const QString &text)
{
    // Inserting over a selection keeps the undo history, which setPlainText() would clear.
    selectAll();
    insertPlainText(text);
}

bool PanelEditor::event(QEvent *event)
{
    // Accepting this event claims the key for the editor; ignoring it leaves the key to the
    // window's shortcuts. With no typing left to undo, the undo key thus reaches the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ownUndo = key->matches(QKeySequence::Undo) && document()->isUndoAvailable();
        const bool ownRedo = key->matches(QKeySequence::Redo) && document()->isRedoAvailable();
        if ((key->matches(QKeySequence::Undo) && !ownUndo)
            || (key->matches(QKeySequence::Redo) && !ownRedo)) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void PanelEditor::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        emit commitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PanelEditor::focusOutEvent(QFocusEvent *event)
{
    if (isModified())
        emit commitRequested();
    QPlainTextEdit::focusOutEvent(event);
}

void PanelEditor::insertFromMimeData(const QMimeData *source)
{
    QString text = source->text();
    // Pairs go first: "a\r\nb" becomes "a b", while replacing the single characters first would
    // leave two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    insertPlainText(text);
}
