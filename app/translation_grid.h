#pragma once

#include <QTableView>

#include <functional>

// The data grid over the translation table: one column per field, as wide as the field's
// display width, a narrow indicator that marks the current row, titles that can be dragged
// and resized, editing in place.
//
// What the keys ask of the table is left to the owner, because it can fail: leaving the current
// row asks the row exit check first, moving past the last row (Down, or Tab on the last cell)
// asks for a new row, Ctrl+Delete for deleting the current row, Escape for cancelling the edits
// of the current row.
class TranslationGrid : public QTableView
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
    // font; done again whenever the model's fields change or the font does.
    void applyFieldWidths();

signals:
    void appendRowRequested();
    void deleteRowRequested();
    void cancelRowRequested();
    // Keyboard focus went to a widget outside the grid.
    void left();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void rebuildColumns();
    void setUpColumnTitles();
    bool holds(const QWidget *widget) const;
    void followFocus(QWidget *old, QWidget *now);
    bool movesPastLastRow(CursorAction action) const;
    bool isOtherRow(const QModelIndex &target) const;
    bool mayLeaveRowFor(const QModelIndex &target);
    int lastVisualColumn() const;
    int columnWidth(int field) const;

    std::function<bool()> m_rowExitCheck;
    QMetaObject::Connection m_focusFollower;
};
