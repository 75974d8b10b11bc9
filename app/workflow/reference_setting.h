#pragma once

#include "column_checks.h"
#include "model_cells.h"

#include <checks.h>

#include <QObject>

#include <functional>

class HistoryMarks;

// Whether a finding of this check earns a cell its red mark: blank and unchanged cells have
// their background colours, an absent cell is sky blue and counted as missing. The mark is what
// the counts call failing.
inline bool earnsMark(Check check)
{
    return check != Check::Blank && check != Check::Unchanged && check != Check::Missing;
}

// The language column that the filter, the progress, the navigation and the check marks measure
// the other languages against, and the checks they run. One object is shared by all of them.
class ReferenceSetting : public QObject
{
    Q_OBJECT

public:
    explicit ReferenceSetting(QObject *parent = nullptr);

    // A model column; FirstLanguageColumn (the first file) unless the user picked another.
    int referenceColumn() const { return m_referenceColumn; }
    void setReferenceColumn(int column);
    // The reference column as it applies to `model`: the first language column when the chosen
    // one is not in the model (after a Load with fewer files), -1 when it has no language column.
    int referenceColumnIn(const QAbstractItemModel *model) const;

    // The checks of all columns, and those switched off in single columns.
    CheckSet checks() const { return m_columnChecks.allColumns(); }
    void setChecks(const CheckSet &checks);
    ColumnChecks *columnChecks() { return &m_columnChecks; }
    const ColumnChecks *columnChecks() const { return &m_columnChecks; }
    // The checks that run in a column of `model` (named by its title).
    CheckSet checksFor(const QAbstractItemModel *model, int column) const;

    // Whether a cell of a checked column is accepted as it is (a project's exception), given the
    // model, row and column of the cell and its texts; it then has no findings and needs no
    // work. Called from worker threads while the progress is counted.
    using AcceptedTest = std::function<bool(
        const QAbstractItemModel *model, int row, int column, CellView reference, CellView text)>;
    // Replaces the test (none: no cell is accepted); call acceptedCellsChanged() when that
    // changes what is accepted.
    void setAcceptedTest(AcceptedTest test);
    // After the cells the test accepts changed: announced as a change of the checks.
    void acceptedCellsChanged();
    bool isAccepted(const QModelIndex &index) const;
    bool isAccepted(const QAbstractItemModel *model, int row, int column, CellView reference,
        CellView text) const;

    // A language column other than the reference: one whose cells are checked.
    bool isCheckedColumn(const QAbstractItemModel *model, int column) const;
    // The reference cell of the index's row (absent when there is none).
    Cell referenceCell(const QModelIndex &index) const;
    // Where the spelling findings of a cell come from (they need a dictionary, which checkCell()
    // has not); they count where the column's spelling check is on.
    void setSpellingFindings(std::function<QList<Finding>(const QModelIndex &)> source)
    {
        m_spellingFindings = std::move(source);
    }
    // Whether a cell of the model (or a proxy over it) holds a misspelt word, as the spelling
    // findings say, without making them; none when not set.
    void setMisspeltTest(std::function<bool(const QModelIndex &)> test)
    {
        m_misspelt = std::move(test);
    }
    // Empty for cells outside checked columns.
    QList<Finding> findings(const QModelIndex &index) const;
    // Whether findings() holds one that earns a check mark (earnsMark()), without making the
    // findings and their messages. `reference` and `text` are the cells of the index's row
    // and column, when already read.
    bool isMarked(const QModelIndex &index) const;
    bool isMarked(const QModelIndex &index, CellView reference, CellView text) const;
    // Findings that need more than the cell and its reference (the rest of its column), which
    // another tool works out; findings() adds them after the cell's own.
    using ColumnFindings = std::function<QList<Finding>(const QModelIndex &index)>;
    void setColumnFindings(ColumnFindings columnFindings) { m_columnFindings = std::move(columnFindings); }
    // Whether the column findings of a cell hold one that earns a mark, without making them and
    // their messages; isMarked() makes the findings where it is not set.
    void setColumnMarkTest(std::function<bool(const QModelIndex &)> test)
    {
        m_columnMarked = std::move(test);
    }
    // Outdated translations need work too; the marks must outlive this object.
    void setHistoryMarks(const HistoryMarks *marks) { m_marks = marks; }

    // Missing, empty, unchanged or failing, as LanguageProgress counts it, or outdated; false
    // outside checked columns.
    bool needsWork(const QModelIndex &index) const;
    // Failing a check other than blank, unchanged and missing, as LanguageProgress counts it
    // and the red mark shows it; false outside checked columns.
    bool isFailing(const QModelIndex &index) const;
    bool rowNeedsWork(const QAbstractItemModel *model, int row) const;

signals:
    void referenceColumnChanged(int column);
    void checksChanged();

private:
    bool isMisspelt(const QModelIndex &index) const;

    int m_referenceColumn = FirstLanguageColumn;
    ColumnChecks m_columnChecks;
    std::function<QList<Finding>(const QModelIndex &)> m_spellingFindings;
    std::function<bool(const QModelIndex &)> m_misspelt;
    ColumnFindings m_columnFindings;
    std::function<bool(const QModelIndex &)> m_columnMarked;
    AcceptedTest m_accepted;
    const HistoryMarks *m_marks = nullptr;
};
