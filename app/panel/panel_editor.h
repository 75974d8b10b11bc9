#pragma once

#include <QPlainTextEdit>

// The row panel's editor of one cell: wrapped over several lines, yet one line of text, since
// a value cannot hold a line break. Enter commits (pasted line breaks become spaces), and so
// does leaving the editor. Undo and redo work on the typing until it is committed; after that
// the keys go on to the window's history, as they do once a grid editor closes.
class PanelEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PanelEditor(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Shows this text as the cell's committed state: nothing to undo, nothing modified.
    void showText(const QString &text);
    bool isModified() const { return document()->isModified(); }
    // Replaces the whole text as typing would, so that undo takes it back.
    void typeOver(const QString &text);

signals:
    // Enter, or the focus went elsewhere, with the text changed.
    void commitRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
