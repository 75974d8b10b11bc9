/*
 * Holds a table as a list of row names with one TextColumn per language beside it: cell i of a
 * column belongs to row i, so the methods that add, remove or reorder rows do the same to all the
 * columns. Lookups by section and key go through a hash that is rebuilt when m_indexValid is
 * false; renaming or moving rows clears that flag. Field names have a lazily built index of their
 * own, and fields may change only while the table is closed. Each language carries a version
 * number, replaced when its cells are set. Sorting first works out an order of row numbers, then
 * applies it to names and columns.
 */
#include "translation_table.h"

#include "verbatrix_error.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

// The last three lists have one entry per language, not per field, so they start with one entry
// for "lang" while m_fieldNames starts with three.
TranslationTable::TranslationTable()
    : m_fieldNames { QStringLiteral("section"), QStringLiteral("key"), QStringLiteral("lang") },
      m_languageFiles(1),
      m_columns(1),
      m_cellsVersions { newCellsVersion() }
{
}

quint64 TranslationTable::newCellsVersion()
{
    // Shared by all tables, so that a version is never given twice in the process.
    static std::atomic<quint64> last { 0 };
    // The increment comes first, so the first version given is 1 and 0 is never a table's first
    // version.
    return ++last;
}

void TranslationTable::cellsChanged(int language)
{
    m_cellsVersions[size_t(language)] = newCellsVersion();
}

// For changes that touch the rows themselves: a renamed, inserted or removed row concerns every
// language, even where no text of that language was edited.
void TranslationTable::allCellsChanged()
{
    for (int language = 0; language < languageCount(); ++language)
        cellsChanged(language);
}

void TranslationTable::open()
{
    clearRows();
    m_open = true;
}

void TranslationTable::close()
{
    clearRows();
    m_open = false;
}

// Field names and language files stay. The columns are replaced by default ones, so a column that
// kept UTF-8 becomes an empty UTF-16 one. An empty hash is the right index for no rows, hence
// valid at once. Row ids are not restarted, so rows of a reopened table get new ones.
void TranslationTable::clearRows()
{
    m_rows.clear();
    m_columns.assign(languageCount(), TextColumn());
    allCellsChanged();
    m_index.clear();
    m_indexValid = true;
}

namespace {

bool isAsciiName(QStringView name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// Must be called with rising field numbers: fieldIndex() relies on `others` being in ascending
// order to know when it can stop.
void TranslationTable::indexFieldName(int field) const
{
    const QString &name = m_fieldNames[field];
    if (isAsciiName(name))
        m_fieldNameIndex.ascii.insert(name.toLower(), field); // keeps the first of equal names
    else
        m_fieldNameIndex.others.append(field);
}

int TranslationTable::fieldIndex(const QString &name) const
{
    // A name with other characters may equal an ASCII field name by case folding, which the
    // lower-case hash would miss, so all the names are compared in field order.
    if (!isAsciiName(name)) {
        for (int field = 0; field < fieldCount(); ++field) {
            if (m_fieldNames[field].compare(name, Qt::CaseInsensitive) == 0)
                return field;
        }
        return -1;
    }
    if (!m_fieldNameIndex.valid) {
        m_fieldNameIndex = FieldNameIndex { {}, {}, true };
        for (int field = 0; field < fieldCount(); ++field)
            indexFieldName(field);
    }
    // An ASCII name equals an ASCII one in any case exactly when their lower-case forms are
    // equal; a name with other characters may still fold to it (the Kelvin sign to 'k').
    int found = m_fieldNameIndex.ascii.value(name.toLower(), -1);
    // The lowest matching field wins, as in the plain scan above. With an ASCII match at field 5
    // and others at 3 and 7, field 3 is compared and may win, while 7 ends the loop.
    for (const int field : m_fieldNameIndex.others) {
        if (found >= 0 && field > found)
            break;
        if (m_fieldNames[field].compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return found;
}

// Throws before the caller has changed anything. exceptField is the field being renamed, which may
// keep its own name in another case ("Lang" to "lang"); a new field passes -1, which matches no
// field.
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
    m_fieldNameIndex.valid = false;
}

void TranslationTable::addLanguageField(const QString &name)
{
    Q_ASSERT(!m_open);
    checkNewFieldName(name, -1);
    m_fieldNames.append(name);
    // The new field has the highest number, so adding it keeps a valid index in order. An index
    // not yet built is left to the next lookup.
    if (m_fieldNameIndex.valid)
        indexFieldName(fieldCount() - 1);
    m_languageFiles.append(LanguageFileState());
    // The column starts with an absent cell for each existing row, to be as long as the others.
    m_columns.emplace_back(rowCount());
    m_cellsVersions.push_back(newCellsVersion());
}

void TranslationTable::removeLastField()
{
    Q_ASSERT(!m_open && fieldCount() > FixedFieldCount);
    m_fieldNames.removeLast();
    // The hash may still map the dropped name to its field number, so the index is built anew at
    // the next lookup.
    m_fieldNameIndex.valid = false;
    m_languageFiles.removeLast();
    m_columns.pop_back();
    m_cellsVersions.pop_back();
}

// Also resets the form and the stamp, so setLanguageFileForm() and setLanguageFileStamp() have to
// come after this call.
void TranslationTable::setLanguageFile(int language, const QString &path, bool readable)
{
    m_languageFiles[language] = LanguageFileState { path, readable, std::nullopt, {} };
}

void TranslationTable::setLanguageFileForm(int language, const LanguageFileForm &form)
{
    m_languageFiles[language].form = form;
}

void TranslationTable::setLanguageFileStamp(int language, const QByteArray &stamp)
{
    m_languageFiles[language].stamp = stamp;
}

// Rows are stored as row + 1, which leaves 0, the value of a fresh hash entry, to mean "no such
// row". It writes to the index although const, so lookups on several threads need the index to be
// valid beforehand.
void TranslationTable::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(m_rows.size());
    // Backwards, so that the first of equal rows is the one found.
    for (int row = rowCount() - 1; row >= 0; --row)
        m_index.insert(SectionKey { m_rows[row].names.section, m_rows[row].names.key }, row + 1);
    m_indexValid = true;
}

int TranslationTable::find(const QString &section, const QString &key) const
{
    if (!m_indexValid)
        rebuildIndex();
    // A missing name yields 0 and so -1; row 0 is stored as 1 and comes back as 0.
    return m_index.value(SectionKey { section, key }, 0) - 1;
}

int TranslationTable::findOtherWithSameNames(int row) const
{
    const RowNames &names = m_rows.at(row).names;
    // Never -1, since the row itself bears these names. A different result is an earlier row,
    // found without a scan; only the first row of its names pays for the loop below.
    const int first = find(names.section, names.key);
    if (first != row)
        return first;
    // This row is the first of its names: only a later row can repeat them.
    for (int other = row + 1; other < rowCount(); ++other) {
        const RowNames &candidate = m_rows[other].names;
        if (candidate.key == names.key && candidate.section == names.section)
            return other;
    }
    return -1;
}

bool TranslationTable::hasRowsOfSameNames() const
{
    // Repeated names share one entry: five rows of which two have the same names give four
    // entries, and the sizes differ.
    if (!m_indexValid)
        rebuildIndex();
    // The index holds each name once.
    return m_index.size() != m_rows.size();
}

int TranslationTable::findOrAppendRow(const QString &section, const QString &key)
{
    if (!m_indexValid)
        rebuildIndex();
    // One hash lookup serves both cases: a new name gets an entry of 0, filled in below. The
    // reference stays good across appendNames() because that leaves the index alone; touching the
    // hash in between could move the entry.
    int &slot = m_index[SectionKey { section, key }];
    if (slot == 0)
        slot = appendNames(section, key) + 1;
    return slot - 1;
}

// Leaves the index to its callers, which must record the new row or mark the index invalid.
// Inserting at a column's size adds an absent cell at its end.
int TranslationTable::appendNames(const QString &section, const QString &key)
{
    m_rows.append(StoredRow { RowNames { section, key }, m_nextRowId++ });
    for (TextColumn &column : m_columns)
        column.insert(column.size());
    return rowCount() - 1;
}

TableRow TranslationTable::rowData(int row) const
{
    return TableRow { m_rows.at(row).names.section, m_rows.at(row).names.key, values(row) };
}

QList<Cell> TranslationTable::values(int row) const
{
    QList<Cell> cells;
    cells.reserve(languageCount());
    for (const TextColumn &column : m_columns)
        cells.append(column.cell(row));
    return cells;
}

TableRow TranslationTable::emptyRow() const
{
    TableRow row;
    // Exactly one cell per column: resize() would leave room to grow, about a third more.
    row.values = QList<Cell>(languageCount());
    return row;
}

int TranslationTable::appendRow(const QString &section, const QString &key)
{
    const int index = appendNames(section, key);
    // A repeated name is not entered, so that find() goes on returning the first row. An invalid
    // index is left alone, as the next lookup rebuilds it from all the rows.
    if (m_indexValid && !m_index.contains(SectionKey { section, key }))
        m_index.insert(SectionKey { section, key }, index + 1);
    return index;
}

void TranslationTable::appendRows(const QList<RowNames> &names)
{
    m_rows.reserve(m_rows.size() + names.size());
    for (const RowNames &rowNames : names)
        m_rows.append(StoredRow { rowNames, m_nextRowId++ });
    // Indexed when a lookup first needs it: a table that is only read (exported, printed) never
    // looks a name up, and its rows come from one call per file.
    if (!names.isEmpty())
        m_indexValid = false;
    // Each column grows once for the whole batch, with absent cells for the new rows.
    for (TextColumn &column : m_columns)
        column.resize(rowCount());
}

void TranslationTable::insertRow(int at, TableRow row)
{
    m_rows.insert(at, StoredRow { RowNames { std::move(row.section), std::move(row.key) },
                                  m_nextRowId++ });
    for (int language = 0; language < languageCount(); ++language) {
        m_columns[language].insert(at);
        // value() gives an absent cell where the row has fewer values than the table has
        // languages; values beyond the last language are ignored.
        m_columns[language].set(at, row.values.value(language));
    }
    // Every row from `at` on has moved down by one, so whatever was noted by row number is stale
    // in all languages, and so are the numbers in the index.
    allCellsChanged();
    m_indexValid = false;
}

void TranslationTable::removeRow(int row)
{
    m_rows.removeAt(row);
    for (TextColumn &column : m_columns)
        column.remove(row);
    allCellsChanged();
    m_indexValid = false;
}

void TranslationTable::setSection(int row, const QString &section)
{
    m_rows[row].names.section = section;
    allCellsChanged();
    m_indexValid = false;
}

void TranslationTable::setKey(int row, const QString &key)
{
    m_rows[row].names.key = key;
    allCellsChanged();
    m_indexValid = false;
}

void TranslationTable::setValue(int row, int language, const Cell &value)
{
    m_columns[language].set(row, value);
    // The index depends on names only, so it stays valid, and the other languages keep their
    // versions.
    cellsChanged(language);
}

void TranslationTable::setValue(int row, int language, const TextColumn &from, int fromRow)
{
    m_columns[language].setFrom(row, from, fromRow);
    cellsChanged(language);
}

// Gives no new versions, since only spare room goes and the texts stay the same.
void TranslationTable::squeeze()
{
    for (TextColumn &column : m_columns)
        column.squeeze();
}

void TranslationTable::setLanguageColumn(int language, TextColumn column)
{
    Q_ASSERT(column.size() <= rowCount());
    // A column shorter than the table is filled up with absent cells. This has to happen before
    // the move, so that the table never holds columns of unequal length.
    column.resize(rowCount());
    m_columns[language] = std::move(column);
    cellsChanged(language);
}

Cell TranslationTable::cell(int row, int field) const
{
    if (field == SectionField)
        return m_rows.at(row).names.section;
    if (field == KeyField)
        return m_rows.at(row).names.key;
    return value(row, languageOfField(field));
}

void TranslationTable::setCell(int row, int field, const Cell &value)
{
    // Names cannot be absent as language cells can: an absent value is stored as an empty section
    // or key.
    if (field == SectionField)
        setSection(row, value.value_or(QString()));
    else if (field == KeyField)
        setKey(row, value.value_or(QString()));
    else
        setValue(row, languageOfField(field), value);
}

void TranslationTable::sort(const QCollator &collator)
{
    // Without jobs, the whole order is worked out on the calling thread with this collator.
    reorderRows(sortedOrder(collator, nullptr));
}

// Builds a collator from the settings instead of copying, because copies of a QCollator share
// their data and each group needs its own. A setting that affects the order must be carried over
// here too, or the groups would sort differently from a sort without jobs.
QCollator alikeCollator(const QCollator &collator)
{
    QCollator alike(collator.locale());
    alike.setCaseSensitivity(collator.caseSensitivity());
    alike.setNumericMode(collator.numericMode());
    alike.setIgnorePunctuation(collator.ignorePunctuation());
    return alike;
}

namespace {

// Sorts order[begin, end), rows of one section, by key: by the collator, then by the exact
// text, so that only equal names are equal; stable otherwise.
template <typename KeyOf>
void sortByKey(const KeyOf &keyOf, std::vector<int> &order, int begin, int end,
               const QCollator &collator)
{
    const int count = end - begin;
    if (count < 2)
        return;
    // Each key is prepared once, so that the many comparisons of the sort compare ready-made sort
    // keys instead of collating the texts again.
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(count));
    for (int i = begin; i < end; ++i)
        sortKeys.push_back(collator.sortKey(keyOf(order[i])));
    // Positions within the range are sorted, not row numbers, because sortKeys is addressed by
    // position. With rows 7, 2, 9 holding keys c, a, b, `at` becomes 1, 2, 0 and the rows 2, 9, 7.
    std::vector<int> at(static_cast<size_t>(count));
    std::iota(at.begin(), at.end(), 0);
    std::stable_sort(at.begin(), at.end(), [&](int a, int b) {
        const int byCollation = sortKeys[a].compare(sortKeys[b]);
        return byCollation != 0 ? byCollation < 0
                                : keyOf(order[begin + a]) < keyOf(order[begin + b]);
    });
    // The comparison reads `order` while sorting, so the new sequence is gathered apart and copied
    // back only afterwards.
    std::vector<int> sorted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[size_t(i)] = order[begin + at[i]];
    std::copy(sorted.begin(), sorted.end(), order.begin() + begin);
}

} // namespace

// Changes nothing in the table: entry i of the result is the row that belongs at place i, the form
// reorderRows() takes. `jobs` must have finished all groups when it returns, since they work on
// local variables by reference.
std::vector<int> TranslationTable::sortedOrder(const QCollator &collator, const SortJobs &jobs) const
{
    // One sort key per distinct section: rows of one section mostly share its text, so the
    // last row's section is tried first.
    QHash<QString, int> sectionIdOf;
    std::vector<QString> sectionNames; // by id
    std::vector<QCollatorSortKey> sectionKeys; // by id
    std::vector<int> sectionIds(m_rows.size());
    for (int row = 0; row < rowCount(); ++row) {
        const QString &section = m_rows.at(row).names.section;
        const QString &previous = row > 0 ? m_rows.at(row - 1).names.section : section;
        // Compares where the characters lie, not the characters: cheap, and right whenever it says
        // equal. Equal texts kept in separate strings merely take the hash lookup below.
        if (row > 0 && section.constData() == previous.constData() && section.size() == previous.size()) {
            sectionIds[row] = sectionIds[row - 1];
            continue;
        }
        auto found = sectionIdOf.constFind(section);
        if (found == sectionIdOf.cend()) {
            found = sectionIdOf.insert(section, int(sectionNames.size()));
            sectionNames.push_back(section);
            sectionKeys.push_back(collator.sortKey(section));
        }
        sectionIds[row] = *found;
    }

    // Sections first: each section's rows are gathered in order, then sorted by key among
    // themselves. Sections are of a size that does not grow with the file, so sorting stays
    // close to linear in the rows.
    std::vector<int> sections(sectionNames.size());
    std::iota(sections.begin(), sections.end(), 0);
    // Names here are distinct and ties fall back to the exact text, so no two sections compare
    // equal and the sort need not be stable.
    std::sort(sections.begin(), sections.end(), [&](int a, int b) {
        const int byCollation = sectionKeys[a].compare(sectionKeys[b]);
        return byCollation != 0 ? byCollation < 0 : sectionNames[a] < sectionNames[b];
    });
    std::vector<int> rankOf(sections.size());
    for (int rank = 0; rank < int(sections.size()); ++rank)
        rankOf[sections[rank]] = rank;
    // Each count goes one place further on, so that the running sum turns counts into starts.
    // Sections of 3, 1 and 2 rows give 0, 3, 1, 2 and then 0, 3, 4, 6; the last entry is the
    // number of rows.
    std::vector<int> sectionStart(sections.size() + 1);
    for (const int id : sectionIds)
        ++sectionStart[rankOf[id] + 1];
    std::partial_sum(sectionStart.begin(), sectionStart.end(), sectionStart.begin());
    std::vector<int> order(m_rows.size());
    // The next free place of each section. Rows are handed out in table order, which the stable
    // sort by key then keeps for rows of equal names.
    std::vector<int> filled(sectionStart.begin(), sectionStart.end() - 1);
    for (int row = 0; row < rowCount(); ++row)
        order[filled[rankOf[sectionIds[row]]]++] = row;

    // Then the keys, the sections in groups of about equal rows, each group with a collator
    // of its own when the jobs run on other threads.
    constexpr int MostGroups = 8;
    // With jobs and no rows this is 0, but the loop that divides by it then has no section to
    // visit.
    const int groups = jobs ? std::min<int>(MostGroups, int(sections.size())) : 1;
    std::vector<int> groupStart { 0 };
    for (int rank = 0; rank < int(sections.size()); ++rank) {
        // A group closes once the rows so far reach its share of the total. For sections of 30,
        // 10, 40 and 20 rows and four groups, the ends 30, 80 and 100 close one, leaving three
        // groups of 30, 50 and 20 rows. A section is never split. The product is taken in 64 bits
        // because rows times groups may exceed an int.
        if (sectionStart[rank + 1] >= qint64(rowCount()) * int(groupStart.size()) / groups
            || rank + 1 == int(sections.size()))
            groupStart.push_back(rank + 1);
    }
    const auto keyOf = [this](int row) -> const QString & { return m_rows.at(row).names.key; };
    const auto sortGroup = [&](int group, const QCollator &groupCollator) {
        for (int rank = groupStart[group]; rank < groupStart[group + 1]; ++rank)
            sortByKey(keyOf, order, sectionStart[rank], sectionStart[rank + 1], groupCollator);
    };
    const int groupCount = int(groupStart.size()) - 1;
    if (!jobs) {
        for (int group = 0; group < groupCount; ++group)
            sortGroup(group, collator);
        return order;
    }
    std::vector<QCollator> collators;
    for (int group = 0; group < groupCount; ++group)
        collators.push_back(alikeCollator(collator));
    // Groups cover separate stretches of `order` and only read the rows, so they need no lock
    // between them.
    jobs(groupCount, [&](int group) { sortGroup(group, collators[size_t(group)]); });
    return order;
}

// The rows are moved out one by one, so `order` must name each row exactly once: a row named twice
// would arrive emptied the second time.
void TranslationTable::reorderRows(const std::vector<int> &order)
{
    Q_ASSERT(order.size() == size_t(m_rows.size()));
    QList<StoredRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int row : order)
        sorted.append(std::move(m_rows[row]));
    m_rows = std::move(sorted);
    TextColumn::ReorderBuffer buffer;
    for (TextColumn &column : m_columns)
        column.reorder(order, buffer);
    m_indexValid = false;
}

// Refuses only an empty key; one made of spaces passes.
void TranslationTable::requireKey(const QString &key)
{
    if (key.isEmpty())
        throw Error(QStringLiteral("Field '%1' must have a value").arg(QStringLiteral("key")));
}
