#pragma once

#include <checks.h>

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPolygon;
class QHelpEvent;
class QPainter;
class ReferenceSetting;

// The red corner mark of a cell that fails a check other than blank, unchanged and missing
// (those have their background colours), the cells the progress counts as failing, and the
// tooltip that names the check and the difference.
// A delegate calls paint() after painting the cell, and helpEvent() from its own helpEvent().
class CheckMarks
{
public:
    static constexpr int MarkSize
        = 6; // the legs of the triangle in the top right corner, in pixels
    static QColor markColor() { return QColor(0xE0, 0x1B, 0x1B); }

    explicit CheckMarks(const ReferenceSetting *reference);

    // The findings that earn a mark, in the order of allChecks().
    QList<Finding> markedFindings(const QModelIndex &index) const;
    // "placeholders: the reference has %1 and %2, this text has %1", one finding a line; empty
    // when the cell has no mark.
    QString toolTip(const QModelIndex &index) const;
    void paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index) const;
    // The same with the cell's text and its row's reference already read (a delegate reads
    // them for its colours too).
    void paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index,
        CellView reference, CellView text) const;
    // Shows the tooltip of a marked cell; false (nothing done) for any other cell or event.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index) const;
    // The mark alone, on a cell known to fail; reads nothing but its arguments.
    static void paintMark(QPainter *painter, const QRect &cellRect);

private:
    const ReferenceSetting *m_reference;
};

// Fills a mark's triangle in one colour, without antialiasing, so that its pixels are exact.
void paintMarkTriangle(QPainter *painter, const QPolygon &triangle, const QColor &color);

// An ordinary item delegate that adds the check marks; for a grid without a delegate of its own.
class CheckMarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckMarkDelegate(const ReferenceSetting *reference, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    CheckMarks m_marks;
};
