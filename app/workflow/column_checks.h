#pragma once

#include <checks.h>

#include <QHash>
#include <QJsonObject>
#include <QObject>

// Which checks run, in all language columns and in each column: a check runs in a column when
// it is on both for all columns and for that one. Columns are named by their titles (the
// files as the file list names them), so that the choice survives a Load and can be kept in a
// project file through toJson() and fromJson():
//
//   {"allColumns": {"off": ["whitespace"]}, "columns": {"th.lng": {"off": ["punctuation"]}}}
class ColumnChecks : public QObject
{
    Q_OBJECT

public:
    explicit ColumnChecks(QObject *parent = nullptr);

    CheckSet allColumns() const { return m_all; }
    void setAllColumns(const CheckSet &checks);
    // The checks that run in this column.
    CheckSet checksFor(const QString &column) const;
    // Whether some column has a check switched off for itself.
    bool hasColumnChoices() const { return !m_columns.isEmpty(); }
    // Whether the column itself has the check on (it runs only if all columns have it on too).
    bool isOnInColumn(const QString &column, Check check) const;
    void setOnInColumn(const QString &column, Check check, bool on);
    void setOnInAllColumns(Check check, bool on);

    QJsonObject toJson() const;
    // Takes what toJson() wrote; unknown check names are left out. Emits changed().
    void fromJson(const QJsonObject &json);

signals:
    void changed();

private:
    CheckSet m_all;
    QHash<QString, CheckSet> m_columns;
};
