#pragma once

#include <QColor>
#include <QHeaderView>

#include <functional>

class QMenu;
class ProgressTracker;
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
    // The title's context menu; its "Use as reference" is disabled outside language columns and
    // checked on the reference. The caller owns it.
    QMenu *createContextMenu(int logicalIndex, QWidget *parent);
    // Other tools add items of their own to every title's context menu, each group below a
    // separator, in the order they were added.
    using MenuSection = std::function<void(QMenu *menu, int logicalIndex)>;
    void addMenuSection(MenuSection addItems) { m_menuSections.append(std::move(addItems)); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ProgressTracker *m_tracker;
    ReferenceSetting *m_reference;
    QList<MenuSection> m_menuSections;
};
