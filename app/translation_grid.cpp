#include "translation_grid.h"

#include "translation_model.h"

#include <script_line_height.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {

// The vertical header as a row indicator: a triangle at the current row, a star at a row
// appended and not yet posted.
class RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    { }

    // The grid gives the indicator a fixed width, which is all the grid takes of its size
    // hint: the base would measure the titles of up to 200 rows for it after every Load.
    QSize sizeHint() const override { return QSize(width(), defaultSectionSize()); }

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
    : BandedTableView(parent)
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
    // Titles are file paths: the file name at their end is what tells the columns apart.
    horizontalHeader()->setTextElideMode(Qt::ElideLeft);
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
    if (namesFrozen())
        setUpFrozenViews();
    measureTexts();
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        measureTexts();
        rebuildColumns();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            measureTexts(topLeft, bottomRight);
        });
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
    // A title too long for the column is elided from the left; its file name should fit.
    const QString title = model()->headerData(field, Qt::Horizontal).toString();
    const qsizetype separator = qMax(title.lastIndexOf(u'/'), title.lastIndexOf(u'\\'));
    return qMax(characters * cells.horizontalAdvance(u'0'),
               titles.horizontalAdvance(title.mid(separator + 1)))
        + 4;
}

int TranslationGrid::textRowHeight() const
{
    return (m_lineHeight ? m_lineHeight->height() : fontMetrics().height()) + 4;
}

namespace {

// A header resizes each section below a new minimum on its own, which takes seconds with tens
// of thousands of rows; the default size resizes them all at once. So the default goes first
// when the rows grow, and last when they shrink (the default cannot go below the minimum).
// The header tells of each section resized, 25,000 signals for as many rows, each noted by the
// view for a later update of its row: the view is told once instead (see applyRowHeight()).
void setSectionHeight(QHeaderView *header, int height)
{
    const QSignalBlocker quiet(header);
    if (height > header->minimumSectionSize()) {
        header->setDefaultSectionSize(height);
        header->setMinimumSectionSize(height);
    } else {
        header->setMinimumSectionSize(height);
        header->setDefaultSectionSize(height);
    }
}

// Gives the rows of the view this height; the view is laid out and painted again once.
void resizeRows(QTableView *view, int height)
{
    QHeaderView *header = view->verticalHeader();
    if (header->defaultSectionSize() == height && header->minimumSectionSize() == height)
        return;
    setSectionHeight(header, height);
    // The view's own slot, protected.
    QMetaObject::invokeMethod(view, "updateGeometries", Qt::DirectConnection);
    header->viewport()->update();
    view->viewport()->update();
}

} // namespace

void TranslationGrid::applyRowHeight()
{
    const int height = textRowHeight();
    resizeRows(this, height);
    if (m_frozenCells)
        resizeRows(m_frozenCells, height);
}

void TranslationGrid::measureTexts()
{
    m_lineHeight = std::make_unique<ScriptLineHeight>(font());
    m_measuredRows.clear();
}

void TranslationGrid::measureVisibleRows()
{
    if (!model() || !m_lineHeight || model()->columnCount() == 0)
        return;
    const int rows = model()->rowCount();
    if (m_measuredRows.size() != rows)
        m_measuredRows = QBitArray(rows); // rows came or went: those in view are read again
    const int first = qMax(0, rowAt(0));
    const int shown = rowAt(viewport()->height() - 1);
    const int last = shown < 0 ? rows - 1 : shown;
    bool taller = false;
    for (int row = first; row <= last; ++row) {
        if (m_measuredRows.testBit(row))
            continue;
        m_measuredRows.setBit(row);
        for (int column = 0; column < model()->columnCount(); ++column)
            taller |= m_lineHeight->add(model()->index(row, column).data().toString());
    }
    if (taller)
        applyRowHeight();
}

void TranslationGrid::paintEvent(QPaintEvent *event)
{
    measureVisibleRows();
    BandedTableView::paintEvent(event);
}

void TranslationGrid::measureTexts(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_lineHeight)
        return;
    bool taller = false;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
            taller |= m_lineHeight->add(model()->index(row, column).data().toString());
    }
    if (taller)
        applyRowHeight();
}

void TranslationGrid::applyFieldWidths()
{
    applyRowHeight();
    if (!model())
        return;
    {
        // The frozen columns follow once, not once per column: each time lays out every title.
        const QScopedValueRollback<bool> batch(m_resizingColumns, true);
        for (int field = 0; field < model()->columnCount(); ++field)
            horizontalHeader()->resizeSection(field, columnWidth(field));
    }
    syncFrozenColumns();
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
    if (event->type() == QEvent::FontChange) {
        measureTexts();
        applyFieldWidths();
    }
}

void TranslationGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        verticalHeader()->viewport()->update();
}

void TranslationGrid::setPaintedInBands(bool on)
{
    BandedTableView::setPaintedInBands(on);
    if (m_frozenCells)
        m_frozenCells->setPaintedInBands(on);
}

void TranslationGrid::setNamesFrozen(bool frozen)
{
    if (frozen == namesFrozen())
        return;
    if (!frozen) {
        delete m_frozenCells;
        delete m_frozenTitles;
        m_frozenCells = nullptr;
        m_frozenTitles = nullptr;
        setHorizontalScrollMode(ScrollPerItem);
        return;
    }
    // Scrolled by pixels, a column can be brought out from under the frozen ones exactly.
    setHorizontalScrollMode(ScrollPerPixel);
    m_frozenCells = new BandedTableView(viewport());
    m_frozenCells->setPaintedInBands(paintedInBands());
    m_frozenCells->setObjectName(QStringLiteral("FrozenCells"));
    m_frozenCells->setFocusPolicy(Qt::NoFocus);
    m_frozenCells->setFrameShape(QFrame::NoFrame);
    m_frozenCells->horizontalHeader()->hide();
    m_frozenCells->verticalHeader()->hide();
    m_frozenCells->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenCells->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenCells->setEditTriggers(NoEditTriggers);
    m_frozenCells->setAutoScroll(false);
    m_frozenCells->setWordWrap(false);
    m_frozenCells->setTextElideMode(textElideMode());
    // The grid takes the clicks: it maps the frozen area to the frozen cells itself.
    m_frozenCells->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frozenCells->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frozenTitles = new QHeaderView(Qt::Horizontal, horizontalHeader()->viewport());
    m_frozenTitles->setObjectName(QStringLiteral("FrozenTitles"));
    m_frozenTitles->setFocusPolicy(Qt::NoFocus);
    m_frozenTitles->setSectionsClickable(false);
    m_frozenTitles->setHighlightSections(false);
    m_frozenTitles->setSectionResizeMode(QHeaderView::Interactive);
    m_frozenTitles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_frozenTitles, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        emit frozenTitleMenuRequested(
            m_frozenTitles->logicalIndexAt(at), m_frozenTitles->mapToGlobal(at));
    });
    connect(m_frozenTitles, &QHeaderView::sectionResized, this,
        [this](int logicalIndex, int, int size) {
            horizontalHeader()->resizeSection(logicalIndex, size);
        });
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_frozenCells, [this] {
        if (!m_resizingColumns)
            syncFrozenColumns();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_frozenCells,
        [this] { syncFrozenColumns(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozenCells->verticalScrollBar(),
        &QScrollBar::setValue);
    applyFieldWidths();
    if (model())
        setUpFrozenViews();
    m_frozenCells->show();
    m_frozenTitles->show();
}

void TranslationGrid::setUpFrozenViews()
{
    m_frozenCells->setModel(model());
    m_frozenCells->setSelectionModel(selectionModel());
    // Painted the grid's way; the grid's editors and their signals stay the grid's.
    m_frozenCells->setItemDelegate(itemDelegate());
    disconnect(itemDelegate(), nullptr, m_frozenCells, nullptr);
    m_frozenCells->setShowGrid(showGrid());
    m_frozenTitles->setModel(model());
    connect(model(), &QAbstractItemModel::modelReset, m_frozenCells, [this] { syncFrozenColumns(); });
    connect(model(), &QAbstractItemModel::columnsInserted, m_frozenCells,
        [this] { syncFrozenColumns(); });
    syncFrozenColumns();
}

bool TranslationGrid::isFrozenColumn(int logicalIndex) const
{
    const int visual = horizontalHeader()->visualIndex(logicalIndex);
    return namesFrozen() && visual >= 0 && visual < FrozenColumnCount;
}

int TranslationGrid::frozenWidth() const
{
    if (!namesFrozen())
        return 0;
    const QHeaderView *titles = horizontalHeader();
    int width = 0;
    for (int visual = 0; visual < FrozenColumnCount && visual < titles->count(); ++visual)
        width += titles->sectionSize(titles->logicalIndex(visual));
    return width;
}

void TranslationGrid::syncFrozenColumns()
{
    if (!namesFrozen() || !model())
        return;
    const QHeaderView *titles = horizontalHeader();
    for (QHeaderView *frozen : { m_frozenCells->horizontalHeader(), m_frozenTitles }) {
        const QSignalBlocker quiet(frozen);
        for (int visual = 0; visual < titles->count() && visual < frozen->count(); ++visual) {
            const int logical = titles->logicalIndex(visual);
            frozen->moveSection(frozen->visualIndex(logical), visual);
            frozen->resizeSection(logical, titles->sectionSize(logical));
            frozen->setSectionHidden(logical, visual >= FrozenColumnCount);
        }
    }
    updateGeometries();
}

void TranslationGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!namesFrozen())
        return;
    // Scrolling moves the widgets on the viewports with the contents: put them back.
    const int width = frozenWidth();
    m_frozenCells->setGeometry(0, 0, width, viewport()->height());
    m_frozenCells->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozenTitles->setGeometry(0, 0, width, horizontalHeader()->height());
}

void TranslationGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (namesFrozen())
        updateGeometries();
}

QModelIndex TranslationGrid::indexAt(const QPoint &point) const
{
    if (!namesFrozen() || point.x() < 0 || point.x() >= frozenWidth() || !model())
        return QTableView::indexAt(point);
    const QHeaderView *titles = horizontalHeader();
    const int row = rowAt(point.y());
    for (int visual = 0; visual < FrozenColumnCount && row >= 0; ++visual) {
        const int logical = titles->logicalIndex(visual);
        const int left = titles->sectionPosition(logical);
        if (point.x() >= left && point.x() < left + titles->sectionSize(logical))
            return model()->index(row, logical);
    }
    return {};
}

QRect TranslationGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && isFrozenColumn(index.column()))
        rect.moveLeft(horizontalHeader()->sectionPosition(index.column()));
    return rect;
}

void TranslationGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *across = horizontalScrollBar();
    const int offset = across->value();
    QTableView::scrollTo(index, hint);
    if (!namesFrozen() || !index.isValid())
        return;
    if (isFrozenColumn(index.column())) {
        across->setValue(offset);
        return;
    }
    // A column scrolled in under the frozen ones comes out from under them.
    const int left = columnViewportPosition(index.column());
    if (left < frozenWidth())
        across->setValue(across->value() - (frozenWidth() - left));
}

void TranslationGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    const QModelIndex first = indexAt(area.topLeft());
    const QModelIndex last = indexAt(area.bottomRight());
    if (!namesFrozen() || !first.isValid() || !last.isValid())
        return QTableView::setSelection(rect, command);
    // The rectangle as the user sees it: from column to column in the order shown.
    const QHeaderView *titles = horizontalHeader();
    const int top = qMin(first.row(), last.row());
    const int bottom = qMax(first.row(), last.row());
    const int from = qMin(titles->visualIndex(first.column()), titles->visualIndex(last.column()));
    const int to = qMax(titles->visualIndex(first.column()), titles->visualIndex(last.column()));
    QItemSelection selection;
    for (int visual = from; visual <= to; ++visual) {
        const int column = titles->logicalIndex(visual);
        selection.append(
            QItemSelectionRange(model()->index(top, column), model()->index(bottom, column)));
    }
    selectionModel()->select(selection, command);
}

bool TranslationGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // F2 and a double click open the wrapped editor where the delegate offers one; a typed
    // key opens the one-line editor it types over.
    setProperty("wrappedEditing", m_wrappedEditing && trigger != AnyKeyPressed);
    return QTableView::edit(index, trigger, event);
}
