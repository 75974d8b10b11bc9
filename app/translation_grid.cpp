#include "translation_grid.h"

#include "translation_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The vertical header as a row indicator: a triangle at the current row, a star at a row
// appended and not yet posted.
class RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    { }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base leaves the painter clipped to nothing.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const bool isNew
            = model()
                  ->headerData(logicalIndex, Qt::Vertical, TranslationModel::NewRowRole)
                  .toBool();
        const bool isCurrent
            = selectionModel() && selectionModel()->currentIndex().row() == logicalIndex;
        if (!isNew && !isCurrent)
            return;
        painter->save();
        painter->setPen(palette().color(QPalette::WindowText));
        if (isNew) {
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
        } else {
            const QPoint centre = rect.center();
            const QPoint triangle[] = { { centre.x() - 2, centre.y() - 4 },
                { centre.x() - 2, centre.y() + 4 }, { centre.x() + 2, centre.y() } };
            painter->setBrush(palette().color(QPalette::WindowText));
            painter->drawPolygon(triangle, 3);
        }
        painter->restore();
    }
};

} // namespace

TranslationGrid::TranslationGrid(QWidget *parent)
    : QTableView(parent)
{
    setVerticalHeader(new RowIndicator(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(IndicatorWidth);
    setUpColumnTitles();
    // The indicator does not select either.
    verticalHeader()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    m_focusFollower
        = connect(qApp, &QApplication::focusChanged, this, &TranslationGrid::followFocus);
}

TranslationGrid::~TranslationGrid()
{
    // Focus moves while the widget is taken apart, after this class is gone.
    disconnect(m_focusFollower);
}

void TranslationGrid::setUpColumnTitles()
{
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // Titles do not select: the cursor moves to a cell, or not at all.
    horizontalHeader()->setSectionsClickable(false);
}

void TranslationGrid::setColumnTitles(QHeaderView *titles)
{
    setHorizontalHeader(titles);
    setUpColumnTitles();
    applyFieldWidths();
}

void TranslationGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &TranslationGrid::rebuildColumns);
    connect(
        model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Vertical)
                verticalHeader()->viewport()->update();
        });
    applyFieldWidths();
}

void TranslationGrid::commitEditing()
{
    QWidget *editor = QApplication::focusWidget();
    if (state() != EditingState || !holds(editor) || editor == this)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int TranslationGrid::columnWidth(int field) const
{
    // As wide as the display width in digits, and never narrower than the title.
    const QFontMetrics cells(font());
    const QFontMetrics titles(horizontalHeader()->font());
    const int characters
        = model()->headerData(field, Qt::Horizontal, TranslationModel::DisplayWidthRole).toInt();
    const QString title = model()->headerData(field, Qt::Horizontal).toString();
    return qMax(characters * cells.horizontalAdvance(u'0'), titles.horizontalAdvance(title)) + 4;
}

void TranslationGrid::applyFieldWidths()
{
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    if (!model())
        return;
    for (int field = 0; field < model()->columnCount(); ++field)
        horizontalHeader()->resizeSection(field, columnWidth(field));
}

void TranslationGrid::rebuildColumns()
{
    // New fields: the columns the user dragged elsewhere go back to field order.
    QHeaderView *titles = horizontalHeader();
    for (int field = 0; field < titles->count(); ++field)
        titles->moveSection(titles->visualIndex(field), field);
    applyFieldWidths();
}

int TranslationGrid::lastVisualColumn() const
{
    return horizontalHeader()->logicalIndex(horizontalHeader()->count() - 1);
}

bool TranslationGrid::movesPastLastRow(CursorAction action) const
{
    if (!model() || model()->columnCount() == 0)
        return false;
    const QModelIndex current = currentIndex();
    const int rows = model()->rowCount();
    if (rows == 0)
        return action == MoveDown || action == MoveNext;
    if (current.row() != rows - 1)
        return false;
    return action == MoveDown || (action == MoveNext && current.column() == lastVisualColumn());
}

bool TranslationGrid::isOtherRow(const QModelIndex &target) const
{
    return target.isValid() && currentIndex().isValid() && target.row() != currentIndex().row();
}

bool TranslationGrid::mayLeaveRowFor(const QModelIndex &target)
{
    if (!isOtherRow(target))
        return true;
    // What is typed in an open editor belongs to the row being left.
    commitEditing();
    return !m_rowExitCheck || m_rowExitCheck();
}

QModelIndex TranslationGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!movesPastLastRow(action)) {
        const QModelIndex target = QTableView::moveCursor(action, modifiers);
        return mayLeaveRowFor(target) ? target : currentIndex();
    }
    const int rows = model()->rowCount();
    commitEditing();
    emit appendRowRequested();
    if (model()->rowCount() <= rows)
        return currentIndex();
    const QModelIndex current = currentIndex();
    const int column = action == MoveNext || !current.isValid()
        ? horizontalHeader()->logicalIndex(0)
        : current.column();
    return model()->index(model()->rowCount() - 1, column);
}

void TranslationGrid::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_Delete && control) {
        emit deleteRowRequested();
    } else if (event->key() == Qt::Key_Escape && state() != EditingState) {
        emit cancelRowRequested();
    } else if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Tab moves from cell to cell, so Ctrl+Tab is the way out of the grid.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab);
    } else {
        QTableView::keyPressEvent(event);
    }
}

void TranslationGrid::mousePressEvent(QMouseEvent *event)
{
    if (mayLeaveRowFor(indexAt(event->position().toPoint())))
        QTableView::mousePressEvent(event);
}

void TranslationGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging a selection into another row makes a cell of that row current: the row being
    // left is posted first, as for a click, and the drag stops at a row that cannot be posted.
    if (event->buttons() == Qt::NoButton || mayLeaveRowFor(indexAt(event->position().toPoint())))
        QTableView::mouseMoveEvent(event);
}

bool TranslationGrid::holds(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void TranslationGrid::followFocus(QWidget *old, QWidget *now)
{
    // Focus may leave from an open editor; dialogs of the window are windows of their own.
    if (holds(old) && now && !holds(now) && now->window() == window())
        emit left();
}

void TranslationGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFieldWidths();
}

void TranslationGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        verticalHeader()->viewport()->update();
}
