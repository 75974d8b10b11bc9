/*
 * Paints the exposed cells of a table view in bands of rows. A paint event first goes to
 * paintInBands(), which checks that the view's setup can be reproduced, works out the visible rows
 * and columns, and then alternates between reading one band of cells from the model and handing it
 * to the BandPainter. Whenever a check or a cell rules this out, it returns false and QTableView
 * paints the whole event instead. The model, the selection and the delegate are used here, on the
 * calling thread; a band carries only the values read from them.
 */
#include "banded_table_view.h"

#include "band_painter.h"
#include "draw_column_cell.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

BandedTableView::BandedTableView(QWidget *parent)
    : QTableView(parent)
{ }

// Defined here, where BandPainter is a complete type: the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
BandedTableView::~BandedTableView() = default;

void BandedTableView::paintEvent(QPaintEvent *event)
{
    if (!paintInBands(event))
        QTableView::paintEvent(event);
}

namespace {

// Fewer cells than this are painted on the window's thread alone (a cell edited, the cursor
// moved): starting the workers would cost more than they save.
constexpr int MinCellsInBands = 40;

} // namespace

std::vector<BandedTableView::Section> BandedTableView::shownSections(
    const QHeaderView *header, int first, int last) const
{
    // A section's size includes its grid line, so a 30 pixel row at 60 is kept as size 29, with
    // the line at y = 89.
    const int gridSize = showGrid() ? 1 : 0;
    std::vector<Section> sections;
    for (int visual = first; visual <= last; ++visual) {
        // Walking visual indexes keeps the sections in screen order even after the user has moved
        // columns; the model and the delegate lookups need the logical index.
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const int position = header->orientation() == Qt::Horizontal
            ? columnViewportPosition(logical)
            : rowViewportPosition(logical);
        sections.push_back({ logical, position, header->sectionSize(logical) - gridSize });
    }
    return sections;
}

std::optional<BandedTableView::CellArea> BandedTableView::cellArea(const QRect &dirty) const
{
    const QHeaderView *across = horizontalHeader();
    const QHeaderView *down = verticalHeader();
    CellArea area { dirty, {}, {} };
    // The last pixel holding cells: with rows 500 pixels long in all and scrolled by 100, that is
    // 399. An area wholly beyond the cells becomes invalid and is refused below.
    area.rect.setBottom(qMin(dirty.bottom(), down->length() - down->offset() - 1));
    area.rect.setRight(qMin(dirty.right(), across->length() - across->offset() - 1));
    if (!area.rect.isValid())
        return std::nullopt;
    // visualIndexAt() gives -1 where no section lies. At the left that means starting from column
    // 0, at the right or bottom running to the last section, while at the top it refuses the area.
    const int left = qMax(0, across->visualIndexAt(area.rect.left()));
    const int right = across->visualIndexAt(area.rect.right());
    const int top = down->visualIndexAt(area.rect.top());
    const int bottom = down->visualIndexAt(area.rect.bottom());
    area.columns = shownSections(across, left, right < 0 ? across->count() - 1 : right);
    area.rows = shownSections(down, top, bottom < 0 ? down->count() - 1 : bottom);
    if (top < 0 || area.rows.empty() || area.columns.empty())
        return std::nullopt;
    return area;
}

// As the table view's drawCell() sets a cell up for its delegate.
QStyleOptionViewItem BandedTableView::cellOption(
    const QStyleOptionViewItem &view, const QModelIndex &index, bool focus) const
{
    QStyleOptionViewItem cell = view;
    if (selectionModel() && selectionModel()->isSelected(index))
        cell.state |= QStyle::State_Selected;
    // An item's own flags count only while the view is enabled; in a disabled view each cell keeps
    // the state and palette of the view's option.
    if (view.state & QStyle::State_Enabled) {
        const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
        if (!enabled)
            cell.state &= ~QStyle::State_Enabled;
        cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && index == currentIndex())
        cell.state |= QStyle::State_HasFocus;
    return cell;
}

// Appends to read as it goes, so after false the list may be partly filled and has to be dropped.
// The caller passes the same fonts list for every band, so a font is tested once per paint and not
// once per cell.
bool BandedTableView::readBand(const DBGrid1DrawColumnCell *cells, const CellArea &area,
    size_t first, size_t end, const QStyleOptionViewItem &view, const QFont &painterFont,
    QList<QFont> &fonts, std::vector<CellPaint> &read) const
{
    const bool focus = (hasFocus() || viewport()->hasFocus()) && currentIndex().isValid();
    read.reserve((end - first) * area.columns.size());
    for (size_t at = first; at < end; ++at) {
        const Section &row = area.rows[at];
        for (const Section &column : area.columns) {
            const QModelIndex index = model()->index(row.logical, column.logical, rootIndex());
            if (!index.isValid())
                continue;
            QStyleOptionViewItem cell = cellOption(view, index, focus);
            cell.rect = QRect(column.position, row.position, column.size, row.size);
            CellPaint paint = cells->prepare(cell, index);
            // The table view paints the style's row panel under each cell; a cell's own opaque
            // background leaves none of it to be seen.
            if (paint.background.alpha() != 255)
                return false;
            if (!fonts.contains(paint.font)) {
                if (!BandPainter::fontCanBeCopied(paint.font, painterFont))
                    return false;
                fonts << paint.font;
            }
            read.push_back(std::move(paint));
        }
    }
    return true;
}

// The table view's own paint, cell for cell; the bands are painted while the cells of the
// next are read. A view set up otherwise (another delegate, alternating colours, right to left, a drag
// under way, dashed grid lines) or a small area is left to the table view.
bool BandedTableView::paintInBands(QPaintEvent *event)
{
    // Null for any other delegate, since prepare() exists only on this class.
    const auto *cells = qobject_cast<const DBGrid1DrawColumnCell *>(itemDelegate());
    if (!m_paintedInBands || !cells || !model() || alternatingRowColors() || isRightToLeft()
        || state() == DraggingState || horizontalHeader()->count() == 0
        || verticalHeader()->count() == 0)
        return false;
    QStyleOptionViewItem view;
    initViewItemOption(&view);
    // The style hint is an int holding an ARGB value; fromRgba() keeps its alpha, which is tested
    // next.
    const QColor gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &view, this)));
    if (showGrid() && (gridStyle() != Qt::SolidLine || gridColor.alpha() != 255))
        return false;
    const std::optional<CellArea> area = cellArea(event->region().boundingRect());
    // Hidden sections are already left out of this count: 5 rows by 8 columns make 40 and go to
    // the bands, 3 rows by 13 columns make 39 and do not.
    if (!area || int(area->rows.size() * area->columns.size()) < MinCellsInBands)
        return false;
    // A delegate set for a single column or row takes precedence over the view's own, so one such
    // delegate in the area would have its cells painted wrongly by cells.
    for (const Section &column : area->columns) {
        if (itemDelegateForColumn(column.logical))
            return false;
    }
    for (const Section &row : area->rows) {
        if (itemDelegateForRow(row.logical))
            return false;
    }

    // Local to this method, so on every return it has ended before paintEvent() lets QTableView
    // open its own painter on the viewport.
    QPainter painter(viewport());
    if (!BandPainter::targetImage(&painter))
        return false;
    // Made at the first paint that gets this far and kept for later ones.
    if (!m_bands)
        m_bands = std::make_unique<BandPainter>();
    const QRect &rect = area->rect;
    BandPainter::Area painting;
    painting.background = viewport()->palette().color(viewport()->backgroundRole());
    if (showGrid()) {
        painting.gridColor = gridColor;
        for (const Section &row : area->rows)
            painting.gridLines.emplace_back(rect.left(), row.position + row.size, rect.width(), 1);
        for (const Section &column : area->columns)
            painting.gridLines.emplace_back(column.position + column.size, rect.top(), 1, rect.height());
    }
    const std::vector<Section> &rows = area->rows;
    const int bandCount = m_bands->bandCount(int(rows.size()));
    m_bands->begin(&painter, std::move(painting), bandCount);
    QList<QFont> fonts; // the fonts met, each found to be copyable
    for (int band = 0; band < bandCount; ++band) {
        // Integer division spreads the remainder without gaps or overlaps: 10 rows in 3 bands give
        // [0, 3), [3, 6) and [6, 10).
        const size_t first = rows.size() * band / bandCount;
        const size_t end = rows.size() * (band + 1) / bandCount;
        // The outer bands take the area's own edges, as its first and last rows may be only partly
        // exposed. In between, a band ends on the pixel above the next band's first row, so the
        // grid line under its last row belongs to it. rows[end] is read only for a band that is
        // not the last, where end is still a valid index.
        const int top = band == 0 ? rect.top() : rows[first].position;
        const int bottom = band == bandCount - 1 ? rect.bottom() : rows[end].position - 1;
        BandPainter::Band painted { QRect(rect.left(), top, rect.width(), bottom - top + 1), {} };
        if (!readBand(cells, *area, first, end, view, painter.font(), fonts, painted.cells)) {
            // Earlier bands may already have been handed over; they are given up, and the table
            // view then paints the full area, not just the remaining rows.
            m_bands->abandon();
            return false;
        }
        m_bands->add(std::move(painted));
    }
    // After begin(), each path reaches either abandon() or this call while painter still exists.
    m_bands->finish();
    ++m_bandedPaints;
    return true;
}

