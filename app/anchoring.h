#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Places child widgets at their design geometry and keeps them there as the client area is
// resized: an edge a widget is anchored to keeps its distance from the same edge of the client
// area; a widget anchored to both opposite edges stretches, one anchored to neither stays put.
class Anchoring
{
public:
    explicit Anchoring(QSize designSize)
        : m_designSize(designSize)
    { }

    void add(QWidget *widget, QRect designGeometry, Qt::Edges anchors);
    void apply(QSize clientSize) const;

private:
    struct Placement
    {
        QWidget *widget;
        QRect designGeometry;
        Qt::Edges anchors;
    };
    static void stretch(int &start, int &length, int growth, bool startAnchored, bool endAnchored);

    QSize m_designSize;
    QList<Placement> m_placements;
};
