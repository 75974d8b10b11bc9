#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class PanelEditor;
class QAbstractItemView;
class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class ReferenceSetting;

// The current row of a grid over a table model (model_cells.h) at full length: its section and
// key, the reference text (read-only, wrapped, placeholders and accelerators marked), the
// current cell's text in a wrapped editor that edits that cell through the grid's model (so
// that undo, checks and highlighting are the grid's), and the cell's check findings as text.
//
// Other tools of the window add sections of their own beside the texts (addSection()), and
// follow the cell the panel shows through cellChanged().
class RowPanel : public QWidget
{
    Q_OBJECT

public:
    // The reference and the editor are this many lines high at most.
    static constexpr int TextLines = 5;

    // The legends give the editor its background where the grid's cell would have it; the
    // grid, the reference and the legends must outlive the panel.
    RowPanel(QAbstractItemView *grid, const ReferenceSetting *reference,
        const QWidget *clearLegend, const QWidget *noTranslateLegend, QWidget *parent = nullptr);

    // A titled section to the right of the texts; the panel takes ownership of `content`.
    void addSection(const QString &title, QWidget *content);

    // The grid's index of the cell shown; invalid when there is none.
    QModelIndex currentIndex() const { return m_index; }
    QLabel *namesLabel() const { return m_names; }
    QPlainTextEdit *referenceView() const { return m_reference; }
    PanelEditor *editor() const { return m_editor; }
    QLabel *findingsLabel() const { return m_findings; }
    // The editor's background as the grid would paint the cell with the editor's text.
    QColor editorBackground() const;

public slots:
    // Writes the editor's text into the cell when it was changed. An empty text leaves an
    // absent cell absent, as the grid's editor does.
    void commit();
    // Shows the grid's current cell, committing the editor's changes to the cell shown before.
    void showCurrentCell();

signals:
    // The panel now shows this cell of the grid's model (invalid for none).
    void cellChanged(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void watchModel();
    // Shows the cell's texts and state; a hidden panel only notes that it is behind, and
    // catches up when it is shown (the grid's cursor moves on every key).
    void refresh();
    void showEditorState();
    QString columnTitle(int column) const;
    static void showTitle(QLabel *label, const QString &title);

    QAbstractItemView *m_grid;
    const ReferenceSetting *m_settings;
    QPointer<const QWidget> m_clearLegend;
    QPointer<const QWidget> m_noTranslateLegend;
    QPersistentModelIndex m_index;
    QLabel *m_names;
    QLabel *m_referenceTitle;
    QPlainTextEdit *m_reference;
    QLabel *m_editorTitle;
    PanelEditor *m_editor;
    QLabel *m_findings;
    QBoxLayout *m_columns;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_behind = false; // hidden while the cell or its texts changed
};
