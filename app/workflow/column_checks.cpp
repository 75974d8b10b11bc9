/*
 * Holds one set of checks for all columns and a further set for each column that has something
 * switched off. A check applies to a column only when it is on in both. Changes are announced
 * through changed(), and the whole state can be written to JSON and read back, listing the checks
 * that are off by name.
 */
#include "column_checks.h"

#include <QJsonArray>

namespace {

QJsonObject toJson(const CheckSet &checks)
{
    QJsonArray off;
    for (const Check check : allChecks()) {
        if (!checks.isEnabled(check))
            off.append(checkName(check));
    }
    return QJsonObject { { QStringLiteral("off"), off } };
}

CheckSet fromJson(const QJsonObject &json)
{
    CheckSet checks;
    // Starts from a default CheckSet, which has to have every check on for the saved state to come
    // back as it was. Names that match no check are passed over.
    for (const QJsonValue name : json.value(QStringLiteral("off")).toArray()) {
        if (const std::optional<Check> check = checkFromName(name.toString()))
            checks.setEnabled(*check, false);
    }
    return checks;
}

bool isEverythingOn(const CheckSet &checks)
{
    for (const Check check : allChecks()) {
        if (!checks.isEnabled(check))
            return false;
    }
    return true;
}

} // namespace

ColumnChecks::ColumnChecks(QObject *parent)
    : QObject(parent)
{ }

void ColumnChecks::setAllColumns(const CheckSet &checks)
{
    m_all = checks;
    emit changed();
}

CheckSet ColumnChecks::checksFor(const QString &column) const
{
    CheckSet checks = m_all;
    const auto found = m_columns.constFind(column);
    if (found == m_columns.cend())
        return checks;
    // A column's set can only take checks away: one that is off in all columns stays off here.
    for (const Check check : allChecks())
        checks.setEnabled(check, checks.isEnabled(check) && found->isEnabled(check));
    return checks;
}

bool ColumnChecks::isOnInColumn(const QString &column, Check check) const
{
    // A column without an entry is answered from a default set, and value() adds no entry for it.
    // The switch for all columns plays no part.
    return m_columns.value(column).isEnabled(check);
}

void ColumnChecks::setOnInColumn(const QString &column, Check check, bool on)
{
    // Tested before operator[] below, which would create an entry for the column.
    if (isOnInColumn(column, check) == on)
        return;
    CheckSet &checks = m_columns[column];
    checks.setEnabled(check, on);
    // An entry with everything on says the same as no entry, so it is dropped. The reference
    // `checks` is dangling after the removal and must not be used again.
    if (isEverythingOn(checks))
        m_columns.remove(column);
    emit changed();
}

void ColumnChecks::setOnInAllColumns(Check check, bool on)
{
    if (m_all.isEnabled(check) == on)
        return;
    m_all.setEnabled(check, on);
    emit changed();
}

QJsonObject ColumnChecks::toJson() const
{
    QJsonObject columns;
    // The leading :: picks the free function above, which the member of the same name hides.
    for (auto column = m_columns.cbegin(); column != m_columns.cend(); ++column)
        columns.insert(column.key(), ::toJson(column.value()));
    return QJsonObject { { QStringLiteral("allColumns"), ::toJson(m_all) },
        { QStringLiteral("columns"), columns } };
}

void ColumnChecks::fromJson(const QJsonObject &json)
{
    // A missing key gives an empty object and so a default set. All earlier state is replaced, and
    // changed() is emitted once at the end.
    m_all = ::fromJson(json.value(QStringLiteral("allColumns")).toObject());
    m_columns.clear();
    const QJsonObject columns = json.value(QStringLiteral("columns")).toObject();
    for (auto column = columns.constBegin(); column != columns.constEnd(); ++column) {
        const CheckSet checks = ::fromJson(column.value().toObject());
        if (!isEverythingOn(checks))
            m_columns.insert(column.key(), checks);
    }
    emit changed();
}
