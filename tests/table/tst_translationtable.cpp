/*
 * Exercises TranslationTable through its public calls: rows named by section and key, a column of
 * optional cells for each language, lookup, sorting, row ids and column versions. The tests build
 * their own tables, adding language fields before open() and rows after it. value() and setValue()
 * count languages from 0, while cell() and setCell() count all fields, so language 0 is field 2.
 * Lookups are mixed with edits because find() and hasRowsOfSameNames() have to follow each change
 * of the rows.
 */
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// "section/key" per row, in row order.
QStringList rowNames(const TranslationTable &table)
{
    QStringList names;
    for (int row = 0; row < table.rowCount(); ++row)
        names << table.row(row).section + u'/' + table.row(row).key;
    return names;
}

// Runs the action and returns the message of the Error it throws, or an empty string if it throws
// nothing, so an empty `error` in the test data means success. Exceptions of other types are not
// caught here.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

} // namespace

class tst_TranslationTable : public QObject
{
    Q_OBJECT

private slots:
    void startsClosedWithThreeFields();
    void findMatchesWholeNamesCaseSensitively_data();
    void findMatchesWholeNamesCaseSensitively();
    void findFollowsEditsAndRemovals();
    void findsRowsAppendedAtOnce();
    void otherRowWithTheSameNamesIsFoundFromEitherRow_data();
    void otherRowWithTheSameNamesIsFoundFromEitherRow();
    void rowsOfSameNamesFollowEdits();
    void fieldNamesAreUniqueWithoutRegardToCase_data();
    void fieldNamesStayUniqueThroughChangesOfTheFields_data();
    void fieldNamesStayUniqueThroughChangesOfTheFields();
    void fieldNamesAreUniqueWithoutRegardToCase();
    void longNamesAndValuesAreKept();
    void sortPutsSectionsBeforeKeys();
    void sortUsesTheLocaleCollation();
    void sortAgreesWithComparingSectionThenKey_data();
    void sortAgreesWithComparingSectionThenKey();
    void closeAndOpenEmptyTheTable();
    void rowWithoutKeyIsRefused();
    void absentAndEmptyCellsDiffer();
    void rowIdsFollowTheirRows();
    void wholeColumnFillsTheFirstRows();
    void rowsHandedInAndOutKeepTheirCells();
    void cellsVersionsFollowTheirColumnsAndAreNeverShared();
};

// What Save relies on to leave a column's digest untaken: the version changes with the
// column's cells, and a version of one table never stands for another table's column.
void tst_TranslationTable::cellsVersionsFollowTheirColumnsAndAreNeverShared()
{
    // Each call goes through the same steps, so two tables from it have equal cells and still must
    // not share a version.
    const auto filled = [] {
        TranslationTable table;
        table.addLanguageField("second");
        table.open();
        table.setValue(table.appendRow("S", "b"), 0, QString("B"));
        table.setValue(table.appendRow("S", "a"), 1, QString("A2"));
        return table;
    };
    TranslationTable table = filled();
    const TranslationTable same = filled();
    QVERIFY(table.cellsVersion(0) != same.cellsVersion(0));
    QVERIFY(table.cellsVersion(0) != table.cellsVersion(1));
    // A copy has the same cells and keeps the version. It is left unchanged from here on, to show
    // that later edits of `table` do not reach it.
    const TranslationTable copy = table;
    QCOMPARE(copy.cellsVersion(0), table.cellsVersion(0));

    const quint64 first = table.cellsVersion(0);
    const quint64 second = table.cellsVersion(1);
    // None of these steps may change a version, though the sort swaps the two rows: each named row
    // still has the same texts, and the row added has none.
    table.sort(QCollator(QLocale(QLocale::English)));
    table.appendRow("S", "c");
    table.squeeze();
    QCOMPARE(table.cellsVersion(0), first);
    QCOMPARE(table.cellsVersion(1), second);
    // After the sort row 0 is "a", so this replaces "A2" by "A3" in language 1 and has to leave
    // the version of language 0 alone.
    table.setValue(0, 1, QString("A3"));
    QCOMPARE(table.cellsVersion(0), first);
    QVERIFY(table.cellsVersion(1) != second);
    QCOMPARE(copy.cellsVersion(1), second);
    // Row 0 has no text in language 0, yet its new key changes that column's version: the names of
    // the rows count as well as the cells.
    table.setKey(0, "z");
    QVERIFY(table.cellsVersion(0) != first);
    table.close();
    table.open();
    // The copy still has the version from before the edits, and the emptied column must not come
    // back with it.
    QVERIFY(table.cellsVersion(0) != copy.cellsVersion(0));
}

void tst_TranslationTable::startsClosedWithThreeFields()
{
    TranslationTable table;
    QVERIFY(!table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    // Section, key and one language are there from the start, which is why other tests rename
    // field 2 before they add further languages.
    QCOMPARE(table.fieldCount(), TranslationTable::FixedFieldCount);
    QCOMPARE(table.fieldName(0), "section");
    QCOMPARE(table.fieldName(1), "key");
    QCOMPARE(table.fieldName(2), "lang");
    QCOMPARE(table.languageCount(), 1);
}

void tst_TranslationTable::findMatchesWholeNamesCaseSensitively_data()
{
    // The rows searched are Menu/open, Menu/Open and Menu/open2, at 0, 1 and 2; a `row` of -1
    // means that nothing is found.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("same names") << "Menu" << "open" << 0;
    QTest::newRow("key in other case") << "Menu" << "Open" << 1;
    QTest::newRow("section in other case") << "menu" << "open" << -1;
    QTest::newRow("a prefix of a longer key") << "Menu" << "ope" << -1;
    QTest::newRow("a longer key than any") << "Menu" << "open22" << -1;
    QTest::newRow("key with its own prefix") << "Menu" << "open2" << 2;
}

void tst_TranslationTable::findMatchesWholeNamesCaseSensitively()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, row);
    TranslationTable table;
    table.open();
    table.appendRow("Menu", "open");
    table.appendRow("Menu", "Open");
    table.appendRow("Menu", "open2");
    QCOMPARE(table.find(section, key), row);
}

void tst_TranslationTable::otherRowWithTheSameNamesIsFoundFromEitherRow_data()
{
    QTest::addColumn<QStringList>("keys"); // of rows in section "Menu"
    // The row asked about; `other` is the row expected in return, or -1 if its names occur once.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("other");

    QTest::newRow("unique names have no other row") << QStringList { "Open", "File" } << 0 << -1;
    QTest::newRow("the later of two equal rows finds the first")
        << QStringList { "File", "Open", "File" } << 2 << 0;
    QTest::newRow("the first of two equal rows finds the later")
        << QStringList { "File", "Open", "File" } << 0 << 2;
    QTest::newRow("names differing in case are not the same")
        << QStringList { "File", "file" } << 1 << -1;
}

void tst_TranslationTable::otherRowWithTheSameNamesIsFoundFromEitherRow()
{
    QFETCH(QStringList, keys);
    QFETCH(int, row);
    QFETCH(int, other);
    TranslationTable table;
    table.open();
    for (const QString &key : keys)
        table.appendRow("Menu", key);
    QCOMPARE(table.findOtherWithSameNames(row), other);
    // Holds only while the cases keep any equal rows to the row asked about. Keys File, File, Open
    // with row 2 would give an `other` of -1 and still have rows of the same names.
    QCOMPARE(table.hasRowsOfSameNames(), other >= 0);
}

void tst_TranslationTable::rowsOfSameNamesFollowEdits()
{
    TranslationTable table;
    table.open();
    table.appendRows({ RowNames { "A", "a" }, RowNames { "A", "b" } });
    QVERIFY(!table.hasRowsOfSameNames());
    // Both rows are now A/a. Moving one to section B below parts them again, so a change of either
    // name has to be noticed.
    table.setKey(1, "a");
    QVERIFY(table.hasRowsOfSameNames());
    table.setSection(1, "B");
    QVERIFY(!table.hasRowsOfSameNames());
    // The rows are now B/a, A/a, B/a. Removing row 2 takes away the older B/a, and the one just
    // inserted is left without a twin.
    table.insertRow(0, TableRow { "B", "a", {} });
    QVERIFY(table.hasRowsOfSameNames());
    table.removeRow(2);
    QVERIFY(!table.hasRowsOfSameNames());
    table.appendRow("A", "a");
    QVERIFY(table.hasRowsOfSameNames());
    table.sort(QCollator(QLocale(QLocale::English)));
    QVERIFY(table.hasRowsOfSameNames());
    // Two pairs exist now, A/a twice and C/c twice. Removing one A/a leaves the C/c pair, so the
    // answer has to stay true until that pair is broken up too.
    table.appendRows({ RowNames { "C", "c" }, RowNames { "C", "c" } });
    table.removeRow(table.find("A", "a"));
    QVERIFY(table.hasRowsOfSameNames());
    table.removeRow(table.find("C", "c"));
    QVERIFY(!table.hasRowsOfSameNames());
}

void tst_TranslationTable::findFollowsEditsAndRemovals()
{
    TranslationTable table;
    table.open();
    table.appendRow("A", "a");
    table.appendRow("B", "b");
    table.appendRow("C", "c");
    table.setKey(1, "renamed");
    QCOMPARE(table.find("B", "b"), -1);
    QCOMPARE(table.find("B", "renamed"), 1);
    // Moves the rows behind it up by one: C/c goes from 2 to 1, and the lookup has to give the new
    // number.
    table.removeRow(0);
    QCOMPARE(table.find("C", "c"), 1);
    // C/c exists, so its row is returned and nothing is added; D/d does not, so it becomes row 2.
    // The row count of 3 confirms both.
    QCOMPARE(table.findOrAppendRow("C", "c"), 1);
    QCOMPARE(table.findOrAppendRow("D", "d"), 2);
    QCOMPARE(table.rowCount(), 3);
    // Pushes the older C/c from 1 to 2. With two rows of the same names, find() gives the lower
    // one, here the row added last.
    table.insertRow(0, TableRow { "C", "c", {} });
    QCOMPARE(table.find("C", "c"), 0);
}

// Rows appended a file at a time are found as rows appended one by one, the first of equal
// names first, rows appended after them too.
void tst_TranslationTable::findsRowsAppendedAtOnce()
{
    TranslationTable table;
    table.open();
    table.appendRow("A", "a");
    // These become rows 1 to 3. The second A/a lands at 2, and find() still has to give row 0.
    table.appendRows({ RowNames { "B", "b" }, RowNames { "A", "a" }, RowNames { "C", "c" } });
    QCOMPARE(table.find("A", "a"), 0);
    QCOMPARE(table.find("B", "b"), 1);
    QCOMPARE(table.find("C", "c"), 3);
    QVERIFY(table.hasRowsOfSameNames());
    table.appendRows({ RowNames { "D", "d" } });
    QCOMPARE(table.appendRow("E", "e"), 5);
    QCOMPARE(table.findOrAppendRow("D", "d"), 4);
    QCOMPARE(table.find("E", "e"), 5);
    // Section B and key c both occur, but in different rows, so together they name none.
    QCOMPARE(table.find("B", "c"), -1);
    QCOMPARE(table.rowCount(), 6);
}

void tst_TranslationTable::fieldNamesAreUniqueWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("a new name") << ".\\German.lng" << "";
    QTest::newRow("the reference in other case") << ".\\english.LNG" << "Duplicate field name '.\\english.LNG'";
    QTest::newRow("section") << "section" << "Duplicate field name 'section'";
    QTest::newRow("KEY in capitals") << "KEY" << "Duplicate field name 'KEY'";
    QTest::newRow("empty") << "" << "Field name missing";
}

void tst_TranslationTable::fieldNamesAreUniqueWithoutRegardToCase()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    TranslationTable table;
    table.renameField(2, ".\\English.lng");
    QCOMPARE(errorOf([&] { table.addLanguageField(name); }), error);
    // The table starts with three fields; a refused name has to leave it at three, with no field
    // half added.
    QCOMPARE(table.fieldCount(), error.isEmpty() ? 4 : 3);
    // A field may take its own name in another case: it must not be counted as a duplicate of
    // itself.
    table.renameField(2, ".\\ENGLISH.lng");
    QCOMPARE(table.fieldName(2), ".\\ENGLISH.lng");
}

void tst_TranslationTable::fieldNamesStayUniqueThroughChangesOfTheFields_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("renamedLast"); // the last field's new name, or none
    QTest::addColumn<bool>("lastRemoved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QString kelvin = QString(QChar(0x212A)) + ".lng"; // the Kelvin sign folds to k
    QTest::newRow("a name in other case after many fields")
            << QStringList { "a.lng", "b.lng", "c.lng", "German.lng" } << "" << false
            << "GERMAN.lng" << "Duplicate field name 'GERMAN.lng'";
    // K and the Kelvin sign both fold to k, so the names are the same without regard to case. This
    // case and the next try the pair both ways round, as the name held and the name offered.
    QTest::newRow("an ASCII name meets a Kelvin sign earlier in the list")
            << QStringList { kelvin } << "" << false << "K.LNG" << "Duplicate field name 'K.LNG'";
    QTest::newRow("a Kelvin sign meets an ASCII name earlier in the list")
            << QStringList { "k.lng" } << "" << false << kelvin
            << QString("Duplicate field name '%1'").arg(kelvin);
    QTest::newRow("a renamed field frees its old name")
            << QStringList { "German.lng" } << "French.lng" << false << "german.LNG" << "";
    QTest::newRow("a renamed field holds its new name")
            << QStringList { "German.lng" } << "French.lng" << false << "FRENCH.lng"
            << "Duplicate field name 'FRENCH.lng'";
    QTest::newRow("a removed field frees its name")
            << QStringList { "German.lng" } << "" << true << "German.lng" << "";
}

// Each change comes after a lookup, so what an earlier lookup learnt must follow it.
void tst_TranslationTable::fieldNamesStayUniqueThroughChangesOfTheFields()
{
    QFETCH(QStringList, added);
    QFETCH(QString, renamedLast);
    QFETCH(bool, lastRemoved);
    QFETCH(QString, name);
    QFETCH(QString, error);
    TranslationTable table;
    table.renameField(2, ".\\English.lng");
    for (const QString &field : added)
        table.addLanguageField(field);
    // Looks a name up before the fields change. With a.lng, b.lng, c.lng and German.lng added
    // there are seven fields, and "GERMAN.LNG" has to be found at index 6.
    QCOMPARE(table.fieldIndex(added.back().toUpper()), table.fieldCount() - 1);
    if (!renamedLast.isEmpty())
        table.renameField(table.fieldCount() - 1, renamedLast);
    if (lastRemoved)
        table.removeLastField();
    // Counted after the rename or removal, so that the check below sees just the effect of the
    // last addLanguageField.
    const int fields = table.fieldCount();
    QCOMPARE(errorOf([&] { table.addLanguageField(name); }), error);
    QCOMPARE(table.fieldCount(), error.isEmpty() ? fields + 1 : fields);
}

void tst_TranslationTable::longNamesAndValuesAreKept()
{
    TranslationTable table;
    table.open();
    // None of these texts may be cut short, and find() has to match the names at their full length
    // as well.
    const QString section(25, u's');
    const QString key(60, u'k');
    const QString value(3000, u'v');
    const int row = table.appendRow(section, key);
    table.setValue(row, 0, value);
    QCOMPARE(table.row(row).section, section);
    QCOMPARE(table.row(row).key, key);
    QCOMPARE(table.value(row, 0), Cell(value));
    QCOMPARE(table.find(section, key), row);
}

void tst_TranslationTable::sortPutsSectionsBeforeKeys()
{
    TranslationTable table;
    table.open();
    table.appendRow("B", "a");
    table.appendRow("A", "z");
    table.appendRow("B", "A");
    table.appendRow("A", "b");
    table.appendRow("A", "z");
    // Marks the later of the two A/z rows, which their names cannot tell apart. An absent cell at
    // row 1 and "second z" at row 2 then show that equal rows keep their order.
    table.setValue(4, 0, "second z");
    table.sort(QCollator(QLocale(QLocale::English)));
    QCOMPARE(rowNames(table), (QStringList { "A/b", "A/z", "A/z", "B/a", "B/A" }));
    QCOMPARE(table.value(1, 0), Cell());
    QCOMPARE(table.value(2, 0), Cell("second z"));
    // B/A was row 2 before the sort, so this shows that the lookup was brought up to date with the
    // new order.
    QCOMPARE(table.find("B", "A"), 4);
}

void tst_TranslationTable::sortUsesTheLocaleCollation()
{
    TranslationTable table;
    table.open();
    // By code points Z would come before a, and ä after z. The German order expected below has
    // neither, so it can come only from the collator.
    for (const char *key : { "z", "ä", "a", "Z", "b" })
        table.appendRow("S", QString::fromUtf8(key));
    table.sort(QCollator(QLocale(QLocale::German)));
    QCOMPARE(rowNames(table), (QStringList { "S/a", "S/ä", "S/b", "S/z", "S/Z" }));
    // Swedish takes ä as a letter of its own after z. The same table is sorted again, starting
    // from the order the German collation left.
    table.sort(QCollator(QLocale(QLocale::Swedish)));
    QCOMPARE(rowNames(table), (QStringList { "S/a", "S/b", "S/z", "S/Z", "S/ä" }));
}

// Ways to run the sort: AtOnce calls sort(), while the other two have sortedOrder() find the order
// with a runner for its jobs and then pass it to reorderRows(). The test data holds the value as
// an int, which the test casts back.
enum class SortSteps { AtOnce, JobsOnThreads, JobsLastToFirst };

void tst_TranslationTable::sortAgreesWithComparingSectionThenKey_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("moreSections");
    QTest::newRow("sorted at once") << int(SortSteps::AtOnce) << 0;
    QTest::newRow("the order found by jobs on threads of their own, a section for each job")
            << int(SortSteps::JobsOnThreads) << 0;
    QTest::newRow("the order found by jobs on threads of their own, groups of sections")
            << int(SortSteps::JobsOnThreads) << 40;
    QTest::newRow("the order found by jobs run one after the other, the last first")
            << int(SortSteps::JobsLastToFirst) << 40;
}

// Many rows from a few names, among them names the collation cannot tell apart (é precomposed
// and decomposed) and rows given twice: the order is the one of a plain stable sort by
// section, then key, each by the collation and then by the exact text, however its steps run.
void tst_TranslationTable::sortAgreesWithComparingSectionThenKey()
{
    QFETCH(int, steps);
    QFETCH(int, moreSections);
    QStringList sections { "B", "a", "A", QStringLiteral("\u00E9"), QStringLiteral("e\u0301"), "Z", "" };
    // Takes the sections from 7 to 47. With seven keys that makes at most 329 different names for
    // 600 rows, so rows with equal names are certain to occur.
    for (int i = 0; i < moreSections; ++i)
        sections << QStringLiteral("S%1").arg(i);
    const QStringList keys { "k1", "K1", "k10", "k2", QStringLiteral("\u00E9"), QStringLiteral("e\u0301"), "a b" };
    const QCollator collator { QLocale(QLocale::French) };
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(3);
    TranslationTable table;
    table.open();
    struct Row
    {
        QString section, key, value;
    };
    std::vector<Row> expected;
    for (int i = 0; i < 600; ++i) {
        // The value is the number of the row in the order of adding. It alone tells rows of equal
        // names apart, which the check of their order at the end needs.
        const Row row { sections[random.bounded(int(sections.size()))],
                        keys[random.bounded(int(keys.size()))], QString::number(i) };
        table.setValue(table.appendRow(row.section, row.key), 0, row.value);
        expected.push_back(row);
    }
    // The exact text decides when the collation gives 0, so only identical strings compare equal.
    // The decomposed é begins with e (U+0065) and so comes before the precomposed one (U+00E9).
    const auto compare = [&](const QString &a, const QString &b) {
        const int byCollation = collator.compare(a, b);
        return byCollation != 0 ? byCollation : a.compare(b);
    };
    // Has to be a stable sort: rows equal in section and key must stay in the order they were
    // added, as the table is expected to keep them.
    std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
        const int bySection = compare(a.section, b.section);
        return bySection != 0 ? bySection < 0 : compare(a.key, b.key) < 0;
    });
    // Starts a thread for each job and joins them all before it returns, so no job is still
    // running when the runner is done. Each thread gets its own copy of `job`.
    const auto onThreads = [](int count, const std::function<void(int)> &job) {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back(job, i);
        for (std::thread &thread : threads)
            thread.join();
    };
    // Runs the jobs in reverse, so a job that relied on the result of one with a lower number
    // would show up as a wrong order.
    const auto lastToFirst = [](int count, const std::function<void(int)> &job) {
        for (int i = count - 1; i >= 0; --i)
            job(i);
    };
    switch (SortSteps(steps)) {
    case SortSteps::AtOnce:
        table.sort(collator);
        break;
    case SortSteps::JobsOnThreads:
        // Finding the order and moving the rows are separate steps: the jobs run within
        // sortedOrder(), and the rows are moved only once it has returned.
        table.reorderRows(table.sortedOrder(collator, onThreads));
        break;
    case SortSteps::JobsLastToFirst:
        table.reorderRows(table.sortedOrder(collator, lastToFirst));
        break;
    }
    QCOMPARE(table.rowCount(), int(expected.size()));
    // Names alone would not show two equal rows that had changed places, so the value is compared
    // too.
    for (int row = 0; row < table.rowCount(); ++row) {
        QCOMPARE(table.row(row).section, expected[row].section);
        QCOMPARE(table.row(row).key, expected[row].key);
        QCOMPARE(table.value(row, 0), Cell(expected[row].value));
    }
}

void tst_TranslationTable::closeAndOpenEmptyTheTable()
{
    TranslationTable table;
    table.open();
    table.appendRow("B", "b");
    table.appendRow("A", "a");
    table.close();
    QVERIFY(!table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    table.open();
    QCOMPARE(table.rowCount(), 0);
    // The lookup has to be emptied along with the rows; an entry left from before close() would
    // give a row that no longer exists.
    QCOMPARE(table.find("B", "b"), -1);
    table.appendRow("B", "b");
    table.appendRow("A", "a");
    QCOMPARE(rowNames(table), (QStringList { "B/b", "A/a" }));
}

void tst_TranslationTable::rowWithoutKeyIsRefused()
{
    TranslationTable table;
    table.open();
    // The key of emptyRow() counts as missing. requireKey() is static and takes just the key, so
    // it can be called before a row is added to any table.
    QCOMPARE(errorOf([&] { TranslationTable::requireKey(table.emptyRow().key); }),
             "Field 'key' must have a value");
    QCOMPARE(errorOf([&] { TranslationTable::requireKey(QStringLiteral("k")); }), "");
}

void tst_TranslationTable::absentAndEmptyCellsDiffer()
{
    TranslationTable table;
    table.addLanguageField("second");
    table.open();
    const int row = table.appendRow("S", "k");
    QCOMPARE(table.cell(row, 2), Cell());
    // An empty string is a value of its own: the cell is now present without characters, which
    // must not compare equal to an absent one. Field 3, the next language, stays absent.
    table.setCell(row, 2, QString(""));
    QCOMPARE(table.cell(row, 2), Cell(QString("")));
    QVERIFY(table.cell(row, 2) != Cell());
    QCOMPARE(table.cell(row, 3), Cell());
    QCOMPARE(table.cell(row, TranslationTable::KeyField), Cell("k"));
}

void tst_TranslationTable::rowIdsFollowTheirRows()
{
    TranslationTable table;
    table.open();
    // An id belongs to the row, not to its place. The sort and the insertion below move "a" from 1
    // to 0 and back to 1, and its id goes with it.
    const quint64 b = table.rowId(table.appendRow("S", "b"));
    const quint64 a = table.rowId(table.appendRow("S", "a"));
    QVERIFY(a != b);
    table.sort(QCollator(QLocale(QLocale::English)));
    QCOMPARE(table.rowId(0), a);
    QCOMPARE(table.rowId(1), b);
    table.insertRow(0, TableRow { "S", "c", {} });
    QCOMPARE(table.rowId(1), a);
    const quint64 c = table.rowId(0);
    table.removeRow(0);
    QCOMPARE(table.rowId(0), a);
    // Comes after the removal of "c", to show that a new row does not get the id of a removed one.
    const quint64 d = table.rowId(table.appendRow("S", "d"));
    QVERIFY(d != a && d != b && d != c);
}

void tst_TranslationTable::wholeColumnFillsTheFirstRows()
{
    TranslationTable table;
    table.addLanguageField("second");
    table.open();
    for (const char *key : { "a", "b", "c" })
        table.setValue(table.appendRow("S", key), 0, QString(key).toUpper());
    // Has two cells for a table of three rows. The third row must read as absent, while the empty
    // text set for the second must stay a present cell.
    TextColumn column(2);
    column.set(0, Cell("A2"));
    column.set(1, Cell(""));
    table.setLanguageColumn(1, std::move(column));
    QCOMPARE(table.values(0), QList<Cell>({ "A", "A2" }));
    QCOMPARE(table.values(1), QList<Cell>({ "B", "" }));
    QCOMPARE(table.values(2), QList<Cell>({ "C", std::nullopt }));
    // Row 3 lies beyond the two cells handed in, so the column has to accept a text past its first
    // length.
    table.setValue(table.appendRow("S", "d"), 1, QString("D2"));
    QCOMPARE(table.values(3), QList<Cell>({ std::nullopt, "D2" }));
}

void tst_TranslationTable::rowsHandedInAndOutKeepTheirCells()
{
    TranslationTable table;
    table.addLanguageField("second");
    table.addLanguageField("third");
    table.open();
    table.appendRow("S", "first");
    table.insertRow(0, TableRow { "S", "k", { "one", std::nullopt, "" } });
    // Gives one value for three languages; the other two cells have to read as absent. "first",
    // appended before, is now pushed down to row 2.
    table.insertRow(1, TableRow { "T", "short", { "x" } });
    // Kept to be compared after the removal below, which must take out the cells of row 1 alone
    // and move "first" up to its place.
    const TableRow row = table.rowData(0);
    QCOMPARE(row.section, "S");
    QCOMPARE(row.key, "k");
    QCOMPARE(row.values, QList<Cell>({ "one", std::nullopt, "" }));
    QCOMPARE(table.values(1), QList<Cell>({ "x", std::nullopt, std::nullopt }));
    QCOMPARE(table.values(2), QList<Cell>({ std::nullopt, std::nullopt, std::nullopt }));
    table.removeRow(1);
    QCOMPARE(table.values(0), row.values);
    QCOMPARE(table.row(1).key, "first");
}

QTEST_GUILESS_MAIN(tst_TranslationTable)
#include "tst_translationtable.moc"
