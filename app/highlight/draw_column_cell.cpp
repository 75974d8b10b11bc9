#include "draw_column_cell.h"

#include "cell_state.h"

#include <history_marks.h>
#include <model_cells.h>
#include <reference_setting.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolTip>

namespace {

QColor backgroundOf(const QWidget *legend)
{
    return legend->palette().color(legend->backgroundRole());
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

// Characters laid out left to right, one glyph after another, where a cut between two of them
// changes nothing left of the cut: Latin, Greek, Cyrillic, Armenian, CJK and Hangul syllables.
// Right-to-left and complex scripts, surrogates and line separators are laid out whole.
bool isSimpleLeftToRight(char16_t c)
{
    return c < 0x0590 || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

// Characters that may take no room of their own (controls, combining marks, the soft hyphen).
bool mayBeZeroWidth(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x0300 && c <= 0x036F);
}

} // namespace

// A long text is shaped and drawn only as far as the cell can show it: the visible part of a
// cell is a few characters, the text can be a paragraph, and shaping it whole is what painting
// the grid spent its time on. The cut is made where the characters' advances, halved against
// kerning, already pass the cell's width by a full line height, so every pixel left of the
// cell's edge is the same as for the whole text.
QString DBGrid1DrawColumnCell::visiblePart(const QString &text, const QFont &font, int width) const
{
    if (m_advanceFont != font) {
        m_advanceFont = font;
        m_advances.clear();
        m_lineHeight = QFontMetricsF(font).height();
    }
    const qreal needed = 2 * (width + m_lineHeight);
    if (text.size() * m_lineHeight < needed)
        return text; // no character is wider than a line is high: too short to be cut
    qreal advance = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isSimpleLeftToRight(c))
            return text;
        if (advance >= needed)
            return text.left(i);
        if (mayBeZeroWidth(c))
            continue;
        auto known = m_advances.constFind(c);
        if (known == m_advances.cend())
            known = m_advances.insert(c, QFontMetricsF(font).horizontalAdvance(QChar(c)));
        advance += *known;
    }
    return text;
}

DBGrid1DrawColumnCell::DBGrid1DrawColumnCell(
    const QWidget *clearLegend, const QWidget *noTranslateLegend, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_clearLegend(clearLegend)
    , m_noTranslateLegend(noTranslateLegend)
{ }

void DBGrid1DrawColumnCell::setReference(const ReferenceSetting *reference)
{
    m_reference = reference;
    m_marks.reset();
    if (reference)
        m_marks.emplace(reference);
}

DBGrid1DrawColumnCell::CellTexts DBGrid1DrawColumnCell::cellTexts(
    const QModelIndex &index, CellState state, const QString &shown) const
{
    CellTexts texts;
    if (state != CellState::Absent)
        texts.text = shown;
    // Through the window's proxies every read costs a lookup and a copy: the reference is read
    // once, and only for the cells that are compared with it.
    texts.checked = m_reference && m_reference->isCheckedColumn(index.model(), index.column());
    if (texts.checked)
        texts.reference = m_reference->referenceCell(index);
    return texts;
}

bool DBGrid1DrawColumnCell::isUntranslated(
    const QModelIndex &index, CellState state, const CellTexts &texts) const
{
    if (!m_reference)
        return state == CellState::Unchanged;
    if (!texts.checked || !texts.text || texts.text->isEmpty())
        return false;
    return texts.text == texts.reference
        && !m_reference->isAccepted(
            index.model(), index.row(), index.column(), texts.reference, texts.text);
}

std::optional<QColor> DBGrid1DrawColumnCell::highlight(
    const QModelIndex &index, CellState state, const CellTexts &texts) const
{
    if (state == CellState::Text || state == CellState::Unchanged)
        state = isUntranslated(index, state, texts) ? CellState::Unchanged : CellState::Text;
    switch (state) {
    case CellState::Absent:
    case CellState::Empty:
        if (m_clearLegend)
            return backgroundOf(m_clearLegend);
        break;
    case CellState::Unchanged:
        if (m_noTranslateLegend)
            return backgroundOf(m_noTranslateLegend);
        break;
    case CellState::Text:
        break;
    }
    return std::nullopt;
}

CellPaint DBGrid1DrawColumnCell::prepare(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QPalette::ColorGroup group = colorGroup(cell);
    const bool selected = cell.state & QStyle::State_Selected;
    CellPaint paint;
    paint.rect = cell.rect;
    // What the grid chose: the selection colours for the selected cell, the window's otherwise.
    paint.background = cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    paint.text = cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const CellState state = index.data(CellStateRole).value<CellState>();
    const CellTexts texts = cellTexts(index, state, cell.text);
    if (const std::optional<QColor> legend = highlight(index, state, texts)) {
        paint.background = *legend;
        paint.text = cell.palette.color(group, QPalette::Text);
        if (selected)
            paint.frame = cell.palette.color(group, QPalette::Highlight);
    }
    paint.font = cell.font;
    paint.shown = visiblePart(cell.text, cell.font, cell.rect.width() - TextMargin);
    paint.checkMark
        = m_marks && texts.checked && m_reference->isMarked(index, texts.reference, texts.text);
    paint.historyMark = m_history && m_history->isOutdated(index);
    return paint;
}

void DBGrid1DrawColumnCell::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintCell(painter, prepare(option, index), m_texts);
}

bool DBGrid1DrawColumnCell::isClipped(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data().toString();
    return !text.isEmpty()
        && QFontMetrics(option.font).horizontalAdvance(text) + 2 * TextMargin > option.rect.width();
}

QString DBGrid1DrawColumnCell::toolTip(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStringList parts;
    // Rich text, so that the tooltip wraps a long text instead of running off the screen.
    if (isClipped(option, index))
        parts << index.data().toString().toHtmlEscaped();
    const QString marks = m_marks ? m_marks->toolTip(index) : QString();
    if (!marks.isEmpty())
        parts << marks.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    if (const QString outdated = m_history ? m_history->toolTip(index) : QString(); !outdated.isEmpty())
        parts << outdated;
    return parts.isEmpty() ? QString() : QStringLiteral("<qt>%1</qt>").arg(parts.join(QStringLiteral("<hr>")));
}

bool DBGrid1DrawColumnCell::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QString text = toolTip(option, index);
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QWidget *DBGrid1DrawColumnCell::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool wrapped
        = option.widget && option.widget->property(WrappedEditingProperty).toBool();
    if (!wrapped || !isClipped(option, index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("WrappedEditor"));
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setTabChangesFocus(true);
    return editor;
}

void DBGrid1DrawColumnCell::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *wrapped = qobject_cast<QPlainTextEdit *>(editor);
    if (!wrapped)
        return QStyledItemDelegate::setModelData(editor, model, index);
    QString text = wrapped->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    model->setData(index, text, Qt::EditRole);
}

void DBGrid1DrawColumnCell::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!qobject_cast<QPlainTextEdit *>(editor))
        return QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // As wide as the cell, a few lines high, kept inside the grid's cells.
    const QWidget *cells = editor->parentWidget();
    QRect place = option.rect;
    place.setHeight(QFontMetrics(option.font).lineSpacing() * WrappedEditorLines + 8);
    if (cells && place.bottom() > cells->height())
        place.moveBottom(qMax(place.height() - 1, option.rect.bottom()));
    editor->setGeometry(place);
}

bool DBGrid1DrawColumnCell::eventFilter(QObject *watched, QEvent *event)
{
    auto *wrapped = qobject_cast<QPlainTextEdit *>(watched);
    if (wrapped && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ControlModifier)) {
            emit commitData(wrapped);
            emit closeEditor(wrapped, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
