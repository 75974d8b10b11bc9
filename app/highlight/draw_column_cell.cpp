#include "draw_column_cell.h"

#include "cell_state.h"

#include <history_marks.h>
#include <model_cells.h>
#include <reference_setting.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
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

} // namespace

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

bool DBGrid1DrawColumnCell::isUntranslated(const QModelIndex &index) const
{
    if (!m_reference)
        return index.data(CellStateRole).value<CellState>() == CellState::Unchanged;
    const Cell text = modelCell(index);
    return m_reference->isCheckedColumn(index.model(), index.column()) && text && !text->isEmpty()
        && text == m_reference->referenceCell(index) && !m_reference->isAccepted(index);
}

std::optional<QColor> DBGrid1DrawColumnCell::highlight(const QModelIndex &index) const
{
    CellState state = index.data(CellStateRole).value<CellState>();
    if (state == CellState::Text || state == CellState::Unchanged)
        state = isUntranslated(index) ? CellState::Unchanged : CellState::Text;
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

void DBGrid1DrawColumnCell::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QPalette::ColorGroup group = colorGroup(cell);
    const bool selected = cell.state & QStyle::State_Selected;
    // What the grid chose: the selection colours for the selected cell, the window's otherwise.
    QColor background = cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    QColor text = cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const std::optional<QColor> legend = highlight(index);
    if (legend) {
        background = *legend;
        text = cell.palette.color(group, QPalette::Text);
    }

    painter->save();
    painter->setClipRect(cell.rect);
    painter->fillRect(cell.rect, background);
    painter->setFont(cell.font);
    painter->setPen(text);
    painter->drawText(cell.rect.adjusted(TextMargin, TextMargin, 0, 0),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cell.text);
    if (legend && selected) {
        painter->setPen(cell.palette.color(group, QPalette::Highlight));
        painter->drawRect(cell.rect.adjusted(0, 0, -1, -1));
        painter->drawRect(cell.rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
    if (m_marks)
        m_marks->paint(painter, cell.rect, index);
    if (m_history)
        m_history->paint(painter, cell.rect, index);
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
