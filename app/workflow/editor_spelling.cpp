#include "editor_spelling.h"

#include "reference_setting.h"
#include "window_dictionaries.h"

#include <spell_checker.h>
#include <verbatrix_error.h>

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>

#include <algorithm>

EditorSpelling::EditorSpelling(QAbstractItemView *grid, const ReferenceSetting *reference,
    WindowDictionaries *dictionaries, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_reference(reference)
    , m_dictionaries(dictionaries)
{
    // The grid makes its editors as children of its viewport.
    grid->viewport()->installEventFilter(this);
    connect(dictionaries, &WindowDictionaries::dictionaryLoaded, this, &EditorSpelling::underline);
    connect(dictionaries, &WindowDictionaries::userWordsChanged, this, &EditorSpelling::underline);
}

void EditorSpelling::attach(QObject *child)
{
    auto *editor = qobject_cast<QLineEdit *>(child);
    if (!editor || editor == m_editor)
        return;
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    m_index = m_grid->currentIndex();
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::textChanged, this, &EditorSpelling::underline);
    underline();
}

QString EditorSpelling::columnFileName() const
{
    return m_grid->model()->headerData(m_index.column(), Qt::Horizontal).toString();
}

// The formats of a QLineEdit's text can only be set through an input method event; one
// without text changes nothing else. Its positions count from the cursor.
void EditorSpelling::underline()
{
    m_misspelt.clear();
    if (!m_editor || !m_index.isValid() || !isLanguageColumn(m_index.model(), m_index.column()))
        return;
    if (auto dictionary = m_dictionaries->dictionaryFor(columnFileName())) {
        SpellChecker checker(std::move(dictionary), m_dictionaries->userWords());
        const bool isReference = m_index.column() == m_reference->referenceColumnIn(m_index.model());
        const QString reference
            = isReference ? QString() : m_reference->referenceCell(m_index).value_or(QString());
        m_misspelt = checker.misspellings(m_editor->text(), reference);
    }
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wave.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> formats;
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
    const int at = m_editor->cursorPositionAt(pos);
    const auto word = std::find_if(m_misspelt.cbegin(), m_misspelt.cend(),
        [at](const Word &w) { return at >= w.position && at <= w.position + w.length; });
    if (word == m_misspelt.cend())
        return menu;
    QAction *first = menu->actions().value(0);
    const auto dictionary = m_dictionaries->dictionaryFor(columnFileName());
    const QStringList suggestions
        = dictionary ? dictionary->suggestions(word->text, MenuSuggestions) : QStringList();
    QList<QAction *> spelling;
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, menu);
        connect(action, &QAction::triggered, m_editor,
            [editor = m_editor, position = word->position, length = word->length, suggestion] {
                editor->setSelection(int(position), int(length));
                editor->insert(suggestion);
            });
        spelling << action;
    }
    if (suggestions.isEmpty()) {
        spelling << new QAction(QStringLiteral("(no suggestions)"), menu);
        spelling.back()->setEnabled(false);
    }
    auto *add = new QAction(QStringLiteral("Add to dictionary"), menu);
    connect(add, &QAction::triggered, this, [this, text = word->text] { addToDictionary(text); });
    spelling << add;
    menu->insertActions(first, spelling);
    menu->insertSeparator(first);
    return menu;
}

void EditorSpelling::addToDictionary(const QString &word)
{
    try {
        m_dictionaries->addUserWord(word);
    } catch (const Error &error) {
        if (m_showError)
            m_showError(error.message());
    }
}

bool EditorSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::ChildPolished)
        attach(static_cast<QChildEvent *>(event)->child());
    if (watched == m_editor && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = createContextMenu(menuEvent->pos());
        menu->exec(menuEvent->globalPos());
        delete menu;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
