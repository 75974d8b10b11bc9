/*
 * Draws the column titles with a progress bar under each language title, and offers the counts as
 * a tooltip and actions in a context menu. The numbers come from the ProgressTracker at each paint
 * or tooltip request, and its progressChanged signal triggers the repaint. Choosing a reference
 * goes to the ReferenceSetting; the header keeps no copy of either state.
 */
#include "progress_header_view.h"

#include "model_cells.h"
#include "progress_tracker.h"
#include "reference_setting.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

ProgressHeaderView::ProgressHeaderView(
    ProgressTracker *tracker, ReferenceSetting *reference, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_tracker(tracker)
    , m_reference(reference)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    connect(tracker, &ProgressTracker::progressChanged, viewport(), qOverload<>(&QWidget::update));
}

QRect ProgressHeaderView::barRect(const QRect &sectionRect)
{
    // QRect::bottom() is the last pixel row inside the rectangle, so one row stays free below the
    // bar: in a section with rows 0 to 23 the bar covers rows 20 to 22.
    return QRect(sectionRect.left() + 1, sectionRect.bottom() - BarHeight, sectionRect.width() - 2,
        BarHeight);
}

QMenu *ProgressHeaderView::createContextMenu(int logicalIndex, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *useAsReference = menu->addAction(tr("Use as reference"));
    useAsReference->setCheckable(true);
    useAsReference->setEnabled(isLanguageColumn(model(), logicalIndex));
    useAsReference->setChecked(m_tracker->isReference(logicalIndex));
    connect(useAsReference, &QAction::triggered, m_reference,
        [reference = m_reference, logicalIndex] { reference->setReferenceColumn(logicalIndex); });
    for (const MenuSection &addItems : m_menuSections) {
        menu->addSeparator();
        addItems(menu, logicalIndex);
    }
    return menu;
}

void ProgressHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style may leave the painter clipped to nothing (QCommonStyle's CE_Header restores an
    // unclipped painter with an empty clip region), so the title paints inside its own state.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!rect.isValid() || !isLanguageColumn(m_tracker->model(), logicalIndex))
        return;
    const QRect bar = barRect(rect);
    painter->save();
    if (m_tracker->isReference(logicalIndex)) {
        painter->fillRect(bar, referenceColor());
    } else {
        const LanguageProgress counts = m_tracker->progress(logicalIndex);
        // At least 1, so that a reference without keys does not divide by zero.
        const int total = std::max(counts.referenceKeys, 1);
        // The product is taken in 64 bits because width times count can exceed an int. With a bar
        // 98 pixels wide and 200 keys, 150 translated give 73 pixels and 10 failing give 4: 69
        // green, 4 red, and 25 left as track.
        const auto share = [&](int count) { return int(qint64(bar.width()) * count / total); };
        const int doneWidth = share(counts.translated);
        // Capped at the done width, or the green part would get a negative width.
        const int failingWidth = std::min(share(counts.failing), doneWidth);
        painter->fillRect(bar, trackColor());
        painter->fillRect(
            QRect(bar.left(), bar.top(), doneWidth - failingWidth, bar.height()), doneColor());
        painter->fillRect(
            QRect(bar.left() + doneWidth - failingWidth, bar.top(), failingWidth, bar.height()),
            failingColor());
    }
    painter->restore();
}

QSize ProgressHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    // Makes room for the bar below the title.
    return QHeaderView::sectionSizeFromContents(logicalIndex) + QSize(0, BarHeight);
}

bool ProgressHeaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = m_tracker->toolTip(logicalIndexAt(help->pos()));
        // Without a text the event goes on to the base class, which handles the section's ordinary
        // tooltip.
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, viewport());
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

void ProgressHeaderView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(logicalIndexAt(event->pos()), this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
