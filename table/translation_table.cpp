#include "translation_table.h"

#include "verbatrix_error.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>
#include <vector>

TranslationTable::TranslationTable()
    : m_fieldNames { QStringLiteral("section"), QStringLiteral("key"), QStringLiteral("lang") },
      m_languageFiles(1)
{
}

void TranslationTable::open()
{
    m_rows.clear();
    m_index.clear();
    m_indexValid = true;
    m_open = true;
}

void TranslationTable::close()
{
    m_rows.clear();
    m_index.clear();
    m_indexValid = true;
    m_open = false;
}

int TranslationTable::fieldIndex(const QString &name) const
{
    for (int field = 0; field < fieldCount(); ++field) {
        if (m_fieldNames[field].compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return -1;
}

void TranslationTable::checkNewFieldName(const QString &name, int exceptField) const
{
    if (name.isEmpty())
        throw Error(QStringLiteral("Field name missing"));
    const int existing = fieldIndex(name);
    if (existing >= 0 && existing != exceptField)
        throw Error(QStringLiteral("Duplicate field name '%1'").arg(name));
}

void TranslationTable::renameField(int field, const QString &name)
{
    Q_ASSERT(!m_open);
    checkNewFieldName(name, field);
    m_fieldNames[field] = name;
}

void TranslationTable::addLanguageField(const QString &name)
{
    Q_ASSERT(!m_open);
    checkNewFieldName(name, -1);
    m_fieldNames.append(name);
    m_languageFiles.append(LanguageFileState());
}

void TranslationTable::removeLastField()
{
    Q_ASSERT(!m_open && fieldCount() > FixedFieldCount);
    m_fieldNames.removeLast();
    m_languageFiles.removeLast();
}

void TranslationTable::setLanguageFile(int language, const QString &path, bool readable)
{
    m_languageFiles[language] = LanguageFileState { path, readable, std::nullopt };
}

void TranslationTable::setLanguageFileStamp(int language, const QByteArray &stamp)
{
    m_languageFiles[language].stamp = stamp;
}

void TranslationTable::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(m_rows.size());
    // Backwards, so that the first of equal rows is the one found.
    for (int row = rowCount() - 1; row >= 0; --row)
        m_index.insert(SectionKey { m_rows[row].section, m_rows[row].key }, row + 1);
    m_indexValid = true;
}

int TranslationTable::find(const QString &section, const QString &key) const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_index.value(SectionKey { section, key }, 0) - 1;
}

int TranslationTable::findOrAppendRow(const QString &section, const QString &key)
{
    if (!m_indexValid)
        rebuildIndex();
    int &slot = m_index[SectionKey { section, key }];
    if (slot == 0) {
        TableRow row = emptyRow();
        row.section = section;
        row.key = key;
        m_rows.append(std::move(row));
        slot = rowCount();
    }
    return slot - 1;
}

TableRow TranslationTable::emptyRow() const
{
    TableRow row;
    row.values.resize(languageCount());
    return row;
}

int TranslationTable::appendRow(const QString &section, const QString &key)
{
    TableRow row = emptyRow();
    row.section = section;
    row.key = key;
    m_rows.append(std::move(row));
    const int index = rowCount() - 1;
    if (m_indexValid && !m_index.contains(SectionKey { section, key }))
        m_index.insert(SectionKey { section, key }, index + 1);
    return index;
}

void TranslationTable::insertRow(int at, TableRow row)
{
    row.values.resize(languageCount());
    m_rows.insert(at, std::move(row));
    m_indexValid = false;
}

void TranslationTable::removeRow(int row)
{
    m_rows.removeAt(row);
    m_indexValid = false;
}

void TranslationTable::setSection(int row, const QString &section)
{
    m_rows[row].section = section;
    m_indexValid = false;
}

void TranslationTable::setKey(int row, const QString &key)
{
    m_rows[row].key = key;
    m_indexValid = false;
}

void TranslationTable::setValue(int row, int language, Cell value)
{
    m_rows[row].values[language] = std::move(value);
}

Cell TranslationTable::cell(int row, int field) const
{
    if (field == SectionField)
        return m_rows.at(row).section;
    if (field == KeyField)
        return m_rows.at(row).key;
    return value(row, languageOfField(field));
}

void TranslationTable::setCell(int row, int field, const Cell &value)
{
    if (field == SectionField)
        setSection(row, value.value_or(QString()));
    else if (field == KeyField)
        setKey(row, value.value_or(QString()));
    else
        setValue(row, languageOfField(field), value);
}

void TranslationTable::sort(const QCollator &collator)
{
    // One sort key per distinct name: sections repeat a lot, and comparing keys is cheap.
    QHash<QString, int> nameIds;
    std::vector<QCollatorSortKey> sortKeys;
    const auto idOf = [&](const QString &name) {
        const auto found = nameIds.constFind(name);
        if (found != nameIds.cend())
            return *found;
        sortKeys.push_back(collator.sortKey(name));
        return *nameIds.insert(name, int(sortKeys.size()) - 1);
    };
    std::vector<std::pair<int, int>> ids(m_rows.size());
    for (int row = 0; row < rowCount(); ++row)
        ids[row] = { idOf(m_rows[row].section), idOf(m_rows[row].key) };

    const auto compareNames = [&](int a, int b, const QString &textA, const QString &textB) {
        if (a == b)
            return 0;
        const int byCollation = sortKeys[a].compare(sortKeys[b]);
        return byCollation != 0 ? byCollation : textA.compare(textB);
    };
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const TableRow &rowA = m_rows[a];
        const TableRow &rowB = m_rows[b];
        const int bySection = compareNames(ids[a].first, ids[b].first, rowA.section, rowB.section);
        if (bySection != 0)
            return bySection < 0;
        return compareNames(ids[a].second, ids[b].second, rowA.key, rowB.key) < 0;
    });

    QList<TableRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int row : order)
        sorted.append(std::move(m_rows[row]));
    m_rows = std::move(sorted);
    m_indexValid = false;
}

void TranslationTable::requireKey(const TableRow &row)
{
    if (row.key.isEmpty())
        throw Error(QStringLiteral("Field '%1' must have a value").arg(QStringLiteral("key")));
}
