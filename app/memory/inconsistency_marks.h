#pragma once

#include <checks.h>
#include <inconsistency.h>

#include <QHash>
#include <QObject>

#include <optional>

class QAbstractItemModel;
class QModelIndex;
class ReferenceSetting;
class TranslationTable;

// The inconsistent findings (inconsistency.h) of the cells of a table model, for the check
// marks: the inconsistent rows of a whole column worked out when one of its cells is first
// asked about, and again after the table changed; a finding's message only when it is asked
// for.
class InconsistencyMarks : public QObject
{
    Q_OBJECT

public:
    // `model` is the model over `table`; all must outlive the marks.
    InconsistencyMarks(const TranslationTable *table, const QAbstractItemModel *model,
        const ReferenceSetting *reference, QObject *parent = nullptr);

    // The findings of a cell of the model or of a proxy over it.
    QList<Finding> findings(const QModelIndex &index) const;
    // Whether findings() holds one, without making its message.
    bool isInconsistent(const QModelIndex &index) const;

private:
    void forget()
    {
        m_columns.clear();
        m_shared.reset();
    }

    // The inconsistent rows of the cell's column, by row: what their messages name; null where
    // the column is not checked for inconsistencies.
    const QHash<int, OtherRows> *inconsistentRows(const QModelIndex &cell) const;

    const TranslationTable *m_table;
    const QAbstractItemModel *m_model;
    const ReferenceSetting *m_reference;
    mutable QHash<int, QHash<int, OtherRows>> m_columns; // by column, by row
    // The rows sharing a reference text, found once for all the columns.
    mutable std::optional<SharedReferenceTexts> m_shared;
};
