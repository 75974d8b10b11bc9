#pragma once

#include <text_search.h>

#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>

#include <functional>
#include <vector>

class ReferenceSetting;
class TranslationTable;

// Filters the rows of a table model (model_cells.h) down to those whose section, key or any
// language text contains the find text, and, with needsWorkOnly(), to those with a cell left to
// do in one language column (needsWorkColumn()) or in any language other than the reference.
// It keeps the source's row order.
//
// Three kinds of rows stay in view whatever the filter says, so that no row the user is making
// disappears from under them: rows inserted while the filter was on (until the filter next
// changes), rows without a key (which Save would refuse), and the row being edited until it is
// posted (hidden, its edits could neither be seen nor taken back).
//
// A change of the filter takes the rows out of view and back in one layout change, and makes
// none when the same rows stay in view; a view's current cell on a row that went out of view is
// moved by the view's owner (rowInPlaceOf()).
class TranslationFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TranslationFilterProxy(ReferenceSetting *reference, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    // The table the source model shows row for row, field for field (the data source under
    // identity proxies): the find text is then searched in the table's own texts, and from the
    // rows the last find text matched where it can be. Without one, the source's data() is read.
    void setSearchedTable(const TranslationTable *table) { m_table = table; m_matches.clear(); }

    QString findText() const { return m_findText; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    bool needsWorkOnly() const { return m_needsWorkOnly; }
    // The language column "Needs work only" looks at; -1 for any column.
    int needsWorkColumn() const { return m_needsWorkColumn; }
    bool isFiltering() const { return !m_findText.isEmpty() || m_needsWorkOnly; }

    // Whether the filter lets this source row through (what filterAcceptsRow() decides).
    bool acceptsSourceRow(int sourceRow) const;

    // Tells the filter which source row is being edited (-1 for none).
    void setEditedRowSource(std::function<int()> editedRow) { m_editedRow = std::move(editedRow); }
    // Call when the row being edited was posted or cancelled: the rows are filtered again once
    // control is back in the event loop, so that indexes a caller holds stay valid meanwhile.
    void editEnded();

    // The row in view nearest above the source row `sourceRowBefore` (the row itself when it is
    // in view), else the nearest below it; -1 when no row is in view. After refiltered(),
    // where a view whose current row went out of view puts its current cell, as a removal of
    // the rows would.
    int rowInPlaceOf(int sourceRowBefore) const;

signals:
    // The rows were filtered again, in one layout change.
    void refiltered();

public slots:
    void setFindText(const QString &text);
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity);
    void setNeedsWorkOnly(bool on);
    void setNeedsWorkColumn(int column);
    // Shows every row again.
    void clearFilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void keepInsertedRows(const QModelIndex &parent, int first, int last);
    void followSourceChanges(QAbstractItemModel *sourceModel);
    bool searchesTable() const;
    void refilter();
    void filterAgain();
    // Whether the rows in view are those the filter accepts now, in their order.
    bool showsAcceptedRows() const;
    bool matchesFindText(int sourceRow) const;
    bool isKept(int sourceRow) const;

    ReferenceSetting *m_reference;
    QString m_findText;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseInsensitive;
    bool m_needsWorkOnly = false;
    int m_needsWorkColumn = -1;
    QList<QPersistentModelIndex> m_keptRows;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    std::function<int()> m_editedRow;
    bool m_refilterQueued = false;
    const TranslationTable *m_table = nullptr;
    // The rows of the table that match the find text, worked out when first asked for.
    mutable RowMatches m_matches;
};
