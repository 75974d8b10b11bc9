/*
 * Checks how loadLanguageFiles merges a list of files into one TranslationTable, and that the
 * different ways of reading agree. Many tests write small files through LangFixture, load them and
 * compare the table, as describeRows text, and the warnings. Where purpose, text storage or thread
 * count varies, the table of one Load is the measure for the others, so no rows need spelling out.
 * Two data functions, for merging and for the big reference, each feed a second test too.
 */
#include "lang_fixture.h"

#include <file_store.h>
#include <table_json.h>
#include <verbatrix_error.h>

#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

// Lets Encoding be the type of a data column, for addColumn and QFETCH.
Q_DECLARE_METATYPE(Encoding)

class tst_Load : public QObject
{
    Q_OBJECT

private slots:
    void mergesFilesIntoRows_data();
    void mergesFilesIntoRows();
    void loadForReadingGivesTheSameTableWithoutDigests_data();
    void loadForReadingGivesTheSameTableWithoutDigests();
    void loadAsUtf8KeepsTheBytesAndGivesTheSameTable_data();
    void loadAsUtf8KeepsTheBytesAndGivesTheSameTable();
    void bigReferenceReadInPiecesGivesTheSameTable_data();
    void bigReferenceReadInPiecesGivesTheSameTable();
    void bigReferenceReadInPiecesKeepsWhereEachKeyStands_data();
    void bigReferenceReadInPiecesKeepsWhereEachKeyStands();
    void namesColumnsAfterTheList();
    void loadingAgainDiscardsEdits();
    void emptyListKeepsTheTemplateName();
    void duplicateItemsFailAndLeaveTheTableClosed_data();
    void duplicateItemsFailAndLeaveTheTableClosed();
    void warnsOncePerFileAboutInvalidUtf8();
    void warnsAboutRepeatedKeysAndUnreadableFiles();
    void keyGivenThreeTimesIsWarnedOfOnce_data();
    void keyGivenThreeTimesIsWarnedOfOnce();
    void warnsInListOrderAndFileOrder();
    void warnsAboutLinesItDoesNotTake();
    void filesLeftAsTheyAreAddNothing_data();
    void filesLeftAsTheyAreAddNothing();
    void readsManyFilesInADoubleByteCodePage();
    void backslashItemsResolveAgainstTheBaseFolder_data();
    void backslashItemsResolveAgainstTheBaseFolder();
    void keepsWhereEachKeyStands_data();
    void keepsWhereEachKeyStands();
};

namespace {

// lang0.lng, lang1.lng, ... with these bytes; a null content leaves the file out.
QStringList writeFiles(const LangFixture &fixture, const QList<QByteArray> &contents)
{
    QStringList names;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        names << QStringLiteral("lang%1.lng").arg(i);
        // Null and empty differ: a null array creates no file though its name stays in the list,
        // while an empty one that is not null creates a file of no bytes.
        if (!contents[i].isNull())
            fixture.write(names.back(), contents[i]);
    }
    return names;
}

// The same with these contents as UTF-16.
QStringList writeFiles(const LangFixture &fixture, const QStringList &contents)
{
    QList<QByteArray> bytes;
    for (const QString &content : contents)
        bytes << (content.isNull() ? QByteArray() : LangFixture::utf16(content));
    return writeFiles(fixture, bytes);
}

// Sections of keys with texts of one to three bytes a character, each line ending in lineBreak,
// until the bytes reach size; every third section continues the one two before it.
QByteArray bigReference(qsizetype size, const QByteArray &lineBreak)
{
    // Taken by turns through key % 5, so Key41 gets the second text and each fifth key an empty
    // one.
    static const char *const values[] = { "Open", "caf\xC3\xA9 cr\xC3\xA8me", "\xE6\x97\xA5\xE6\x9C\xAC", "\"quoted\"", "" };
    QByteArray bytes;
    for (int key = 0; bytes.size() < size; ++key) {
        if (key % 40 == 0) {
            const int section = key / 40;
            // Section 2 is written as Section0 again, 5 as Section3 and so on. Section0 therefore
            // holds keys 0 to 39 and 80 to 119, which lets a Load in pieces meet a section it has
            // seen before.
            bytes += "[Section" + QByteArray::number(section % 3 == 2 ? section - 2 : section) + "]" + lineBreak;
        }
        bytes += "Key" + QByteArray::number(key) + " = " + values[key % 5] + lineBreak;
        if (key % 97 == 0)
            bytes += "; a comment" + lineBreak + lineBreak;
    }
    return bytes;
}

} // namespace

// The contents are one string per file in list order, the first being the reference; a null string
// stands for a file that does not exist. The expected rows are in describeRows form, with one cell
// per file.
void tst_Load::mergesFilesIntoRows_data()
{
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("key missing in the second file leaves its cell absent")
            << QStringList { "[Menu]\r\nOpen=Open\r\nExit=Exit", "[Menu]\r\nOpen=Открыть" }
            << QStringList { "Menu/Open: \"Open\" | \"Открыть\"", "Menu/Exit: \"Exit\" | -" };
    // The new key joins its own section's rows, after those of the first file, and the sections
    // keep the order B, A of the first file.
    QTest::newRow("key only in the second file becomes a row after the first file's rows")
            << QStringList { "[B]\r\nb=1\r\n[A]\r\na=1", "[A]\r\nnew=2\r\na=2" }
            << QStringList { "B/b: \"1\" | -", "A/a: \"1\" | \"2\"", "A/new: - | \"2\"" };
    QTest::newRow("keys that differ in case are two rows")
            << QStringList { "[Menu]\r\nOpen=Open", "[Menu]\r\nopen=open" }
            << QStringList { "Menu/Open: \"Open\" | -", "Menu/open: - | \"open\"" };
    QTest::newRow("an empty value is an empty text, not absent")
            << QStringList { "[S]\r\nk=", "[S]\r\nk=x" } << QStringList { "S/k: \"\" | \"x\"" };
    QTest::newRow("a key given twice keeps its first value")
            << QStringList { "[S]\r\nk=first\r\nk=second" } << QStringList { "S/k: \"first\"" };
    // c is the last key in the file but comes before b in the table, because rows stay together by
    // section.
    QTest::newRow("a section that occurs again continues the first")
            << QStringList { "[A]\r\na=1\r\n[B]\r\nb=2\r\n[A]\r\nc=3" }
            << QStringList { "A/a: \"1\"", "A/c: \"3\"", "B/b: \"2\"" };
    QTest::newRow("keys in another order than the first file's find their rows")
            << QStringList { "[A]\r\na=1\r\nb=1\r\nc=1\r\n[B]\r\nd=1",
                             "[B]\r\nd=2\r\n[A]\r\nc=2\r\na=2\r\nb=2" }
            << QStringList { "A/a: \"1\" | \"2\"", "A/b: \"1\" | \"2\"", "A/c: \"1\" | \"2\"",
                             "B/d: \"1\" | \"2\"" };
    QTest::newRow("a key of the next row under another section is a row of its own")
            << QStringList { "[A]\r\na=1\r\n[B]\r\nb=1", "[A]\r\na=2\r\n[C]\r\nb=2" }
            << QStringList { "A/a: \"1\" | \"2\"", "B/b: \"1\" | -", "C/b: - | \"2\"" };
    QTest::newRow("a key given twice in a row keeps its first value in a later file")
            << QStringList { "[S]\r\nk=1\r\nl=1", "[S]\r\nk=first\r\nk=second\r\nl=2" }
            << QStringList { "S/k: \"1\" | \"first\"", "S/l: \"1\" | \"2\"" };
    QTest::newRow("keys only in later files become rows in list order")
            << QStringList { "[S]\r\na=1", "[S]\r\nb=2\r\nc=2", "[S]\r\nc=3\r\nd=3" }
            << QStringList { "S/a: \"1\" | - | -", "S/b: - | \"2\" | -", "S/c: - | \"2\" | \"3\"",
                             "S/d: - | - | \"3\"" };
    // The third file has to find b and c among rows the second file added, not among the
    // reference's. c under T is a different key although the name is known.
    QTest::newRow("names later files add again, in another order or section, find their rows")
            << QStringList { "[S]\r\na=1", "[S]\r\nb=2\r\nc=2", "[T]\r\nc=3\r\n[S]\r\nc=3\r\nb=3" }
            << QStringList { "S/a: \"1\" | - | -", "S/b: - | \"2\" | \"3\"", "S/c: - | \"2\" | \"3\"",
                             "T/c: - | - | \"3\"" };
    QTest::newRow("a key only in a later file, given twice, keeps its first value")
            << QStringList { "[S]\r\na=1", "[S]\r\nb=first\r\nb=second" }
            << QStringList { "S/a: \"1\" | -", "S/b: - | \"first\"" };
    QTest::newRow("a section that occurs again in a later file continues its first keys")
            << QStringList { "[A]\r\na=1", "[A]\r\nx=2\r\n[B]\r\ny=2\r\n[A]\r\nz=2\r\na=2" }
            << QStringList { "A/a: \"1\" | \"2\"", "A/x: - | \"2\"", "A/z: - | \"2\"", "B/y: - | \"2\"" };
    QTest::newRow("a first file that does not exist leaves every row to the others")
            << QStringList { QString(), "[S]\r\na=2\r\nb=2", "[S]\r\nb=3" }
            << QStringList { "S/a: - | \"2\" | -", "S/b: - | \"2\" | \"3\"" };
    QTest::newRow("a file that does not exist gives an absent column")
            << QStringList { "[S]\r\nk=v", QString() } << QStringList { "S/k: \"v\" | -" };
}

// Checks the rows as text and then the way back: looking up each row's section and key must give
// that row's own number, which fails if rows were moved after the lookup was built.
void tst_Load::mergesFilesIntoRows()
{
    QFETCH(QStringList, contents);
    QFETCH(QStringList, rows);
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, contents);
    TranslationTable table;
    fixture.load(table, names);
    QVERIFY(table.isOpen());
    QCOMPARE(describeRows(table), rows);
    // Every row is found by its names, the first file's and those the others added.
    for (int row = 0; row < table.rowCount(); ++row)
        QCOMPARE(table.find(table.row(row).section, table.row(row).key), row);
}

void tst_Load::loadForReadingGivesTheSameTableWithoutDigests_data()
{
    // Runs on the merge cases, files that do not exist included.
    mergesFilesIntoRows_data();
}

// A table only read takes no digests; its rows, cells and warnings are those of a full Load.
void tst_Load::loadForReadingGivesTheSameTableWithoutDigests()
{
    QFETCH(QStringList, contents);
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, contents);
    TranslationTable saving;
    const QStringList savingWarnings = fixture.load(saving, names);
    TranslationTable reading;
    // Same files, encoding and code page as the Load above; the purpose alone differs, so any
    // difference in rows or warnings comes from it.
    const QStringList readingWarnings = loadLanguageFiles(
            reading, fixture.files(names), Encoding::Unicode, fixture.codePage(), LoadPurpose::ReadingOnly);
    QCOMPARE(describeRows(reading), describeRows(saving));
    QCOMPARE(readingWarnings, savingWarnings);
    for (int language = 0; language < names.size(); ++language) {
        QCOMPARE(reading.languageFile(language), saving.languageFile(language));
        // The full Load is expected to have a stamp and cell forms for each file, even one that
        // does not exist; the reading one has neither. Repeated key lines are counted in both,
        // since the warnings need them.
        QVERIFY(saving.languageFileStamp(language).has_value());
        QVERIFY(!saving.languageFileForm(language).cells.isEmpty());
        QCOMPARE(reading.languageFileStamp(language), std::nullopt);
        QVERIFY(reading.languageFileForm(language).cells.isEmpty());
        QCOMPARE(reading.languageFileForm(language).duplicateKeyLines,
                 saving.languageFileForm(language).duplicateKeyLines);
    }
}

void tst_Load::loadAsUtf8KeepsTheBytesAndGivesTheSameTable_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<Encoding>("encoding");
    // Per file: whether its column keeps UTF-8 (a text that UTF-8 cannot hold, a lone
    // surrogate, turns it to UTF-16).
    QTest::addColumn<QList<bool>>("keptAsUtf8");
    // The c of the French word is written as \x63 because c is a hexadecimal digit: directly after
    // \xA9 it would be taken as part of that escape. The text is long and mixes accents with a
    // backslash, quotes and a tab.
    const QByteArray longLatin = "Ce texte est assez long pour plusieurs blocs: \xC3\xA9t\xC3\xA9, \xC3\xA0 "
                                 "l'\xC3\xA9\x63ole \\ avec \"guillemets\"\tet tabulation";
    // The two f are written as \x66 so that they do not extend the escape before them. In g, the
    // three bytes of a byte-order mark stand inside a value, where they are a character of the
    // text and not a mark.
    QTest::newRow("texts of one to four bytes a character, short and long, with escapes")
            << QList<QByteArray> { "[S]\r\na=Open\r\nb=\xC3\x96\x66\x66nen\r\nc=\xE6\x89\x93\xE5\xBC\x80\r\n"
                                   "d=\xF0\x9F\x98\x80 smile\r\ne=" + longLatin + "\r\nf=\r\ng=\xEF\xBB\xBFnot a mark\r\n",
                                   "[S]\r\nb=\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C\r\na=\"x\\\"y\"\r\n" }
            << Encoding::Utf8 << QList<bool> { true, true };
    QTest::newRow("keys only in later files, keys given twice and sections given again")
            << QList<QByteArray> { "[S]\r\na=\xC3\xA4\r\n[T]\r\nb=1\r\n[S]\r\nc=\xC3\xB6\r\n",
                                   "[S]\r\nnew=\xC3\xBC\xC3\xBC\r\na=first\r\na=second\r\n[U]\r\nz=\xE2\x82\xAC\r\n",
                                   "[U]\r\nz=\xE2\x82\xAC\xE2\x82\xAC\r\n[S]\r\nnew=" + longLatin + "\r\n" }
            << Encoding::Utf8 << QList<bool> { true, true, true };
    // Surrogates written as three bytes each (a pair, and one alone), bytes that are no UTF-8,
    // an overlong form and a truncated sequence: their texts as a plain Load reads them.
    QTest::newRow("values that are not well-formed UTF-8")
            << QList<QByteArray> { "[S]\r\npair=\xED\xA0\xBD\xED\xB8\x80!\r\nlone=a\xED\xA0\x80z\r\n"
                                   "bad=\xC3\x28 caf\xE9\r\nover=\xC0\xAF\r\ncut=abc\xE2\x82\r\nok=\xC3\xA9\r\n",
                                   "[S]\r\nok=" + longLatin + "\xF4\x90\x80\x80\r\npair=\xF0\x9F\x98\x80\r\n" }
            << Encoding::Utf8 << QList<bool> { false, true };
    // The second file is UTF-16 and holds a lone surrogate, so its column is expected as UTF-16.
    // The file that does not exist has no text that would need UTF-16, and its column is expected
    // as UTF-8.
    QTest::newRow("a UTF-8 byte-order mark, a UTF-16 file and a file that does not exist")
            << QList<QByteArray> { "\xEF\xBB\xBF[S]\r\na=\xC3\xA9t\xC3\xA9\r\n",
                                   LangFixture::utf16(QStringLiteral("[S]\r\na=\u00E9t\u00E9 \U0001F600\r\nb=") + QChar(char16_t(0xD800))
                                                      + QStringLiteral("x\r\n")),
                                   QByteArray() }
            << Encoding::Utf8 << QList<bool> { true, false, true };
    // The second file is read as UTF-8 because of its mark, yet its column is expected as UTF-16
    // too: here the chosen encoding decides the storage.
    QTest::newRow("the choice ANSI keeps texts as UTF-16, a UTF-8 byte-order mark aside")
            << QList<QByteArray> { "[S]\r\na=caf\xE9\r\n", "\xEF\xBB\xBF[S]\r\na=\xC3\xA9t\xC3\xA9\r\n" }
            << Encoding::Ansi << QList<bool> { false, false };
}

// Load for a writer of UTF-8 keeps a UTF-8 file's texts as UTF-8 in their columns; rows, cells
// (read through the columns' views), warnings, each file's form and the JSON written are
// those of a plain Load for reading.
void tst_Load::loadAsUtf8KeepsTheBytesAndGivesTheSameTable()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(Encoding, encoding);
    QFETCH(QList<bool>, keptAsUtf8);
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, files);
    // The plain Load for reading is the measure; its columns are checked below to be UTF-16
    // throughout.
    TranslationTable utf16;
    const QStringList utf16Warnings = loadLanguageFiles(
            utf16, fixture.files(names), encoding, fixture.codePage(), LoadPurpose::ReadingOnly);
    TranslationTable utf8;
    const QStringList utf8Warnings = loadLanguageFiles(
            utf8, fixture.files(names), encoding, fixture.codePage(), LoadPurpose::ReadingAsUtf8);
    QByteArray utf16Json;
    // The writer hands over its output in pieces. They are joined first, so where it cuts them
    // does not matter, just the bytes as a whole.
    writeTableJson(utf16, names, [&](const QByteArray &piece) { utf16Json += piece; });
    QByteArray utf8Json;
    writeTableJson(utf8, names, [&](const QByteArray &piece) { utf8Json += piece; });
    QCOMPARE(utf8Json, utf16Json);
    QCOMPARE(describeRows(utf8), describeRows(utf16));
    QCOMPARE(utf8Warnings, utf16Warnings);
    for (int language = 0; language < names.size(); ++language) {
        QCOMPARE(utf16.valueStorage(language), TextStorage::Utf16);
        QCOMPARE(utf8.valueStorage(language), keptAsUtf8[language] ? TextStorage::Utf8 : TextStorage::Utf16);
        const LanguageFileForm form = utf8.languageFileForm(language);
        QCOMPARE(form.fourByteUtf8, utf16.languageFileForm(language).fourByteUtf8);
        QCOMPARE(form.keptBytesValues, utf16.languageFileForm(language).keptBytesValues);
        QCOMPARE(form.duplicateKeyLines, utf16.languageFileForm(language).duplicateKeyLines);
        // The UTF-8 views are compared only for columns that are kept as UTF-8.
        if (utf8.valueStorage(language) != TextStorage::Utf8)
            continue;
        for (int row = 0; row < utf8.rowCount(); ++row) {
            const Cell text = utf16.value(row, language);
            // An absent cell must have no view at all, while an empty text must have a view of no
            // bytes; the bytes are compared only after this has been settled.
            QCOMPARE(utf8.valueUtf8View(row, language).has_value(), text.has_value());
            if (text)
                QCOMPARE(utf8.valueUtf8View(row, language)->toByteArray(), text->toUtf8());
        }
    }

    // Load for check keeps the reference's texts as UTF-16 and the later files' as export's
    // Load does; the table is the same.
    TranslationTable later;
    const QStringList laterWarnings = loadLanguageFiles(
            later, fixture.files(names), encoding, fixture.codePage(), LoadPurpose::LaterAsUtf8);
    QCOMPARE(describeRows(later), describeRows(utf16));
    QCOMPARE(laterWarnings, utf16Warnings);
    for (int language = 0; language < names.size(); ++language) {
        // The reference, language 0, must be UTF-16 whatever its file holds; each later column
        // must match what the Load entirely as UTF-8 chose for it.
        QCOMPARE(later.valueStorage(language), language == 0 ? TextStorage::Utf16 : utf8.valueStorage(language));
        for (int row = 0; row < later.rowCount(); ++row)
            QCOMPARE(later.value(row, language), utf16.value(row, language));
    }
}

void tst_Load::bigReferenceReadInPiecesGivesTheSameTable_data()
{
    // Big enough to be read in pieces on several threads.
    constexpr qsizetype Size = 600 * 1024;
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<Encoding>("encoding");
    const QByteArray reference = bigReference(Size, "\r\n");
    // Key41 belongs to Section1 and Key1 to Section0 in the reference, so both must find their
    // rows, while new becomes a row that only this file fills.
    const QByteArray translation = "[Section1]\r\nKey41=eins\r\nnew=neu\r\n[Section0]\r\nKey1=\xC3\xA9\r\n";
    QTest::newRow("CRLF, sections given again in later pieces")
            << QList<QByteArray> { reference, translation } << Encoding::Utf8;
    QByteArray crOnly = reference;
    // replace changes crOnly itself and returns it, so the data row gets the file with CR as its
    // sole line break.
    QTest::newRow("CR-only line breaks") << QList<QByteArray> { crOnly.replace("\r\n", "\r"), translation }
                                         << Encoding::Utf8;
    QTest::newRow("a UTF-8 byte-order mark, read as ANSI otherwise")
            << QList<QByteArray> { "\xEF\xBB\xBF" + reference, translation } << Encoding::Ansi;
    QTest::newRow("UTF-8 read as ANSI, a hint that it looks like UTF-8")
            << QList<QByteArray> { reference, translation } << Encoding::Ansi;
    // The odd lines stand at both ends of the file, so the counts and warnings from different
    // pieces have to be added up and put in file order.
    QTest::newRow("lines before the first section, a value that is no UTF-8 and a four-byte character near the end")
            << QList<QByteArray> { "loose=1\r\nno equals\r\n" + reference + "[Last]\r\nansi=caf\xE9\r\n=x\r\n"
                                           "smile=\xF0\x9F\x98\x80\r\n",
                                   translation }
            << Encoding::Utf8;
    QTest::newRow("a key given again far from its first line, in another piece")
            << QList<QByteArray> { reference + "[Section0]\r\nKey2=again\r\n", translation } << Encoding::Utf8;
    // The section headers are left out, which puts every key into one section that runs across all
    // cuts. Splitting at LF leaves the CR on each line, so adding LF again restores CRLF; blank
    // lines hold that CR and are kept.
    QByteArray oneSection = "[All]\r\n";
    for (const QByteArray &line : reference.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("[Section"))
            oneSection += line + '\n';
    }
    QTest::newRow("one section over all pieces") << QList<QByteArray> { oneSection, translation } << Encoding::Utf8;
    QTest::newRow("one section over all pieces, a key of the first piece given again in the last")
            << QList<QByteArray> { oneSection + "Key3=again\r\n", translation } << Encoding::Utf8;
    // Two copies fall close together at the end, far from the first. They must still count as two
    // repeated lines of one key and give one warning.
    QTest::newRow("a key given three times, twice in the last piece")
            << QList<QByteArray> { reference + "[Section0]\r\nKey2=again\r\n[Section0]\r\nKey2=third\r\n", translation }
            << Encoding::Utf8;
    // The value first, written before the reference, must win, and the reference's own Key0
    // becomes the repeated one.
    QTest::newRow("a key given again in the first piece")
            << QList<QByteArray> { "[Section0]\r\nKey0=first\r\n" + reference, translation } << Encoding::Utf8;
    // Large enough to be split, but with nothing except spaces and a comment, so no piece has a
    // key to offer.
    QTest::newRow("no key at all") << QList<QByteArray> { QByteArray(Size, ' ') + "\r\n; note\r\n", translation }
                                   << Encoding::Utf8;
    // The length of 10 is given because the bytes would otherwise end at the NUL: 5 for the header
    // line, 3 for the key, its equals sign and the NUL, 2 for the line break.
    QTest::newRow("a NUL byte") << QList<QByteArray> { reference + QByteArray("[Z]\r\nz=\0\r\n", 10), translation }
                                << Encoding::Utf8;
    // LF, CR, CRLF and LF CR (two breaks) by turns, blank lines in between.
    QByteArray mixed;
    const QList<QByteArray> lines = reference.split('\n');
    static const char *const breaks[] = { "\n", "\r", "\r\n", "\n\r", "\r\n\n" };
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0) + breaks[i % 5];
    QTest::newRow("LF, CR and CRLF mixed, with blank lines")
            << QList<QByteArray> { mixed, translation } << Encoding::Utf8;
}

// A big reference file is read in pieces on several threads when the table is only read; its
// rows, cells, warnings and form are those of the Load for Save, which reads it in one go.
void tst_Load::bigReferenceReadInPiecesGivesTheSameTable()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(Encoding, encoding);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Four threads are set so that the result does not hang on the number of cores. The pool is
    // shared by the whole program, so the guard puts the old number back even when a comparison
    // leaves the test early.
    pool->setMaxThreadCount(4);
    const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, files);
    TranslationTable saving;
    const QStringList savingWarnings =
            loadLanguageFiles(saving, fixture.files(names), encoding, fixture.codePage(), LoadPurpose::Saving);
    for (const LoadPurpose purpose : { LoadPurpose::ReadingOnly, LoadPurpose::ReadingAsUtf8 }) {
        TranslationTable reading;
        const QStringList warnings =
                loadLanguageFiles(reading, fixture.files(names), encoding, fixture.codePage(), purpose);
        // Compared as lists, so the order of the warnings counts as well as their text.
        QCOMPARE(warnings, savingWarnings);
        QCOMPARE(describeRows(reading), describeRows(saving));
        for (int language = 0; language < names.size(); ++language) {
            QCOMPARE(reading.isLanguageFileReadable(language), saving.isLanguageFileReadable(language));
            const LanguageFileForm form = reading.languageFileForm(language);
            const LanguageFileForm expected = saving.languageFileForm(language);
            QCOMPARE(form.encoding, expected.encoding);
            QCOMPARE(form.utf8Mark, expected.utf8Mark);
            QCOMPARE(form.fourByteUtf8, expected.fourByteUtf8);
            QCOMPARE(form.commentLines, expected.commentLines);
            QCOMPARE(form.linesOutsideSections, expected.linesOutsideSections);
            QCOMPARE(form.linesWithoutKey, expected.linesWithoutKey);
            QCOMPARE(form.duplicateKeyLines, expected.duplicateKeyLines);
            QCOMPARE(form.keptBytesValues, expected.keptBytesValues);
        }
    }
}

// Each file's keys as "SECTION/KEY:LINE", then " | " and its repeated keys.
static QStringList describeKeyLines(const TranslationTable &table, const std::vector<FileKeyLines> &keyLines);

void tst_Load::bigReferenceReadInPiecesKeepsWhereEachKeyStands_data()
{
    // Runs on the same big files; the expected lines are not listed but come from the Load for
    // Save.
    bigReferenceReadInPiecesGivesTheSameTable_data();
}

// A big reference read in pieces for a Load only read (check's) gives each key the line a whole
// read gives it, however many pieces it is cut into, and the same repeated keys.
void tst_Load::bigReferenceReadInPiecesKeepsWhereEachKeyStands()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(Encoding, encoding);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, files);
    TranslationTable saving;
    std::vector<FileKeyLines> savingLines;
    loadLanguageFiles(saving, fixture.files(names), encoding, fixture.codePage(), LoadPurpose::Saving, savingLines);
    // The yardstick for every run below: rows with their lines and the repeated keys, as one text
    // per file.
    const QStringList expected = describeKeyLines(saving, savingLines);
    // The number of threads changes how the file is cut, so sections, repeated keys and line
    // counts meet the cuts at different places. An error in adding up the lines before a piece
    // would show in at least the keys after that cut.
    for (const int pieces : { 2, 3, 5, 8 }) {
        pool->setMaxThreadCount(pieces);
        for (const LoadPurpose purpose : { LoadPurpose::ReadingOnly, LoadPurpose::LaterAsUtf8 }) {
            TranslationTable reading;
            std::vector<FileKeyLines> lines;
            loadLanguageFiles(reading, fixture.files(names), encoding, fixture.codePage(), purpose, lines);
            QCOMPARE(describeRows(reading), describeRows(saving));
            QCOMPARE(describeKeyLines(reading, lines), expected);
        }
    }
}

// None of the files exists, and still each gets a column. Field numbers start with section and
// key, so three files make five fields and the first file is field 2. Names stay exactly as
// listed, whereas the path is resolved: .\English.lng becomes English.lng in the base folder.
void tst_Load::namesColumnsAfterTheList()
{
    LangFixture fixture;
    TranslationTable table;
    fixture.load(table, { ".\\English.lng", "German.lng", "sub/French.lng" });
    QCOMPARE(table.fieldCount(), 5);
    QCOMPARE(table.fieldName(2), ".\\English.lng");
    QCOMPARE(table.fieldName(3), "German.lng");
    QCOMPARE(table.fieldName(4), "sub/French.lng");
    QCOMPARE(table.languageFile(0), fixture.path("English.lng"));
    // A second Load replaces the columns and does not add to them: one file leaves three fields.
    fixture.load(table, { "Other.lng" });
    QCOMPARE(table.fieldCount(), 3);
    QCOMPARE(table.fieldName(2), "Other.lng");
}

void tst_Load::loadingAgainDiscardsEdits()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\na=1\r\nb=2"));
    TranslationTable table;
    fixture.load(table, { "en.lng" });
    const QStringList first = describeRows(table);
    // One changed cell and one added row, the two kinds of edit that loading again must undo.
    table.setValue(0, 0, QStringLiteral("edited"));
    table.appendRow("New", "row");
    fixture.load(table, { "en.lng" });
    QCOMPARE(describeRows(table), first);
}

void tst_Load::emptyListKeepsTheTemplateName()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\na=1"));
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" });
    fixture.load(table, {});
    QVERIFY(table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    // The first Load made four fields for two files. After an empty list three remain, and the one
    // language column bears the name of the earlier list's first file.
    QCOMPARE(table.fieldCount(), 3);
    QCOMPARE(table.fieldName(2), "en.lng");
}

// The message names the later of the two items in its own spelling. Key and SECTION clash with the
// table's two fixed fields, again without regard to case, so the latter fails even as the sole
// item.
void tst_Load::duplicateItemsFailAndLeaveTheTableClosed_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("message");
    QTest::newRow("the same file twice") << QStringList { "en.lng", "de.lng", "en.lng" } << "Duplicate field name 'en.lng'";
    QTest::newRow("names that differ in case") << QStringList { "en.lng", "EN.lng" } << "Duplicate field name 'EN.lng'";
    QTest::newRow("a file named key") << QStringList { "en.lng", "Key" } << "Duplicate field name 'Key'";
    QTest::newRow("a file named section first") << QStringList { "SECTION" } << "Duplicate field name 'SECTION'";
}

void tst_Load::duplicateItemsFailAndLeaveTheTableClosed()
{
    QFETCH(QStringList, items);
    QFETCH(QString, message);
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\na=1"));
    TranslationTable table;
    // The table is opened first, so that the failing Load has rows to lose: afterwards it must be
    // closed and empty, not show the old contents.
    fixture.load(table, { "en.lng" });
    try {
        fixture.load(table, items);
        QFAIL("Load did not fail");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
    QVERIFY(!table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    // A failed Load must not spoil the object; the same table can be loaded again.
    fixture.load(table, { "en.lng" });
    QCOMPARE(describeRows(table), QStringList { "S/a: \"1\"" });
}

void tst_Load::warnsOncePerFileAboutInvalidUtf8()
{
    LangFixture fixture;
    fixture.write("en.lng", "[S]\r\na=caf\xC3\xA9\r\n");
    // K\xE4se and M\xFCl are windows-1252 bytes and no valid UTF-8, whereas ok is plain ASCII: two
    // values are counted, and one warning covers them both.
    fixture.write("de.lng", "[S]\r\na=K\xE4se\r\nb=M\xFC\x6Cl\r\nc=ok\r\n");
    TranslationTable table;
    const QStringList warnings = fixture.load(table, { "en.lng", "de.lng" }, Encoding::Utf8);
    QCOMPARE(warnings, QStringList { "de.lng: 2 value(s) not valid UTF-8, read as ANSI text instead; Save keeps their bytes unless they are edited" });

    // A file name that looks like a placeholder stays as it is.
    fixture.write("100%2.lng", "[S]\r\na=K\xE4se\r\n");
    TranslationTable other;
    // The name holds %2, which QString::arg would fill in if the name were inserted before the
    // count.
    QCOMPARE(fixture.load(other, { "100%2.lng" }, Encoding::Utf8),
             QStringList { "100%2.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; Save keeps their bytes unless they are edited" });
    QCOMPARE(describeRows(table), (QStringList { "S/a: \"café\" | \"Käse\"", "S/b: - | \"Müll\"",
                                                 "S/c: - | \"ok\"" }));
}

void tst_Load::warnsAboutRepeatedKeysAndUnreadableFiles()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[Menu]\r\nOpen=1\r\nOpen=2"));
    // A folder with a language file's name is an easy way to get something that exists but cannot
    // be read as a file.
    QDir(fixture.path("")).mkdir("folder.lng");
    TranslationTable table;
    const QStringList warnings = fixture.load(table, { "en.lng", "folder.lng" });
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0], "en.lng: [Menu] Open occurs more than once; the first value is used");
    // Just the start is compared, since the rest gives the reason for the failure.
    QVERIFY2(warnings[1].startsWith("Cannot read folder.lng: "), qPrintable(warnings[1]));
    QVERIFY(table.isLanguageFileReadable(0));
    QVERIFY(!table.isLanguageFileReadable(1));
}

void tst_Load::keyGivenThreeTimesIsWarnedOfOnce_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("rows");
    // The third copy comes after the section is opened again, so the repeat has to be recognised
    // by section and key and not by the neighbouring line.
    QTest::newRow("in the reference")
        << "[S]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n" << "[S]\r\nk=x\r\n"
        << "en.lng: [S] k occurs more than once; the first value is used"
        << QStringList { "S/k: \"1\" | \"x\"" };
    QTest::newRow("in a translation, a key the reference has")
        << "[S]\r\nk=1\r\n" << "[S]\r\nk=x\r\nk=y\r\nk=z\r\n"
        << "de.lng: [S] k occurs more than once; the first value is used"
        << QStringList { "S/k: \"1\" | \"x\"" };
    // The copies of n are separated by k, and n has no row from the reference: the row that its
    // first line adds must be found again for both copies.
    QTest::newRow("in a translation, a key the reference lacks")
        << "[S]\r\nk=1\r\n" << "[S]\r\nn=x\r\nn=y\r\nk=2\r\nn=z\r\n"
        << "de.lng: [S] n occurs more than once; the first value is used"
        << QStringList { "S/k: \"1\" | \"2\"", "S/n: - | \"x\"" };
}

// Each later copy of the key is dropped, but the key is one problem: one warning.
void tst_Load::keyGivenThreeTimesIsWarnedOfOnce()
{
    QFETCH(QString, reference);
    QFETCH(QString, translation);
    QFETCH(QString, warning);
    QFETCH(QStringList, rows);
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16(reference));
    fixture.write("de.lng", LangFixture::utf16(translation));
    TranslationTable table;
    QCOMPARE(fixture.load(table, { "en.lng", "de.lng" }), QStringList { warning });
    QCOMPARE(describeRows(table), rows);
    const int file = warning.startsWith(u"en") ? 0 : 1;
    // Three lines with the key make two repeated lines, though there is a single warning.
    QCOMPARE(table.languageFileForm(file).duplicateKeyLines, 2);
}

void tst_Load::warnsAboutLinesItDoesNotTake()
{
    LangFixture fixture;
    // Title stands before any section; the comment after it does too but counts as a comment only.
    // The lines \"=no key\", \" = none\" and \"noise\" have no key name, which makes three, yet
    // the warning speaks of two because noise has no equals sign.
    fixture.write("en.lng", "Title=before any section\r\n; a comment\r\n[S]\r\n=no key\r\n = none\r\nk=v\r\nnoise\r\n");
    fixture.write("de.lng", "; only comments and keys\r\n[S]\r\nk=w\r\n");
    TranslationTable table;
    QCOMPARE(fixture.load(table, { "en.lng", "de.lng" }, Encoding::Ansi),
             (QStringList { "en.lng: 1 line(s) before the first section, not read as keys",
                            "en.lng: 2 line(s) with '=' but no key name, not read as keys" }));
    const LanguageFileForm form = table.languageFileForm(0);
    QCOMPARE(form.commentLines, 1);
    QCOMPARE(form.linesOutsideSections, 1);
    QCOMPARE(form.linesWithoutKey, 3);
}

// More files than threads, each with a repeated key of its own before a repeated key of the
// first file: the warnings come as one file after the other would give them.
void tst_Load::warnsInListOrderAndFileOrder()
{
    LangFixture fixture;
    QStringList names { "f0.lng" };
    fixture.write("f0.lng", LangFixture::utf16("[S]\r\na=0"));
    QStringList expected;
    // Tied to the number of cores so that there are more files than threads on any machine; with
    // one core, k still runs from 1 to 4.
    for (int k = 1; k < 3 * QThread::idealThreadCount() + 2; ++k) {
        names << QStringLiteral("f%1.lng").arg(k);
        fixture.write(names.back(),
                      LangFixture::utf16(QStringLiteral("[S]\r\na=1\r\nn%1=x\r\nn%1=y\r\na=2").arg(k)));
        expected << QStringLiteral("f%1.lng: [S] n%1 occurs more than once; the first value is used").arg(k)
                 << QStringLiteral("f%1.lng: [S] a occurs more than once; the first value is used").arg(k);
    }
    TranslationTable table;
    // n is expected before a in each file because its second line comes first there, although a
    // has the earlier row in the table.
    QCOMPARE(fixture.load(table, names), expected);
    // One row for a and one for each n: as many rows as files, since the first file brings a
    // alone.
    QCOMPARE(table.rowCount(), int(names.size()));
    QCOMPARE(table.row(1).key, "n1");
    QCOMPARE(table.value(1, 1), Cell("x"));
    // The last file gives a as 1 and later as 2; the first value is kept there too.
    QCOMPARE(table.value(0, int(names.size()) - 1), Cell("1"));
}

void tst_Load::filesLeftAsTheyAreAddNothing_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("files left as they are after the first, read on worker threads")
        << QStringList { "en.lng", "bin.lng", "notes.lng", "de.lng" };
    QTest::newRow("a file left as it is first in the list")
        << QStringList { "bin.lng", "en.lng", "notes.lng", "de.lng" };
}

// Keys before a NUL byte, and a repeated key among them, make no row, no cell and no warning
// of their own; the file's column is marked unreadable and keeps its stamp.
void tst_Load::filesLeftAsTheyAreAddNothing()
{
    QFETCH(QStringList, names);
    LangFixture fixture;
    fixture.write("en.lng", "[S]\r\na=en\r\n");
    // 28 is the full length, needed because the bytes hold a NUL: 26 bytes of ordinary lines, then
    // the NUL and one more. The keys before them look quite normal, so they show whether anything
    // read earlier is taken back.
    fixture.write("bin.lng", QByteArray("[S]\r\na=bin\r\nnew=1\r\nnew=2\r\n\0\x01", 28));
    fixture.write("notes.lng", "; only a comment\r\nno key here\r\n");
    fixture.write("de.lng", "[S]\r\na=de\r\n");
    TranslationTable table;
    const QStringList warnings = fixture.load(table, names);
    // bin.lng comes before notes.lng in both lists, so one expected order serves both cases. No
    // warning mentions the repeated key new.
    QCOMPARE(warnings,
             (QStringList { "bin.lng is not a language file (it holds NUL bytes); it was not loaded, "
                            "and Save leaves it as it is",
                            "notes.lng holds no key (is it a language file?); Save leaves it as it is" }));
    // The single row is S/a, from en.lng and de.lng; new must not have made one, not even when
    // bin.lng is the first in the list.
    QCOMPARE(table.rowCount(), 1);
    for (int language = 0; language < names.size(); ++language) {
        const bool leftAsItIs = names[language] == "bin.lng" || names[language] == "notes.lng";
        QCOMPARE(table.isLanguageFileReadable(language), !leftAsItIs);
        QCOMPARE(table.value(0, language).has_value(), !leftAsItIs);
        // The stamp is the digest of the bytes on disk, and it is expected for the files that were
        // not taken as well.
        QCOMPARE(table.languageFileStamp(language),
                 std::optional<QByteArray>(fileDigest(fixture.read(names[language]))));
    }
}

// Qt's converters behind a double-byte code page keep state; every file must still decode.
void tst_Load::readsManyFilesInADoubleByteCodePage()
{
    LangFixture fixture;
    const CodePage japanese(QStringLiteral("windows-932"));
    QVERIFY(japanese.isValid());
    QStringList names;
    // Four files per core keep several conversions going at once. Each file has its own number in
    // its text, so a value that ended up in another column would be noticed.
    for (int k = 0; k < 4 * QThread::idealThreadCount(); ++k) {
        names << QStringLiteral("ja%1.lng").arg(k);
        fixture.write(names.back(), japanese.encode(QStringLiteral("[メニュー]\r\n開く=開く%1\r\n").arg(k)));
    }
    TranslationTable table;
    // No warning may come up, and all files must agree on one row, which they do only if section
    // and key are decoded alike each time.
    QVERIFY(loadLanguageFiles(table, fixture.files(names), Encoding::Ansi, japanese).isEmpty());
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.row(0).section, QStringLiteral("メニュー"));
    for (int k = 0; k < names.size(); ++k)
        QCOMPARE(table.value(0, k), Cell(QStringLiteral("開く%1").arg(k)));
}

// Backslashes count as folder separators, dot and dot-dot are worked out, and an absolute path
// ignores the base folder.
void tst_Load::backslashItemsResolveAgainstTheBaseFolder_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("path");
    QTest::newRow("dot backslash") << ".\\English.lng" << "/opt/verbatrix/English.lng";
    QTest::newRow("plain name") << "German.lng" << "/opt/verbatrix/German.lng";
    QTest::newRow("subfolder with backslashes") << "lang\\fr\\French.lng" << "/opt/verbatrix/lang/fr/French.lng";
    QTest::newRow("parent folder") << "..\\Russian.lng" << "/opt/Russian.lng";
    QTest::newRow("absolute path") << "/home/me/Polish.lng" << "/home/me/Polish.lng";
}

void tst_Load::backslashItemsResolveAgainstTheBaseFolder()
{
    QFETCH(QString, item);
    QFETCH(QString, path);
    QCOMPARE(resolveListItem(item, "/opt/verbatrix"), path);
}

// Each expected text describes one file: section/key:line for every row of the table, with 0 where
// that file lacks the key, then after a bar the repeated keys as line<first line.
void tst_Load::keepsWhereEachKeyStands_data()
{
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("comments, blank lines and every kind of line end count")
        << QList<QByteArray> { "; c\r\n[S]\r\n\r\na=1\r\nb=2", "[S]\n; note\nb=x\n\na=y\n", "[S]\ra=z\r" }
        << QStringList { "S/a:4 S/b:5", "S/a:5 S/b:3", "S/a:2 S/b:0" };
    QTest::newRow("a key given again keeps its first line; each copy is a repeated key")
        << QList<QByteArray> { "[S]\r\nk=1\r\nk=2\r\n[T]\r\nm=3\r\n[S]\r\nk=4", "[S]\nk=a\nk=b\n" }
        << QStringList { "S/k:2 T/m:5 | S/k:3<2 S/k:7<2", "S/k:2 T/m:0 | S/k:3<2" };
    QTest::newRow("keys only in later files have their lines there, repeated ones too")
        << QList<QByteArray> { "[S]\r\na=1", "[S]\nb=2\nb=3\na=4", "[T]\nc=5\n[S]\nb=6" }
        << QStringList { "S/a:2 S/b:0 T/c:0", "S/a:4 S/b:2 T/c:0 | S/b:3<2", "S/a:0 S/b:4 T/c:2" };
    QTest::newRow("a UTF-16 file counts its lines as the others do")
        << QList<QByteArray> { LangFixture::utf16("[S]\r\n\r\nk=\u041A\u043B\u044E\u0447\r\nl=1"), "[S]\nl=2\n\nk=3" }
        << QStringList { "S/k:3 S/l:4", "S/k:4 S/l:2" };
    // Read only, a file is parsed in pieces of some 256 KiB: the count runs on across them.
    const QByteArray comments = QByteArray("; a comment of some length\r\n").repeated(20000);
    QTest::newRow("lines count on across the pieces a large file is read in")
        << QList<QByteArray> { "[S]\r\n" + comments + "k=1\r\nl=2", "[S]\n" + comments + "l=2\rk=3" }
        << QStringList { "S/k:20002 S/l:20003", "S/k:20003 S/l:20002" };
    QTest::newRow("a file that does not exist has no lines")
        << QList<QByteArray> { "[S]\r\nk=1", QByteArray() } << QStringList { "S/k:2", "S/k:0" };
}

// Goes through all rows of the table for each file, not just the file's own keys, so that a line
// recorded for the wrong row shows up as well.
static QStringList describeKeyLines(const TranslationTable &table, const std::vector<FileKeyLines> &keyLines)
{
    QStringList found;
    for (const FileKeyLines &file : keyLines) {
        QStringList parts;
        for (int row = 0; row < table.rowCount(); ++row)
            parts << QStringLiteral("%1/%2:%3").arg(table.row(row).section, table.row(row).key).arg(file.byRow.line(row));
        // The row after the last must read as 0; otherwise these words are added to the text,
        // which then matches no expected one.
        if (file.byRow.line(table.rowCount()) != 0)
            parts << QStringLiteral("a line past the last row");
        QString text = parts.join(u' ');
        for (qsizetype i = 0; i < file.repeated.size(); ++i) {
            const FileKeyLines::RepeatedKey &repeated = file.repeated[i];
            text += (i == 0 ? QStringLiteral(" | ") : QStringLiteral(" "))
                + QStringLiteral("%1/%2:%3<%4").arg(repeated.section, repeated.key).arg(repeated.line).arg(repeated.firstLine);
        }
        found << text;
    }
    return found;
}

// The lines Load keeps when asked, for Save or only for reading, and the same table as without
// them.
void tst_Load::keepsWhereEachKeyStands()
{
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QStringList, lines);
    LangFixture fixture;
    const QStringList names = writeFiles(fixture, contents);
    TranslationTable plain;
    const QStringList plainWarnings = fixture.load(plain, names);
    // Both purposes must give the same lines, although a file that is only read may be parsed in
    // pieces. Comparing with the plain Load shows that asking for lines changes neither rows nor
    // warnings.
    for (const LoadPurpose purpose : { LoadPurpose::Saving, LoadPurpose::ReadingOnly }) {
        TranslationTable table;
        std::vector<FileKeyLines> keyLines;
        const QStringList warnings = loadLanguageFiles(
            table, fixture.files(names), Encoding::Unicode, fixture.codePage(), purpose, keyLines);
        QCOMPARE(warnings, plainWarnings);
        QCOMPARE(describeRows(table), describeRows(plain));
        QCOMPARE(describeKeyLines(table, keyLines), lines);
    }
}

QTEST_GUILESS_MAIN(tst_Load)
#include "tst_load.moc"
