#pragma once

#include <QColor>
#include <QHeaderView>

class QMenu;
class ProgressTracker;
class HistoryMarks;
class ReferenceSetting;

// The grid's column titles, each language title with a thin bar along its bottom edge: from the
// left the translated share, in green, its last part in red for the share of cells failing a
// check, then the grey track for what is left; the reference column's bar is slate all along.
// The title's tooltip gives the counts; its context menu offers "Use as reference".
class ProgressHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int BarHeight = 3;
    static QColor trackColor() { return QColor(0xDD, 0xDD, 0xDD); }
    static QColor doneColor() { return QColor(0x2E, 0x9E, 0x44); }
    static QColor failingColor() { return QColor(0xD9, 0x30, 0x25); }
    static QColor referenceColor() { return QColor(0x80, 0x8A, 0x99); }

    ProgressHeaderView(
        ProgressTracker *tracker, ReferenceSetting *reference, QWidget *parent = nullptr);

    // The bar of a section inside a section rectangle (header coordinates).
    static QRect barRect(const QRect &sectionRect);
    // Adds "Mark as up to date" to the context menu; the marks must outlive the view.
    void setHistoryMarks(HistoryMarks *marks) { m_marks = marks; }
    // The title's context menu; its "Use as reference" is disabled outside language columns and
    // checked on the reference, "Mark as up to date" clears the column's outdated marks. The
    // caller owns it.
    QMenu *createContextMenu(int logicalIndex, QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ProgressTracker *m_tracker;
    ReferenceSetting *m_reference;
    HistoryMarks *m_marks = nullptr;
};
