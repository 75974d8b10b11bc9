#pragma once

#include <QObject>

class QMenu;
class QPoint;
class ReferenceSetting;
class RowPanel;
class SpellingHighlighter;
class WindowDictionaries;


// Spelling in the row panel's editor, as EditorSpelling does it in the grid's: misspelt words
// of the cell shown underlined with a red wave (over the panel's own text marks, which its
// highlighter takes over), suggestions and "Add to dictionary" in the editor's context menu.
class PanelSpelling : public QObject
{
    Q_OBJECT

public:
    // Suggestions the context menu offers at most.
    static constexpr int MenuSuggestions = 5;

    PanelSpelling(RowPanel *panel, const ReferenceSetting *reference,
        WindowDictionaries *dictionaries, QObject *parent = nullptr);

    // The editor's context menu at `pos` (viewport coordinates), for the caller to show and
    // delete.
    QMenu *createContextMenu(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followCell();

    RowPanel *m_panel;
    const ReferenceSetting *m_reference;
    WindowDictionaries *m_dictionaries;
    SpellingHighlighter *m_highlighter;
    const QObject *m_viewport;
};
