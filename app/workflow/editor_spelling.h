#pragma once

#include <words.h>

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>


class QAbstractItemView;
class QLineEdit;
class QMenu;
class ReferenceSetting;
class WindowDictionaries;

// Spelling in the grid's cell editor: while an editor is open, the words its column's
// dictionary lacks are underlined with a red wave, and the editor's context menu offers the
// dictionary's suggestions for the word under the mouse (choosing one replaces the word) and
// "Add to dictionary" (the project's word list) above the editor's own entries. The words that
// pass are those SpellChecker lets pass, the row's reference text included.
class EditorSpelling : public QObject
{
    Q_OBJECT

public:
    // Suggestions the context menu offers at most.
    static constexpr int MenuSuggestions = 5;

    EditorSpelling(QAbstractItemView *grid, const ReferenceSetting *reference,
        WindowDictionaries *dictionaries, QObject *parent = nullptr);

    // The open editor's misspelt words, as they are underlined; none without an editor.
    QList<Word> misspellings() const { return m_misspelt; }
    // The context menu of the open editor at `pos` (editor coordinates), for the caller to
    // show and delete.
    QMenu *createContextMenu(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach(QObject *child);
    void underline();

    QAbstractItemView *m_grid;
    const QObject *m_viewport;
    const ReferenceSetting *m_reference;
    WindowDictionaries *m_dictionaries;
    QPointer<QLineEdit> m_editor;
    // The editor as the event filter compares it, also while it is being destroyed (when
    // m_editor may no longer be read as a QLineEdit).
    const QObject *m_editorObject = nullptr;
    QPersistentModelIndex m_index;
    QList<Word> m_misspelt;
};
