/*
 * Paints a small triangle in the corner of cells with a finding that earns a mark, and lists those
 * findings in a tooltip. Every answer is fetched from the reference setting at the time of the
 * call; only a pointer to it is kept, so it must outlive the marks and the delegate. The delegate
 * adds both to ordinary item painting and help handling.
 */
#include "check_marks.h"

#include "reference_setting.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

CheckMarks::CheckMarks(const ReferenceSetting *reference)
    : m_reference(reference)
{ }

QList<Finding> CheckMarks::markedFindings(const QModelIndex &index) const
{
    QList<Finding> marked = m_reference->findings(index);
    // Works on its own list and removes findings in place, so the remaining ones keep their order.
    marked.removeIf([](const Finding &finding) { return !earnsMark(finding.check); });
    return marked;
}

QString CheckMarks::toolTip(const QModelIndex &index) const
{
    QStringList lines;
    for (const Finding &finding : markedFindings(index))
        lines.append(finding.text());
    // With no marked findings this is an empty string, which helpEvent() takes as nothing to show.
    return lines.join(u'\n');
}

// Painting asks only whether there is a mark: the findings and their messages are made for the
// tooltip alone.
void CheckMarks::paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index) const
{
    if (m_reference->isMarked(index))
        paintMark(painter, cellRect);
}

void CheckMarks::paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index,
    CellView reference, CellView text) const
{
    if (m_reference->isMarked(index, reference, text))
        paintMark(painter, cellRect);
}

void CheckMarks::paintMark(QPainter *painter, const QRect &cellRect)
{
    // topRight() is the last pixel inside the rectangle, so the legs reach MarkSize - 1 further:
    // in a cell covering x 0 to 99 the top leg covers 94 to 99, six pixels.
    const QPoint corner = cellRect.topRight();
    paintMarkTriangle(painter,
        QPolygon({ corner, corner - QPoint(MarkSize - 1, 0), corner + QPoint(0, MarkSize - 1) }),
        markColor());
}

void paintMarkTriangle(QPainter *painter, const QPolygon &triangle, const QColor &color)
{
    // The caller goes on using the painter, so its pen, brush and hints are put back at the end.
    // The pen draws the outline and the brush the inside, which is why both get the colour.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(color);
    painter->setBrush(color);
    painter->drawPolygon(triangle);
    painter->restore();
}

bool CheckMarks::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index) const
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const QString text = toolTip(index);
    if (text.isEmpty())
        return false;
    // The cell's rectangle, in viewport coordinates, makes Qt hide the tooltip once the mouse
    // leaves the cell.
    QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
    return true;
}

CheckMarkDelegate::CheckMarkDelegate(const ReferenceSetting *reference, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_marks(reference)
{ }

void CheckMarkDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The ordinary painting comes first, as its background would otherwise cover the mark.
    QStyledItemDelegate::paint(painter, option, index);
    m_marks.paint(painter, option.rect, index);
}

bool CheckMarkDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The ordinary help handling gets its turn only when the marks showed nothing.
    return m_marks.helpEvent(event, view, index)
        || QStyledItemDelegate::helpEvent(event, view, option, index);
}
