#pragma once

#include "cell_paint.h"
#include "cell_state.h"
#include "cell_text_cache.h"

#include <check_marks.h>

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

class HistoryMarks;
class ReferenceSetting;

// The paint hook of the translation grid: paints each cell the grid's way (its background,
// then its text 2 pixels in from the left and below the top, clipped to the cell), on the
// legend's colours where the translator has work left. A cell without text gets the background
// of the "Clear fields" legend, a later language that still holds the reference text that of
// the "No translate" legend, also when the cell is selected; a frame then shows the selection.
//
// The model says what a cell holds under CellStateRole. The colours are read from the legends
// each time a cell is painted, so changing a legend's colour changes the grid; nothing is kept
// between calls (only the font's character advances, for cutting long texts short, and the
// shaped lines of the texts drawn recently, see CellTextCache).
//
// With a reference setting, "No translate" means equal to the reference column the user chose
// (by default the first language), and cells failing a check get their red mark and tooltip.
class DBGrid1DrawColumnCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Pixels between the cell's edges and its text.
    static constexpr int TextMargin = CellTextMargin;
    // A view with this property true gets a wrapped editor, several lines high, for a cell its
    // text does not fit; Enter commits it as it commits the one-line editor (a value holds no
    // line break, so line breaks pasted into it become spaces).
    static constexpr char WrappedEditingProperty[] = "wrappedEditing";
    static constexpr int WrappedEditorLines = 4;

    DBGrid1DrawColumnCell(
        const QWidget *clearLegend, const QWidget *noTranslateLegend, QObject *parent = nullptr);

    // Must outlive the delegate.
    void setReference(const ReferenceSetting *reference);
    // The outdated translations' marks and tooltips; must outlive the delegate.
    void setHistoryMarks(const HistoryMarks *marks) { m_history = marks; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    // What paint() paints of the cell, read from the model; paintCell() paints it. The grid
    // reads a screen's cells this way on its own thread and paints them on several.
    CellPaint prepare(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;


    // The cell's full text when it does not fit the cell, and its check marks' findings, as
    // rich text; empty when there is neither.
    QString toolTip(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isClipped(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // A cell's text (absent as its state says) and, in a checked column, its row's reference.
    struct CellTexts
    {
        Cell text;
        Cell reference;
        bool checked = false; // a language column other than the reference
    };
    CellTexts cellTexts(const QModelIndex &index, CellState state, const QString &shown) const;
    bool isUntranslated(const QModelIndex &index, CellState state, const CellTexts &texts) const;

    // The start of the text that covers a cell this wide; the whole text where it is short
    // or not laid out one character after another.
    QString visiblePart(const QString &text, const QFont &font, int width) const;

    // The legend colour for this cell; nullopt where the grid's own background stands.
    std::optional<QColor> highlight(
        const QModelIndex &index, CellState state, const CellTexts &texts) const;

    QPointer<const QWidget> m_clearLegend;
    QPointer<const QWidget> m_noTranslateLegend;
    const ReferenceSetting *m_reference = nullptr;
    std::optional<CheckMarks> m_marks;
    const HistoryMarks *m_history = nullptr;
    // The advances of the characters met so far in the font last painted with.
    mutable QFont m_advanceFont;
    mutable QHash<char16_t, qreal> m_advances;
    mutable qreal m_lineHeight = 0;
    mutable CellTextCache m_texts;
};
