/*
 * Watches the grid's viewport for a new line edit, underlines the words that the dictionaries
 * report as misspelt and puts spelling actions into its context menu. attach() takes the editor
 * over, and underline() fills m_misspelt, which the menu then reads. A change of text, dictionary,
 * user words or checks runs underline() again.
 */
#include "editor_spelling.h"

#include "reference_setting.h"
#include "spelling_menu.h"
#include "window_dictionaries.h"


#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>

EditorSpelling::EditorSpelling(QAbstractItemView *grid, const ReferenceSetting *reference,
    WindowDictionaries *dictionaries, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_reference(reference)
    , m_dictionaries(dictionaries)
{
    // The grid makes its editors as children of its viewport.
    grid->viewport()->installEventFilter(this);
    m_viewport = grid->viewport();
    connect(dictionaries, &WindowDictionaries::dictionaryLoaded, this, &EditorSpelling::underline);
    connect(dictionaries, &WindowDictionaries::userWordsChanged, this, &EditorSpelling::underline);
    connect(reference, &ReferenceSetting::checksChanged, this, &EditorSpelling::underline);
}

void EditorSpelling::attach(QObject *child)
{
    auto *editor = qobject_cast<QLineEdit *>(child);
    // Taking the same editor twice would connect its textChanged twice.
    if (!editor || editor == m_editor)
        return;
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    m_editorObject = editor;
    connect(editor, &QObject::destroyed, this, [this] { m_editorObject = nullptr; });
    // Kept as a persistent index, so that it follows the cell if rows move while the editor is
    // open.
    m_index = m_grid->currentIndex();
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::textChanged, this, &EditorSpelling::underline);
    underline();
}

// The formats of a QLineEdit's text can only be set through an input method event; one
// without text changes nothing else. Its positions count from the cursor.
void EditorSpelling::underline()
{
    m_misspelt.clear();
    if (!m_editor)
        return;
    m_misspelt = m_dictionaries->misspellings(m_index, m_editor->text(), *m_reference);
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wave.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> formats;
    // With the cursor at 4, a word at 10 starts at 6 and a word at 0 starts at -4.
    for (const Word &word : std::as_const(m_misspelt))
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
            int(word.position) - m_editor->cursorPosition(), int(word.length), wave);
    QInputMethodEvent event(QString(), formats);
    QCoreApplication::sendEvent(m_editor, &event);
}

QMenu *EditorSpelling::createContextMenu(const QPoint &pos)
{
    if (!m_editor)
        return nullptr;
    QMenu *menu = m_editor->createStandardContextMenu();
    // The pointer leads into m_misspelt, which the next underline() replaces, so the actions below
    // copy the position, length and text they need.
    const Word *word = wordAt(m_misspelt, m_editor->cursorPositionAt(pos));
    if (!word)
        return menu;
    addSpellingActions(menu, m_dictionaries->suggestions(m_index, word->text, MenuSuggestions),
        [editor = m_editor, position = word->position, length = word->length](
            const QString &suggestion) {
            // insert() replaces the selection, and the changed text brings the underlines up to
            // date through textChanged.
            editor->setSelection(int(position), int(length));
            editor->insert(suggestion);
        },
        [this, text = word->text] { m_dictionaries->addUserWord(text); });
    return menu;
}

bool EditorSpelling::eventFilter(QObject *watched, QEvent *event)
{
    // Compared only: events come in while the grid is being destroyed too.
    if (watched == m_viewport && event->type() == QEvent::ChildPolished)
        attach(static_cast<QChildEvent *>(event)->child());
    if (watched == m_editorObject && event->type() == QEvent::ContextMenu) {
        showContextMenu(static_cast<QContextMenuEvent *>(event),
            [this](const QPoint &pos) { return createContextMenu(pos); });
        // Stops the event here, so that the line edit does not open its own menu as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
