/*
 * Decides for a cell whether it is measured against the reference column, which checks run on it
 * and what they find. findings() and isMarked() narrow in the same order: a valid index in a
 * checked column, not accepted as an exception, then the cell's own checks, spelling and the
 * column-wide findings. Spelling, column findings and acceptance come from callbacks that may be
 * unset. The reference column is resolved against the model at each question, so one setting
 * serves models with different columns.
 */
#include "reference_setting.h"

#include "history_marks.h"

#include <language_progress.h>

#include <QAbstractItemModel>

#include <algorithm>

ReferenceSetting::ReferenceSetting(QObject *parent)
    : QObject(parent)
{
    connect(&m_columnChecks, &ColumnChecks::changed, this, &ReferenceSetting::checksChanged);
}

void ReferenceSetting::setReferenceColumn(int column)
{
    // Clamped before the comparison, so a call with -1 selects the first language column and stays
    // silent when that one is already chosen.
    column = std::max(column, int(FirstLanguageColumn));
    if (column == m_referenceColumn)
        return;
    m_referenceColumn = column;
    emit referenceColumnChanged(column);
}

int ReferenceSetting::referenceColumnIn(const QAbstractItemModel *model) const
{
    // The stored choice is left alone: column 5 falls back to the first language in a model of
    // four columns and applies again once a model has it.
    if (isLanguageColumn(model, m_referenceColumn))
        return m_referenceColumn;
    return isLanguageColumn(model, FirstLanguageColumn) ? int(FirstLanguageColumn) : -1;
}

void ReferenceSetting::setChecks(const CheckSet &checks)
{
    if (checks == m_columnChecks.allColumns())
        return;
    m_columnChecks.setAllColumns(checks);
}

CheckSet ReferenceSetting::checksFor(const QAbstractItemModel *model, int column) const
{
    // Choices for single columns are looked up by header title, not by position; without any, the
    // header is not read.
    if (!m_columnChecks.hasColumnChoices())
        return m_columnChecks.allColumns();
    return m_columnChecks.checksFor(model->headerData(column, Qt::Horizontal).toString());
}

bool ReferenceSetting::isCheckedColumn(const QAbstractItemModel *model, int column) const
{
    return isLanguageColumn(model, column) && column != referenceColumnIn(model);
}

Cell ReferenceSetting::referenceCell(const QModelIndex &index) const
{
    return modelCell(index.model(), index.row(), referenceColumnIn(index.model()));
}

void ReferenceSetting::setAcceptedTest(AcceptedTest test)
{
    m_accepted = std::move(test);
}

void ReferenceSetting::acceptedCellsChanged()
{
    emit checksChanged();
}

bool ReferenceSetting::isAccepted(const QModelIndex &index) const
{
    return index.isValid() && isCheckedColumn(index.model(), index.column())
        && isAccepted(index.model(), index.row(), index.column(), referenceCell(index),
            modelCell(index));
}

bool ReferenceSetting::isAccepted(const QAbstractItemModel *model, int row, int column,
    CellView reference, CellView text) const
{
    return m_accepted && m_accepted(model, row, column, reference, text);
}

QList<Finding> ReferenceSetting::findings(const QModelIndex &index) const
{
    if (!index.isValid() || !isCheckedColumn(index.model(), index.column()) || isAccepted(index))
        return {};
    const CheckSet checks = checksFor(index.model(), index.column());
    QList<Finding> found = checkCell(referenceCell(index), modelCell(index), checks);
    if (m_spellingFindings && checks.isEnabled(Check::Spelling))
        found += m_spellingFindings(index);
    if (m_columnFindings)
        found += m_columnFindings(index);
    return found;
}

bool ReferenceSetting::isMisspelt(const QModelIndex &index) const
{
    // When just the findings source is set, its list is made and thrown away for the answer; with
    // neither set, no cell counts as misspelt.
    if (m_misspelt)
        return m_misspelt(index);
    return m_spellingFindings && !m_spellingFindings(index).isEmpty();
}

bool ReferenceSetting::isMarked(const QModelIndex &index) const
{
    if (!index.isValid() || !isCheckedColumn(index.model(), index.column()))
        return false;
    return isMarked(index, referenceCell(index), modelCell(index));
}

bool ReferenceSetting::isMarked(const QModelIndex &index, CellView reference, CellView text) const
{
    // Null for an invalid index; the validity test comes first in the condition below, so the
    // pointer is not used then.
    const QAbstractItemModel *model = index.model();
    if (!index.isValid() || !isCheckedColumn(model, index.column())
        || isAccepted(model, index.row(), index.column(), reference, text))
        return false;
    // A failing check of the cell's own settles the answer before spelling or the column callbacks
    // are asked.
    const CheckSet checks = checksFor(model, index.column());
    if (hasFailingFinding(reference, text, checks))
        return true;
    if (checks.isEnabled(Check::Spelling) && isMisspelt(index))
        return true;
    if (m_columnMarked)
        return m_columnMarked(index);
    if (!m_columnFindings)
        return false;
    const QList<Finding> more = m_columnFindings(index);
    // A list that is not empty is not enough, as a finding of a check like Blank earns no mark.
    return std::any_of(more.cbegin(), more.cend(),
        [](const Finding &finding) { return earnsMark(finding.check); });
}

bool ReferenceSetting::needsWork(const QModelIndex &index) const
{
    if (!index.isValid() || !isCheckedColumn(index.model(), index.column()) || isAccepted(index))
        return false;
    // The leading :: picks the free function; inside the class the plain name would find this
    // member, which takes an index alone.
    return ::needsWork(referenceCell(index), modelCell(index), checksFor(index.model(), index.column()))
        || (m_marks && m_marks->isOutdated(index));
}

bool ReferenceSetting::isFailing(const QModelIndex &index) const
{
    if (!index.isValid() || !isCheckedColumn(index.model(), index.column()) || isAccepted(index))
        return false;
    const CheckSet checks = checksFor(index.model(), index.column());
    return hasFailingFinding(referenceCell(index), modelCell(index), checks)
        || (checks.isEnabled(Check::Spelling) && isMisspelt(index));
}

bool ReferenceSetting::rowNeedsWork(const QAbstractItemModel *model, int row) const
{
    const int reference = referenceColumnIn(model);
    if (reference < 0)
        return false;
    const Cell referenceText = modelCell(model, row, reference);
    for (int column = FirstLanguageColumn; column < model->columnCount(); ++column) {
        if (column == reference)
            continue;
        const Cell text = modelCell(model, row, column);
        // The acceptance callback runs just for cells whose texts already need work, and the first
        // cell that counts ends the scan of the row.
        if ((::needsWork(referenceText, text, checksFor(model, column))
                && !isAccepted(model, row, column, referenceText, text))
            || (m_marks && m_marks->isOutdated(model->index(row, column))))
            return true;
    }
    return false;
}
