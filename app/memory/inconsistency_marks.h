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
// marks: worked out for a whole column when one of its cells is first asked about, and again
// after the table changed.
class InconsistencyMarks : public QObject
{
    Q_OBJECT

public:
    // `model` is the model over `table`; all must outlive the marks.
    InconsistencyMarks(const TranslationTable *table, const QAbstractItemModel *model,
        const ReferenceSetting *reference, QObject *parent = nullptr);

    // The findings of a cell of the model or of a proxy over it.
    QList<Finding> findings(const QModelIndex &index) const;

private:
    void forget()
    {
        m_columns.clear();
        m_shared.reset();
    }

    const TranslationTable *m_table;
    const QAbstractItemModel *m_model;
    const ReferenceSetting *m_reference;
    mutable QHash<int, QHash<int, Finding>> m_columns; // by column, by row
    // The rows sharing a reference text, found once for all the columns.
    mutable std::optional<SharedReferenceTexts> m_shared;
};
