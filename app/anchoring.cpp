/*
 * Each new geometry is computed from the recorded design geometry and the growth since the design
 * size, not from the widget's present geometry, so errors do not build up over repeated resizes.
 */
#include "anchoring.h"

#include <QWidget>

void Anchoring::add(QWidget *widget, QRect designGeometry, Qt::Edges anchors)
{
    m_placements.append(Placement { widget, designGeometry, anchors });
    widget->setGeometry(designGeometry);
}

void Anchoring::stretch(int &start, int &length, int growth, bool startAnchored, bool endAnchored)
{
    // With growth 20, start 10 and length 50 become length 70 when both edges are anchored, or
    // start 30 with the end alone. Shrinking stops at length 0.
    if (startAnchored && endAnchored)
        length = qMax(0, length + growth);
    else if (endAnchored)
        start += growth;
}

void Anchoring::apply(QSize clientSize) const
{
    const QSize growth = clientSize - m_designSize;
    for (const Placement &placement : m_placements) {
        int left = placement.designGeometry.left();
        int top = placement.designGeometry.top();
        int width = placement.designGeometry.width();
        int height = placement.designGeometry.height();
        stretch(left, width, growth.width(), placement.anchors & Qt::LeftEdge,
            placement.anchors & Qt::RightEdge);
        stretch(top, height, growth.height(), placement.anchors & Qt::TopEdge,
            placement.anchors & Qt::BottomEdge);
        placement.widget->setGeometry(left, top, width, height);
    }
}
