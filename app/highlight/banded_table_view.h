#pragma once

#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

class BandPainter;
class DBGrid1DrawColumnCell;
struct CellPaint;

// A table view over cells painted by DBGrid1DrawColumnCell that paints a screen of them in
// bands of rows on several threads (see BandPainter), with the table view's pixels: the same
// area, cells, states and grid lines. The delegate reads each cell on the window's thread.
class BandedTableView : public QTableView
{
    Q_OBJECT

public:
    explicit BandedTableView(QWidget *parent = nullptr);
    ~BandedTableView() override;

    // On by default. Off, the table view paints every cell itself.
    void setPaintedInBands(bool on) { m_paintedInBands = on; }
    bool paintedInBands() const { return m_paintedInBands; }
    // Paints done in bands so far (for tests).
    int bandedPaintCount() const { return m_bandedPaints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Section
    {
        int logical;
        int position; // in the viewport
        int size; // without the grid line
    };
    // The cells of a rectangle of the viewport, as the table view's paint walks them.
    struct CellArea
    {
        QRect rect; // cut to the cells' extent
        std::vector<Section> rows;
        std::vector<Section> columns;
    };

    // Paints the cells of the event's area in bands (false, with nothing painted, where the
    // area is small or the view is not set up the plain way).
    bool paintInBands(QPaintEvent *event);
    std::vector<Section> shownSections(const QHeaderView *header, int first, int last) const;
    std::optional<CellArea> cellArea(const QRect &dirty) const;
    QStyleOptionViewItem cellOption(
        const QStyleOptionViewItem &view, const QModelIndex &index, bool focus) const;
    // Reads the cells of rows [first, end) of the area; false where one cannot be painted in
    // a band (a background that is not opaque, a font that cannot be copied).
    bool readBand(const DBGrid1DrawColumnCell *cells, const CellArea &area, size_t first,
        size_t end, const QStyleOptionViewItem &view, const QFont &painterFont,
        QList<QFont> &fonts, std::vector<CellPaint> &read) const;

    bool m_paintedInBands = true;
    int m_bandedPaints = 0;
    std::unique_ptr<BandPainter> m_bands;
};
