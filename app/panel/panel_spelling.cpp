/*
 * Adds spell checking to the row panel's editor, with one highlighter and one context menu fed
 * from the same dictionaries. A change of cell, dictionary, user words or checks runs
 * followCell(), which gives the highlighter a new source and so redraws the waves. A context menu
 * event is caught at the editor's viewport and answered with the standard menu, extended when a
 * misspelt word lies at that point.
 */
#include "panel_spelling.h"

#include "panel_editor.h"
#include "row_panel.h"
#include "spelling_highlighter.h"

#include <reference_setting.h>
#include <spelling_menu.h>
#include <window_dictionaries.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>

PanelSpelling::PanelSpelling(RowPanel *panel, const ReferenceSetting *reference,
    WindowDictionaries *dictionaries, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_reference(reference)
    , m_dictionaries(dictionaries)
{
    // One highlighter per document: this one draws the panel's marks and the waves.
    QTextDocument *document = panel->editor()->document();
    // The new highlighter is a TextMarks too, so the old ones must go before it is created, or it
    // would be found and deleted with them.
    qDeleteAll(document->findChildren<TextMarks *>(Qt::FindDirectChildrenOnly));
    m_highlighter = new SpellingHighlighter(document);
    panel->editor()->viewport()->installEventFilter(this);
    m_viewport = panel->editor()->viewport();
    connect(panel, &RowPanel::cellChanged, this, &PanelSpelling::followCell);
    connect(dictionaries, &WindowDictionaries::dictionaryLoaded, this, &PanelSpelling::followCell);
    connect(dictionaries, &WindowDictionaries::userWordsChanged, this, &PanelSpelling::followCell);
    connect(reference, &ReferenceSetting::checksChanged, this, &PanelSpelling::followCell);
    followCell();
}

void PanelSpelling::followCell()
{
    const QPersistentModelIndex index = m_panel->currentIndex();
    // The source holds its own persistent index, which still names the same cell after rows move.
    m_highlighter->setSource([this, index](const QString &text) {
        return m_dictionaries->misspellings(index, text, *m_reference);
    });
}

QMenu *PanelSpelling::createContextMenu(const QPoint &pos)
{
    PanelEditor *editor = m_panel->editor();
    QMenu *menu = editor->createStandardContextMenu(pos);
    const QList<Word> misspelt
        = m_dictionaries->misspellings(m_panel->currentIndex(), editor->text(), *m_reference);
    const Word *word = wordAt(misspelt, editor->cursorForPosition(pos).position());
    if (!word)
        return menu;
    // The actions run after this function has returned, so they hold copies of the word's
    // position, length and text, not the pointer.
    addSpellingActions(menu,
        m_dictionaries->suggestions(m_panel->currentIndex(), word->text, MenuSuggestions),
        [editor, position = word->position, length = word->length](const QString &suggestion) {
            QTextCursor cursor(editor->document());
            // A word at 6 of length 3 is selected from 6 to 9; the insertion replaces it and can
            // be undone.
            cursor.setPosition(int(position));
            cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
            editor->insertPlainText(suggestion);
        },
        [this, text = word->text] { m_dictionaries->addUserWord(text); });
    return menu;
}

bool PanelSpelling::eventFilter(QObject *watched, QEvent *event)
{
    // Compared only: events come in while the panel is being destroyed too.
    if (watched == m_viewport && event->type() == QEvent::ContextMenu) {
        showContextMenu(static_cast<QContextMenuEvent *>(event),
            [this](const QPoint &pos) { return createContextMenu(pos); });
        // Stops the event here, or the editor would open its own menu as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
