#pragma once

#include <QBitArray>
#include <banded_table_view.h>

class QHeaderView;
class ScriptLineHeight;

#include <functional>
#include <memory>

// The data grid over the translation table: one column per field, as wide as the field's
// display width, a narrow indicator that marks the current row, titles that can be dragged
// and resized, editing in place.
//
// What the keys ask of the table is left to the owner, because it can fail: leaving the current
// row asks the row exit check first, moving past the last row (Down, or Tab on the last cell)
// asks for a new row, Ctrl+Delete for deleting the current row, Escape for cancelling the edits
// of the current row.
class TranslationGrid : public BandedTableView
{
    Q_OBJECT

public:
    // Width in pixels of the column that marks the current row.
    static constexpr int IndicatorWidth = 11;

    explicit TranslationGrid(QWidget *parent = nullptr);
    ~TranslationGrid() override;

    void setModel(QAbstractItemModel *model) override;
    // Puts these column titles in place of the grid's own, set up the grid's way: they can be
    // dragged and resized, and do not select. Call it before setModel().
    void setColumnTitles(QHeaderView *titles);
    // Called before the cursor leaves its row for another (by key or mouse); the cursor stays
    // when it returns false.
    void setRowExitCheck(std::function<bool()> check) { m_rowExitCheck = std::move(check); }
    bool isEditing() const { return state() == EditingState; }
    // Writes an open editor's text into the model and closes it.
    void commitEditing();
    // Rows one text line high, columns as wide as their fields' display widths in the grid's
    // font; done again whenever the model's fields change or the font does. A line is as high
    // as the fonts the texts are drawn in need (see ScriptLineHeight).
    void applyFieldWidths();

    // Whether the first two columns (section and key, unless dragged elsewhere) stay at the
    // left while the others scroll. They are shown by a view of their own laid over the left of
    // the cells, and by titles of their own over the left of the titles; the grid itself takes
    // the clicks there and opens its editors there.
    bool namesFrozen() const { return m_frozenCells != nullptr; }
    void setNamesFrozen(bool frozen);
    // The view over the frozen cells (nullptr when not frozen), to give it a delegate.
    QTableView *frozenCells() const { return m_frozenCells; }
    QHeaderView *frozenTitles() const { return m_frozenTitles; }
    static constexpr int FrozenColumnCount = 2;

    // Whether F2 and a double click open a wrapped editor on a cell its text does not fit (the
    // delegate makes it); the window has them while its row panel is hidden.
    void setWrappedEditing(bool on) { m_wrappedEditing = on; }

    // The frozen names' cells follow the grid.
    void setPaintedInBands(bool on);

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void appendRowRequested();
    void deleteRowRequested();
    void cancelRowRequested();
    // Keyboard focus went to a widget outside the grid.
    void left();
    // The context menu of a frozen column's title was asked for.
    void frozenTitleMenuRequested(int logicalIndex, const QPoint &globalPosition);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuildColumns();
    void setUpColumnTitles();
    int textRowHeight() const;
    void applyRowHeight();
    // Forgets the texts looked at (after a reset, a change of rows or of the font).
    void measureTexts();
    // Looks at the texts of the rows in view not looked at before: a grid of a million cells
    // is not read whole to find its scripts, only what comes into view, each row once.
    void measureVisibleRows();
    // Grows the rows when texts of these cells need taller lines.
    void measureTexts(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    bool holds(const QWidget *widget) const;
    void followFocus(QWidget *old, QWidget *now);
    bool movesPastLastRow(CursorAction action) const;
    bool isOtherRow(const QModelIndex &target) const;
    bool mayLeaveRowFor(const QModelIndex &target);
    int lastVisualColumn() const;
    int columnWidth(int field) const;
    // Pixels at the left of the viewport the frozen columns cover (0 when not frozen).
    int frozenWidth() const;
    bool isFrozenColumn(int logicalIndex) const;
    void setUpFrozenViews();
    void syncFrozenColumns();

    std::function<bool()> m_rowExitCheck;
    QMetaObject::Connection m_focusFollower;
    BandedTableView *m_frozenCells = nullptr;
    QHeaderView *m_frozenTitles = nullptr;
    bool m_wrappedEditing = false;
    bool m_resizingColumns = false; // applyFieldWidths() is resizing every column
    std::unique_ptr<ScriptLineHeight> m_lineHeight;
    QBitArray m_measuredRows;
};
