/*
 * Runs saveLanguageFiles() on real files made by a LangFixture and checks which of them are
 * written, with what bytes, and what is asked first. A typical test writes its files, loads them
 * into a TranslationTable, edits cells, saves with options from optionsFor() and compares files
 * and SaveResult with literal expectations. The table is the state that ties the steps together:
 * Load records in it how the files were read, Save brings that record up to date, and a later Save
 * of the same table is judged against it. That is why load, edit and save must come in this order,
 * and why several tests save twice.
 */
#include "lang_fixture.h"

#include <save.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <optional>

// QTest::addColumn() and QFETCH pass values through the meta-type system, so the types used as
// columns are declared to it here. The macro specialises a Qt template and therefore has to stand
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(Encoding)
Q_DECLARE_METATYPE(SaveLayout)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The order is fixed to English instead of the machine's locale, so the expected sorted bytes hold
// wherever the test runs. The collator is a function-local static, which keeps the returned
// reference valid until the program ends.
const QCollator &englishCollation()
{
    static const QCollator collator { QLocale(QLocale::English) };
    return collator;
}

// The options keep a pointer to the fixture's code page, so the fixture must outlive them. The
// callbacks are left unset here: a test that wants to be asked assigns confirmOverwrite,
// confirmLoss or chooseLayout itself.
SaveOptions optionsFor(const LangFixture &fixture, Encoding encoding,
                       SaveLayout layout = SaveLayout::Sorted)
{
    SaveOptions options;
    options.encoding = encoding;
    options.codePage = &fixture.codePage();
    options.layout = layout;
    return options;
}

// Gives the message of the Error that Save throws, or an empty string when it throws none. The
// SaveResult is discarded, so this suits tests that expect a refusal; other exception types pass
// through.
QString saveError(TranslationTable &table, const SaveOptions &options)
{
    try {
        saveLanguageFiles(table, options, englishCollation());
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// Turns the result into strings such as "de.lng written", in the order of result.files, so that
// one QCOMPARE checks names, outcomes and order together.
QStringList outcomes(const SaveResult &result)
{
    // The words are indexed by the numeric value of the outcome: 0, 1 and 2 must mean unchanged,
    // written and created. A reordered or longer enum needs this array changed with it, or the
    // lookup gives the wrong word or runs past its end.
    static const char *const words[] = { "unchanged", "written", "created" };
    QStringList list;
    for (const SavedFile &file : result.files)
        list << file.name + u' ' + QLatin1StringView(words[file.outcome]);
    return list;
}

// Sets the modification time back to 2001. A later write then shows in the time even if it happens
// within the same clock tick as the test's own write and puts back the same bytes.
void makeOld(const QString &path)
{
    QFile file(path);
    // setFileTime() needs an open file, and ReadWrite opens it without truncating; WriteOnly alone
    // would empty the file under test.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
}

// A new QFileInfo is made per call because one object caches the details it has read and could go
// on showing the time from before Save.
QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

// What Save writes besides the sorted rewrite: the keep-layout Save, the question that picks
// one, and no write the user did not ask for.
class tst_SaveLayout : public QObject
{
    Q_OBJECT

private slots:
    void keepLayoutWritesOnlyWhatChanged();
    void sortedSaveOfUnchangedFilesWritesNothing();
    // Qt Test pairs a slot with the one of the same name plus _data: the latter fills the table of
    // rows, then the test runs once per row. Renaming one without the other breaks the pair.
    void sortedSaveTellsAChangedFileFromWhatItIsNow_data();
    void sortedSaveTellsAChangedFileFromWhatItIsNow();
    void asksBeforeTheSortedRewriteDrops_data();
    void asksBeforeTheSortedRewriteDrops();
    void reportsDropsWhenNoOneIsAsked();
    void emptyFileListLoadLeavesTheEarlierFileAlone();
    void columnNotLoadedFromAFileIsNeverWritten();
    void fileUnderTwoNamesIsWrittenOnceFromItsFirstColumn_data();
    void fileUnderTwoNamesIsWrittenOnceFromItsFirstColumn();
    void namesThatBecomeOneInTheCodePageAreRefused();
    void keepLayoutChecksTheEditedColumn_data();
    void keepLayoutChecksTheEditedColumn();
    void keepsTheFormOfFourByteUtf8_data();
    void keepsTheFormOfFourByteUtf8();
    void keepsTheBytesOfValuesReadWithTheAnsiFallback_data();
    void keepsTheBytesOfValuesReadWithTheAnsiFallback();
    void eachFileInTheEncodingItWasReadIn();
    void tableAsLoadedWritesNothingWhateverItsOrder();
    void fileKeptAsReadGivesItsBytesAgain_data();
    void fileKeptAsReadGivesItsBytesAgain();
    void everyKindOfEditSinceLoadIsWritten_data();
    void everyKindOfEditSinceLoadIsWritten();
    void columnsOfManyRowsAreToldFromTheirDigests();
    void anEditedFileChangedOnDiskIsWrittenFromItsNewLines();
    void aBigFileChangedOnDiskWithItsSizeIsNoticed_data();
    void aBigFileChangedOnDiskWithItsSizeIsNoticed();
    void asksBeforeLosingCharactersOfComments();
};

// Three columns cover the cases of a keep-layout Save: en.lng is loaded and not edited, de.lng is
// edited, and fr.lng has no file when the table is loaded. A second Save on the same table then
// shows that the first one updated what the table knows of its files.
void tst_SaveLayout::keepLayoutWritesOnlyWhatChanged()
{
    LangFixture fixture;
    const QByteArray en("; English\r\n[Menu]\r\nOpen=Open\r\nExit=Exit\r\n");
    // The two letters after \xD6 are written as \x66 because a hex escape takes in all the hex
    // digits that follow it: a plain "ff" would become part of the escape.
    const QByteArray de("[Menu]\r\n; Menü\r\nOpen=\xD6\x66\x66nen\r\n");
    fixture.write("en.lng", en);
    fixture.write("de.lng", de);
    makeOld(fixture.path("en.lng"));
    makeOld(fixture.path("de.lng"));
    const QDateTime before = modified(fixture.path("en.lng"));
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng", "fr.lng" }, Encoding::Ansi);
    // de.lng has no Exit line, so this fills an absent cell. Save has to add a line at the end of
    // [Menu], leaving the comment and the existing line as they were.
    table.setValue(table.find("Menu", "Exit"), 1, QStringLiteral("Beenden"));

    const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout),
                                                englishCollation());
    QCOMPARE(outcomes(result), (QStringList { "en.lng unchanged", "de.lng written", "fr.lng unchanged" }));
    QCOMPARE(result.written, QStringList { fixture.path("de.lng") });
    QCOMPARE(fixture.read("en.lng"), en);
    QCOMPARE(modified(fixture.path("en.lng")), before);
    QCOMPARE(fixture.read("de.lng"), de + "Exit=Beenden\r\n");
    // The French column holds no text yet, so a missing file stays missing and counts as
    // unchanged; no empty file is made.
    QVERIFY(!QFile::exists(fixture.path("fr.lng")));
    // The table keeps its order: the keep-layout Save does not sort.
    QCOMPARE(table.row(0).key, QStringLiteral("Open"));

    // One text is enough to have the file created. The new file gets just that key and its
    // section: Exit, absent in this column, gets no line. de.lng now counts as unchanged because
    // the first Save wrote its edit.
    table.setValue(table.find("Menu", "Open"), 2, QStringLiteral("Ouvrir"));
    const SaveResult created = saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout),
                                                 englishCollation());
    QCOMPARE(outcomes(created), (QStringList { "en.lng unchanged", "de.lng unchanged", "fr.lng created" }));
    QCOMPARE(fixture.read("fr.lng"), QByteArray("[Menu]\r\nOpen=Ouvrir\r\n"));
}

void tst_SaveLayout::sortedSaveOfUnchangedFilesWritesNothing()
{
    LangFixture fixture;
    // The file is already in the form the sorted rewrite would give, in encoding as well as in
    // order, so the rewrite comes out equal to the bytes on disk and the old modification time
    // must survive.
    const QByteArray sorted = LangFixture::utf16("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
    fixture.write("en.lng", sorted);
    makeOld(fixture.path("en.lng"));
    const QDateTime before = modified(fixture.path("en.lng"));
    TranslationTable table;
    fixture.load(table, { "en.lng" });
    const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, Encoding::Unicode), englishCollation());
    QCOMPARE(outcomes(result), QStringList { "en.lng unchanged" });
    QCOMPARE(modified(fixture.path("en.lng")), before);
}

void tst_SaveLayout::sortedSaveTellsAChangedFileFromWhatItIsNow_data()
{
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<std::optional<QByteArray>>("before"); // the file when Save starts; nullopt: removed
    QTest::addColumn<QString>("outcome");

    const QByteArray sorted("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
    const QByteArray unsorted("[B]\r\nb=2\r\n[A]\r\na=1\r\n"); // as long as the sorted form
    // Both forms are 20 bytes long, so comparing sizes would take the unsorted file for the sorted
    // one; the contents must be compared.
    QTest::newRow("a file of other bytes of the same size is written")
            << unsorted << std::optional(unsorted) << "en.lng written";
    QTest::newRow("a file already sorted is not written")
            << sorted << std::optional(sorted) << "en.lng unchanged";
    // The table was loaded from the unsorted bytes, but the file now holds what Save would write.
    // Comparing with the loaded state would cause a needless write.
    QTest::newRow("a file another program sorted since Load is not written")
            << unsorted << std::optional(sorted) << "en.lng unchanged";
    // The reverse case: the loaded bytes equal the sorted result, yet the file on disk now says
    // b=3. Relying on the loaded state would leave the other program's text in place.
    QTest::newRow("a sorted file another program changed keeping its size is written")
            << sorted << std::optional(QByteArray("[A]\r\na=1\r\n[B]\r\nb=3\r\n")) << "en.lng written";
    QTest::newRow("a file another program removed since Load is created")
            << unsorted << std::optional<QByteArray>() << "en.lng created";
}

// The sorted rewrite tells whether a file changes from the file as it is when Save starts
// (the user let Save overwrite another program's change): only bytes that differ are written,
// and a file removed meanwhile is made again.
void tst_SaveLayout::sortedSaveTellsAChangedFileFromWhatItIsNow()
{
    QFETCH(QByteArray, loaded);
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QString, outcome);
    LangFixture fixture;
    fixture.write("en.lng", loaded);
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding::Utf8);
    if (before) {
        // This also runs when the bytes are the loaded ones, so the file then has a different time
        // but the same content. The count of 0 expected below shows that a new time alone does not
        // raise the question.
        fixture.write("en.lng", *before);
        makeOld(fixture.path("en.lng"));
    } else {
        QVERIFY(QFile::remove(fixture.path("en.lng")));
    }
    // For the removed file this is an invalid date. It is harmless, as the time is compared
    // further down just for rows whose outcome is "unchanged".
    const QDateTime old = modified(fixture.path("en.lng"));
    SaveOptions options = optionsFor(fixture, Encoding::Utf8);
    int asked = 0;
    // Counts the question and agrees to it: the counter is incremented before the comparison, so
    // the result is true from the first call on.
    options.confirmOverwrite = [&](const QString &) { return ++asked > 0; };
    const SaveResult result = saveLanguageFiles(table, options, englishCollation());
    QCOMPARE(outcomes(result), QStringList { outcome });
    // An empty optional compares unequal to the loaded bytes, so a removed file is expected to
    // raise the question once, just like a changed one. A file that another program sorted raises
    // it too, although nothing is written in the end.
    QCOMPARE(asked, before == loaded ? 0 : 1);
    QCOMPARE(fixture.read("en.lng"), QByteArray("[A]\r\na=1\r\n[B]\r\nb=2\r\n"));
    if (outcome.endsWith(u"unchanged"))
        QCOMPARE(modified(fixture.path("en.lng")), old);
    // What Save wrote or left is now what it expects: saving again asks nothing.
    QCOMPARE(outcomes(saveLanguageFiles(table, options, englishCollation())), QStringList { "en.lng unchanged" });
    // The count is the same as before the second Save, which shows that the question was not
    // repeated.
    QCOMPARE(asked, before == loaded ? 0 : 1);
}

void tst_SaveLayout::asksBeforeTheSortedRewriteDrops_data()
{
    // An empty optional stands for Cancel; otherwise it holds the layout that the callback returns
    // to Save.
    QTest::addColumn<std::optional<SaveLayout>>("answer");
    QTest::addColumn<QByteArray>("enAfter");
    QTest::addColumn<QString>("firstKey"); // of the table afterwards

    const QByteArray en("; comment\r\n[Z]\r\nz=1\r\n[A]\r\na=2\r\n");
    QTest::newRow("Cancel writes nothing and leaves the table's order")
            << std::optional<SaveLayout>() << en << "z";
    QTest::newRow("Keep layout writes only what changed")
            << std::optional(SaveLayout::KeepLayout) << QByteArray(en).replace("a=2", "a=3") << "z";
    QTest::newRow("Rewrite sorted writes sorted and sorts the table")
            << std::optional(SaveLayout::Sorted) << QByteArray("[A]\r\na=3\r\n[Z]\r\nz=1\r\n") << "a";
}

void tst_SaveLayout::asksBeforeTheSortedRewriteDrops()
{
    QFETCH(std::optional<SaveLayout>, answer);
    QFETCH(QByteArray, enAfter);
    QFETCH(QString, firstKey);
    LangFixture fixture;
    fixture.write("en.lng", "; comment\r\n[Z]\r\nz=1\r\n[A]\r\na=2\r\n");
    // This file opens with a UTF-8 byte-order mark and gives the key z twice. Both would be lost
    // in a sorted ANSI rewrite, so de.lng appears in the question although no cell of it is
    // edited.
    fixture.write("de.lng", "\xEF\xBB\xBF[Z]\r\nz=1\r\nz=2\r\n");
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, Encoding::Ansi);
    // With an edit pending, the three answers give three different files: Cancel leaves a=2, Keep
    // layout changes that one line, and Rewrite sorted also drops the comment and moves [A] before
    // [Z].
    table.setValue(table.find("A", "a"), 0, QStringLiteral("3"));

    SaveOptions options = optionsFor(fixture, Encoding::Ansi);
    QStringList questions;
    options.chooseLayout = [&](const QString &question) {
        questions << question;
        return answer;
    };
    const SaveResult result = saveLanguageFiles(table, options, englishCollation());
    // The question is expected once per Save and covers both files in one text. The counts come
    // from the files above: one comment in en.lng, one repeated z and the mark in de.lng.
    QCOMPARE(questions, QStringList { "Save rewrites 2 files sorted and drops 1 comment line from en.lng "
                                      "and 1 duplicate-key line and the UTF-8 byte-order mark from de.lng." });
    QCOMPARE(result.cancelled, !answer.has_value());
    QCOMPARE(fixture.read("en.lng"), enAfter);
    // The order of the table shows whether Save sorted it. After Cancel or Keep layout the first
    // row is still z, so a cancelled Save must not have sorted the table before asking.
    QCOMPARE(table.row(0).key, firstKey);
}

void tst_SaveLayout::reportsDropsWhenNoOneIsAsked()
{
    LangFixture fixture;
    // The counts expected below come from these lines: x=outside stands before a section, "; a"
    // and ";b" are comments, and "noise" and "=v" have no key name. k=1 is the one line that
    // survives.
    fixture.write("en.lng", "x=outside\r\n; a\r\n;b\r\n[S]\r\nnoise\r\n=v\r\nk=1\r\n");
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding::Ansi);
    // chooseLayout is not set, so the sorted rewrite goes ahead without a question and the losses
    // are listed in result.dropped, as pairs of file name and description.
    const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi), englishCollation());
    QCOMPARE(result.dropped.size(), 1);
    QCOMPARE(result.dropped[0].first, QStringLiteral("en.lng"));
    QCOMPARE(result.dropped[0].second, QStringLiteral("2 comment lines, 1 line outside any section and "
                                                      "2 lines without a key name"));
    QCOMPARE(fixture.read("en.lng"), QByteArray("[S]\r\nk=1\r\n"));
}

// Load with an empty file list, then Save: the template column keeps its name, but no file.
void tst_SaveLayout::emptyFileListLoadLeavesTheEarlierFileAlone()
{
    // In ANSI a rewrite of this file would give the same bytes, in Unicode it would not. The list
    // of written files and the content are both checked, so a stray write shows either way.
    for (const Encoding encoding : { Encoding::Unicode, Encoding::Ansi }) {
        LangFixture fixture;
        fixture.write("en.lng", "[S]\r\nk=v\r\n");
        TranslationTable table;
        fixture.load(table, { "en.lng" }, encoding);
        // The second load reuses the table that still has the en.lng column from the first. If the
        // column kept its link to the file, the Save below could overwrite or empty a file the
        // user no longer has loaded.
        fixture.load(table, {}, encoding);
        const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, encoding), englishCollation());
        QCOMPARE(result.written, QStringList());
        QCOMPARE(fixture.read("en.lng"), QByteArray("[S]\r\nk=v\r\n"));
    }
}

void tst_SaveLayout::columnNotLoadedFromAFileIsNeverWritten()
{
    LangFixture fixture;
    fixture.write("en.lng", "untouched");
    TranslationTable table;
    setLanguageFields(table, { "en.lng" });
    table.open();
    // The column gets a path and a text but was not read from that file. Save must go by whether a
    // column was loaded, not by its path: otherwise it would replace content the table knows
    // nothing of.
    table.setLanguageFile(0, fixture.path("en.lng"));
    table.setValue(table.appendRow("S", "k"), 0, QStringLiteral("v"));
    QCOMPARE(saveLanguageFiles(table, optionsFor(fixture, Encoding::Unicode), englishCollation()).written,
             QStringList());
    QCOMPARE(fixture.read("en.lng"), QByteArray("untouched"));
}

void tst_SaveLayout::fileUnderTwoNamesIsWrittenOnceFromItsFirstColumn_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("a symbolic link and its target") << false;
    QTest::newRow("two hard links") << true;
}

void tst_SaveLayout::fileUnderTwoNamesIsWrittenOnceFromItsFirstColumn()
{
    QFETCH(bool, hardLink);
    LangFixture fixture;
    fixture.write("de.lng", "[S]\r\nk=alt\r\n");
    if (hardLink) {
#ifdef Q_OS_UNIX
        // QFile::link() makes symbolic links on Unix, so a hard link needs the POSIX call.
        // encodeName() converts the path to the bytes the file system expects.
        QVERIFY(::link(QFile::encodeName(fixture.path("de.lng")).constData(),
                       QFile::encodeName(fixture.path("other.lng")).constData()) == 0);
#else
        QSKIP("hard links are made here with POSIX link()");
#endif
    } else {
        QVERIFY(QFile::link(fixture.path("de.lng"), fixture.path("other.lng")));
    }
    TranslationTable table;
    const QStringList warnings = fixture.load(table, { "de.lng", "other.lng" }, Encoding::Ansi);
    // The user is told at load time already, before putting work into the second column, and again
    // by Save below.
    QCOMPARE(warnings, QStringList { "de.lng and other.lng are the same file; Save writes it once, from de.lng" });
    // The two columns get different texts on purpose. One file cannot hold both, so the result
    // shows that the first column wins and that the second is not written over it afterwards.
    table.setValue(0, 0, QStringLiteral("neu"));
    table.setValue(0, 1, QStringLiteral("ignored"));
    const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout),
                                                englishCollation());
    QCOMPARE(result.warnings, QStringList { "de.lng and other.lng are the same file; it was saved once, from de.lng" });
    QCOMPARE(fixture.read("de.lng"), QByteArray("[S]\r\nk=neu\r\n"));
    // Both names still name one file, a link stays a link.
    QCOMPARE(fixture.read("other.lng"), QByteArray("[S]\r\nk=neu\r\n"));
    // Save must not replace the link by a regular file. With hard links neither name is a symbolic
    // link, hence the negated flag.
    QCOMPARE(QFileInfo(fixture.path("other.lng")).isSymLink(), !hardLink);
    QVERIFY(!QFileInfo(fixture.path("de.lng")).isSymLink());
    // Equal content would also be found in two separate copies. Comparing the identities shows
    // that both names still lead to one file, which replacing the file under a single name would
    // break for hard links.
    QCOMPARE(fileIdentity(fixture.path("de.lng")), fileIdentity(fixture.path("other.lng")));
}

void tst_SaveLayout::namesThatBecomeOneInTheCodePageAreRefused()
{
    LangFixture fixture;
    const QByteArray ru = LangFixture::utf16("[S]\r\nДа=1\r\nНе=2\r\n");
    fixture.write("ru.lng", ru);
    TranslationTable table;
    fixture.load(table, { "ru.lng" });
    SaveOptions options = optionsFor(fixture, Encoding::Ansi);
    // Agreeing to the loss of characters makes sure that the refusal does not come from an
    // unanswered question: the user's consent does not allow merged names.
    options.confirmLoss = [](const QString &) { return true; };
    QCOMPARE(saveError(table, options),
             QStringLiteral("Cannot save \"ru.lng\": [S] Да and [S] Не would become the same name in the "
                            "code page windows-1252, which lacks some of their characters"));
    QCOMPARE(fixture.read("ru.lng"), ru);
}

void tst_SaveLayout::keepLayoutChecksTheEditedColumn_data()
{
    // Rows appended to the loaded table, "section/key=value", the value set in de.lng.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("a line break in an edited value")
        << QStringList { "Menu/Save=two\nlines" }
        << "Cannot save \"de.lng\": [Menu] Save: the value cannot hold a line break or NUL";
    // [Menu] Open was already loaded from the files, so appending it gives the table two rows of
    // that name and Save cannot tell which text belongs on the one line.
    QTest::newRow("a key given twice in the edited column")
        << QStringList { "Menu/Open=again" }
        << "Cannot save \"de.lng\": [Menu] Open: the key is in the table more than once";
    QTest::newRow("names that become one in the code page")
        << QStringList { QStringLiteral("Menu/Да=1"), QStringLiteral("Menu/Не=2") }
        << QStringLiteral("Cannot save \"de.lng\": [Menu] Да and [Menu] Не would become the same "
                          "name in the code page windows-1252, which lacks some of their characters");
}

void tst_SaveLayout::keepLayoutChecksTheEditedColumn()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    LangFixture fixture;
    const QByteArray en("; English\r\n[Menu]\r\nOpen=Open\r\nExit=Exit\r\n");
    const QByteArray de("[Menu]\r\n; Men\xFC\r\nOpen=\xD6\x66\x66nen\r\n");
    fixture.write("en.lng", en);
    fixture.write("de.lng", de);
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, Encoding::Ansi);
    for (const QString &row : rows) {
        // Splits "Menu/Save=two" into the names before the first '=' and the text after it, then
        // the names at the first '/'. Section and key in the rows above must therefore contain
        // neither character where it would split them early.
        const QString names = row.section(u'=', 0, 0);
        const int index = table.appendRow(names.section(u'/', 0, 0), names.section(u'/', 1));
        table.setValue(index, 1, row.section(u'=', 1));
    }
    SaveOptions options = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    options.confirmLoss = [](const QString &) { return true; };
    QCOMPARE(saveError(table, options), error);
    // The checks must be finished before the first write: after a refusal the files are as they
    // were.
    QCOMPARE(fixture.read("en.lng"), en);
    QCOMPARE(fixture.read("de.lng"), de);
}

void tst_SaveLayout::keepsTheFormOfFourByteUtf8_data()
{
    QTest::addColumn<SaveLayout>("layout");
    QTest::addColumn<QByteArray>("file");
    // Both strings hold U+1F600. This one is standard UTF-8 in four bytes; the next encodes the
    // two UTF-16 code units D83D and DE00 separately, in three bytes apiece.
    const QByteArray fourBytes("[S]\r\na=\xF0\x9F\x98\x80\r\n");
    const QByteArray sixBytes("[S]\r\na=\xED\xA0\xBD\xED\xB8\x80\r\n");
    QTest::newRow("four-byte sequences stay four bytes in the sorted rewrite") << SaveLayout::Sorted << fourBytes;
    QTest::newRow("four-byte sequences stay four bytes keeping layout") << SaveLayout::KeepLayout << fourBytes;
    QTest::newRow("per-code-unit sequences stay as they are") << SaveLayout::Sorted << sixBytes;
}

void tst_SaveLayout::keepsTheFormOfFourByteUtf8()
{
    QFETCH(SaveLayout, layout);
    QFETCH(QByteArray, file);
    LangFixture fixture;
    fixture.write("en.lng", file);
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding::Utf8);
    // A new value shows which form the rewrite picks.
    table.setValue(table.appendRow("T", "b"), 0, QString::fromUtf8("\xF0\x9F\x98\x81"));
    saveLanguageFiles(table, optionsFor(fixture, Encoding::Utf8, layout), englishCollation());
    // The byte F0 opens the four-byte form and does not occur in the six-byte one, so it tells
    // which form the new text is expected to take.
    const bool four = file.contains("\xF0");
    // [T] comes after [S] both as an appended section and in sorted order, so one expectation
    // serves both layouts: the file's own bytes followed by the new section.
    QCOMPARE(fixture.read("en.lng"),
             file + (four ? QByteArray("[T]\r\nb=\xF0\x9F\x98\x81\r\n") : QByteArray("[T]\r\nb=\xED\xA0\xBD\xED\xB8\x81\r\n")));
}

void tst_SaveLayout::keepsTheBytesOfValuesReadWithTheAnsiFallback_data()
{
    QTest::addColumn<SaveLayout>("layout");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("after");
    // Cyrillic in windows-1251 bytes, no UTF-8: read in the code page (windows-1252 here).
    const QByteArray file("[S]\r\nb=\xCF\xF0\xE8\xE2\xE5\xF2\r\na=x\r\n");
    // The bytes are not valid UTF-8: CF opens a two-byte sequence, but F0 cannot continue it.
    // Converting the text read through the code page to UTF-8 would change them, so an unedited
    // value has to go back as its original bytes.
    QTest::newRow("sorted rewrite in UTF-8 writes the bytes it read")
            << SaveLayout::Sorted << Encoding::Utf8 << QByteArray("[S]\r\na=y\r\nb=\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
    // Here b stays before a, as in the file, and just the edited line differs.
    QTest::newRow("keep-layout Save in UTF-8 writes them too")
            << SaveLayout::KeepLayout << Encoding::Utf8 << QByteArray(file).replace("a=x", "a=y");
    QTest::newRow("ANSI writes them as the code page reads them")
            << SaveLayout::Sorted << Encoding::Ansi << QByteArray("[S]\r\na=y\r\nb=\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
}

void tst_SaveLayout::keepsTheBytesOfValuesReadWithTheAnsiFallback()
{
    QFETCH(SaveLayout, layout);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, after);
    LangFixture fixture;
    fixture.write("ru.lng", "[S]\r\nb=\xCF\xF0\xE8\xE2\xE5\xF2\r\na=x\r\n");
    TranslationTable table;
    fixture.load(table, { "ru.lng" }, Encoding::Utf8);
    // Editing the neighbouring key makes the file one that has to be written, so the bytes of b
    // must pass through a real rewrite instead of lying untouched on disk.
    table.setValue(table.find("S", "a"), 0, QStringLiteral("y"));
    SaveOptions options = optionsFor(fixture, encoding, layout);
    options.confirmLoss = [](const QString &) { return true; };
    saveLanguageFiles(table, options, englishCollation());
    QCOMPARE(fixture.read("ru.lng"), after);
}

// Mixes a UTF-16 file, a UTF-8 file and a column without a file, and gives the three the same text
// outside ASCII so that the encoding shows in the bytes.
void tst_SaveLayout::eachFileInTheEncodingItWasReadIn()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\nk=v\r\n"));
    fixture.write("de.lng", "[S]\r\nk=w\r\n");
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng", "fr.lng" }, Encoding::Utf8);
    for (int language = 0; language < 3; ++language)
        table.setValue(0, language, QStringLiteral("é"));
    // ANSI is the encoding asked for here, but encodingAsRead overrides it: in windows-1252 é
    // would be the single byte E9, while the files below hold UTF-16 or the UTF-8 pair C3 A9.
    SaveOptions options = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    options.encodingAsRead = true;
    saveLanguageFiles(table, options, englishCollation());
    QCOMPARE(fixture.read("en.lng"), LangFixture::utf16("[S]\r\nk=é\r\n"));
    QCOMPARE(fixture.read("de.lng"), QByteArray("[S]\r\nk=\xC3\xA9\r\n"));
    // There was no fr.lng to take an encoding from, so the new file uses the one given to Load,
    // UTF-8, and not the ANSI of the options.
    QCOMPARE(fixture.read("fr.lng"), QByteArray("[S]\r\nk=\xC3\xA9\r\n"));
}

// Keeping layout in the encoding each file was read in, Save rebuilding a file (no digest of
// Load's to tell it is unchanged) gives its bytes again, also where the file is a byte-order
// mark alone; UTF-16 is written little-endian only, so a big-endian file comes back
// little-endian with the same text.
void tst_SaveLayout::fileKeptAsReadGivesItsBytesAgain_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("readAs");
    QTest::addColumn<QByteArray>("after");
    QByteArray bigEndian = LangFixture::utf16("[S]\r\nk=v\r\n");
    // Swaps the two bytes of each UTF-16 code unit to turn the little-endian text into big-endian.
    for (qsizetype i = 0; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    QTest::newRow("UTF-16 little-endian mark alone")
        << QByteArray("\xFF\xFE") << Encoding::Utf8 << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-8 mark alone")
        << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8 << QByteArray("\xEF\xBB\xBF");
    // A mark by itself still decides the encoding, whatever encoding Load was told to use. The
    // file has no text, but its two bytes come back in little-endian order.
    QTest::newRow("UTF-16 big-endian mark alone, read as UTF-8")
        << QByteArray("\xFE\xFF") << Encoding::Utf8 << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16 big-endian mark alone, read as ANSI")
        << QByteArray("\xFE\xFF") << Encoding::Ansi << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16 big-endian with a key")
        << bigEndian << Encoding::Utf8 << LangFixture::utf16("[S]\r\nk=v\r\n");
}

void tst_SaveLayout::fileKeptAsReadGivesItsBytesAgain()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, readAs);
    QFETCH(QByteArray, after);
    LangFixture fixture;
    fixture.write("en.lng", bytes);
    TranslationTable table;
    fixture.load(table, { "en.lng" }, readAs);
    // This is a copy, so the changed form has to be set on the table again. Emptying cells takes
    // away what lets Save recognise the column as unchanged, and the file must really be rebuilt
    // from its lines.
    LanguageFileForm form = table.languageFileForm(0);
    form.cells.clear();
    table.setLanguageFileForm(0, form);
    SaveOptions options = optionsFor(fixture, readAs, SaveLayout::KeepLayout);
    options.encodingAsRead = true;
    const SaveResult result = saveLanguageFiles(table, options, englishCollation());
    // Compared as hex because the bytes are mostly unprintable and a failure message would
    // otherwise be hard to read.
    QCOMPARE(fixture.read("en.lng").toHex(), after.toHex());
    // A rebuilt file equal to the one on disk is not written. The big-endian rows differ from
    // their result and so must be listed as written.
    QCOMPARE(result.written.isEmpty(), bytes == after);
}

// Keeping layout, a column whose cells are what Load read (or what the last Save wrote) is
// its file's bytes already: sorted, edited and edited back, or converted and saved again.
void tst_SaveLayout::tableAsLoadedWritesNothingWhateverItsOrder()
{
    LangFixture fixture;
    const QByteArray en("; c\r\n[Z]\r\nz=1\r\n[A]\r\na=2\r\n");
    fixture.write("en.lng", en);
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding::Ansi);
    const SaveOptions keep = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    // Sorting puts [A] before [Z] in the table while the file has them the other way round. The
    // column must still be recognised, so the comparison cannot depend on the order of rows.
    table.sort(englishCollation());
    QCOMPARE(saveLanguageFiles(table, keep, englishCollation()).written, QStringList());
    // Changed and changed back: what counts is the present text, not whether a setter was called
    // since Load.
    table.setValue(table.find("A", "a"), 0, QStringLiteral("edited"));
    table.setValue(table.find("A", "a"), 0, QStringLiteral("2"));
    QCOMPARE(saveLanguageFiles(table, keep, englishCollation()).written, QStringList());
    QCOMPARE(fixture.read("en.lng"), en);

    const SaveOptions toUnicode = optionsFor(fixture, Encoding::Unicode, SaveLayout::KeepLayout);
    // No cell differs, but the file is ANSI and Unicode is asked for, so it has to be converted.
    // The comment and the order of sections are carried over.
    QCOMPARE(saveLanguageFiles(table, toUnicode, englishCollation()).written, QStringList { fixture.path("en.lng") });
    QCOMPARE(fixture.read("en.lng"), LangFixture::utf16("; c\r\n[Z]\r\nz=1\r\n[A]\r\na=2\r\n"));
    // The first conversion must have updated the recorded encoding as well as the cells, or the
    // file would be converted on each further Save.
    QCOMPARE(saveLanguageFiles(table, toUnicode, englishCollation()).written, QStringList());
    table.setValue(table.find("Z", "z"), 0, QStringLiteral("3"));
    QCOMPARE(saveLanguageFiles(table, toUnicode, englishCollation()).written, QStringList { fixture.path("en.lng") });
    // The table has been sorted since the start of the test, yet [Z] still precedes [A] here: a
    // keep-layout Save takes its order from the file.
    QCOMPARE(fixture.read("en.lng"), LangFixture::utf16("; c\r\n[Z]\r\nz=3\r\n[A]\r\na=2\r\n"));
}

namespace {

// The ways in which a table can change after Load, one per data row. A new way of changing cells
// in TranslationTable belongs here too, so that Save is shown to notice it.
enum class Edit {
    Text, TextRemoved, TextThroughItsField, KeyRenamed, SectionRenamed, RowRemoved,
    RowInsertedWithText, ColumnReplaced, RowOfAbsentCellsAdded, Sorted, TextEditedAndRestored,
    CopyEdited
};

// Makes one kind of change, aimed at the row [Menu] Open and, where a single column is meant, at
// column 1, which is de.lng in the calling test.
void edit(TranslationTable &table, Edit edit)
{
    // The row is looked up before the switch because renaming or removing it would make a later
    // search fail. The index is not used again after a case has moved or removed rows.
    const int open = table.find("Menu", "Open");
    switch (edit) {
    case Edit::Text:
        table.setValue(open, 1, QStringLiteral("Auf"));
        break;
    case Edit::TextRemoved:
        table.setValue(open, 1, std::nullopt);
        break;
    case Edit::TextThroughItsField:
        table.setCell(open, TranslationTable::languageField(1), QStringLiteral("Auf"));
        break;
    case Edit::KeyRenamed:
        table.setKey(open, QStringLiteral("Opened"));
        break;
    case Edit::SectionRenamed:
        table.setSection(open, QStringLiteral("File"));
        break;
    case Edit::RowRemoved:
        table.removeRow(open);
        break;
    case Edit::RowInsertedWithText:
        table.insertRow(0, TableRow { QStringLiteral("Menu"), QStringLiteral("New"),
                                      { std::nullopt, QStringLiteral("Neu") } });
        break;
    // Hands over a whole new column in which just the Open row is given a text, so the German text
    // of Exit is not carried over. The column is made with the table's row count to match its
    // rows.
    case Edit::ColumnReplaced: {
        TextColumn column(table.rowCount());
        column.setText(open, u"Auf");
        table.setLanguageColumn(1, column);
        break;
    }
    case Edit::RowOfAbsentCellsAdded:
        table.appendRow(QStringLiteral("Menu"), QStringLiteral("New"));
        break;
    case Edit::Sorted:
        table.sort(englishCollation());
        break;
    // The restored text must equal the loaded one character for character: \xD6 is Ö, the byte the
    // file holds in windows-1252.
    case Edit::TextEditedAndRestored:
        table.setValue(open, 1, QStringLiteral("Auf"));
        table.setValue(open, 1, QStringLiteral("\xD6\x66\x66nen"));
        break;
    // Nothing is done here because the test makes this edit itself, on its copy of the loaded
    // table.
    case Edit::CopyEdited:
        break; // below
    }
}

} // namespace

// Has to follow the enum and precede its use in addColumn() below, and must stand outside the
// unnamed namespace, which is why that namespace is closed first.
Q_DECLARE_METATYPE(Edit)

void tst_SaveLayout::everyKindOfEditSinceLoadIsWritten_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("written");
    const QStringList none;
    const QStringList de { "de.lng" };
    const QStringList both { "en.lng", "de.lng" };
    QTest::newRow("a text changed") << Edit::Text << de;
    QTest::newRow("a text removed") << Edit::TextRemoved << de;
    QTest::newRow("a text changed through its field") << Edit::TextThroughItsField << de;
    // Renaming touches no text, but both files have an Open line whose name changes, so both must
    // be written.
    QTest::newRow("a key renamed changes every column with a text in its row") << Edit::KeyRenamed << both;
    QTest::newRow("a section renamed changes every column with a text in its row") << Edit::SectionRenamed << both;
    QTest::newRow("a row removed") << Edit::RowRemoved << both;
    // The new row goes in at index 0 and moves the others down by one. The English cell in it is
    // absent, so en.lng must be recognised although its texts now sit at other row numbers.
    QTest::newRow("a row inserted with a text in one column") << Edit::RowInsertedWithText << de;
    QTest::newRow("a whole column replaced") << Edit::ColumnReplaced << de;
    // A key without a text in either column has no line in either file, so there is nothing to
    // write.
    QTest::newRow("a row of absent cells added changes no file") << Edit::RowOfAbsentCellsAdded << none;
    QTest::newRow("sorting changes no file") << Edit::Sorted << none;
    QTest::newRow("a text edited and restored changes no file") << Edit::TextEditedAndRestored << none;
    QTest::newRow("a copy of the table edited") << Edit::CopyEdited << de;
}

// Save must not take a column for the one Load read once anything in it changed, whatever the
// way of the change, nor write a file for changes that leave the cells as they were.
void tst_SaveLayout::everyKindOfEditSinceLoadIsWritten()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, written);
    LangFixture fixture;
    fixture.write("en.lng", "; English\r\n[Menu]\r\nOpen=Open\r\nExit=Exit\r\n");
    fixture.write("de.lng", "[Menu]\r\n; Men\xFC\r\nOpen=\xD6\x66\x66nen\r\nExit=Beenden\r\n");
    TranslationTable loaded;
    fixture.load(loaded, { "en.lng", "de.lng" }, Encoding::Ansi);
    // The edits are made on a copy. It must carry over what Load recorded about the files, since
    // Save does not write a column that was not loaded from its file.
    TranslationTable table = loaded;
    // The variable fetched above hides the function of the same name, hence the :: in the other
    // branch.
    if (edit == Edit::CopyEdited)
        table.setValue(table.find("Menu", "Open"), 1, QStringLiteral("Auf"));
    else
        ::edit(table, edit);

    const SaveResult result = saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout),
                                                englishCollation());
    QStringList expected;
    for (const QString &name : written)
        expected << fixture.path(name);
    QCOMPARE(result.written, expected);
    // Loaded again, the files hold the table's cells.
    TranslationTable reloaded;
    fixture.load(reloaded, { "en.lng", "de.lng" }, Encoding::Ansi);
    // Save kept the layout, so the rows can come back in another order than the table has them.
    // Sorting both sides leaves just the cells to compare.
    table.sort(englishCollation());
    reloaded.sort(englishCollation());
    QStringList cells = describeRows(table);
    // A row with both cells absent is written to no file and cannot come back from the reload, so
    // it is taken out of the expectation.
    cells.removeAll(QStringLiteral("Menu/New: - | -"));
    QCOMPARE(describeRows(reloaded), cells);
    // And Save, asked again, finds nothing left to write.
    QCOMPARE(saveLanguageFiles(table, optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout),
                               englishCollation()).written, QStringList());
}

// Columns longer than the pieces of rows their digests are taken in: edits restored in any
// piece leave the files alone, an edit in one piece writes its file and only that.
void tst_SaveLayout::columnsOfManyRowsAreToldFromTheirDigests()
{
    LangFixture fixture;
    QByteArray en("; many keys\r\n");
    QByteArray de;
    // Gives 12,000 rows over three sections that repeat the same key names. German leaves out the
    // keys divisible by 3, so its column has absent cells spread throughout.
    for (int section = 0; section < 3; ++section) {
        en += "[S" + QByteArray::number(section) + "]\r\n";
        de += "[S" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 4000; ++key) {
            const QByteArray name = "k" + QByteArray::number(key);
            en += name + "=text " + name + "\r\n";
            if (key % 3 != 0)
                de += name + "=Text " + name + "\r\n";
        }
    }
    fixture.write("en.lng", en);
    fixture.write("de.lng", de);
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, Encoding::Ansi);
    const SaveOptions keep = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    // The row lies near the end of the table, far from the edit in [S1] made later. 3998 is not
    // divisible by 3, so German has a text here that can be edited and restored.
    const int last = table.find("S2", "k3998");
    table.setValue(last, 0, QStringLiteral("edited"));
    table.setValue(last, 0, QStringLiteral("text k3998"));
    table.setValue(last, 1, QStringLiteral("edited"));
    table.setValue(last, 1, QStringLiteral("Text k3998"));
    QCOMPARE(saveLanguageFiles(table, keep, englishCollation()).written, QStringList());

    // Now one column has a lasting edit in the middle while the other has an edit near the end
    // that is taken back. Just the first may lead to a write.
    table.setValue(table.find("S1", "k2000"), 1, QStringLiteral("Neu"));
    table.setValue(last, 0, QStringLiteral("edited"));
    table.setValue(last, 0, QStringLiteral("text k3998"));
    QCOMPARE(saveLanguageFiles(table, keep, englishCollation()).written, QStringList { fixture.path("de.lng") });
    // The key occurs in all three sections, so the search starts at [S1]. The 16 bytes replaced
    // below are the length of "k2000=Text k2000".
    const qsizetype edited = de.indexOf("k2000=Text k2000", de.indexOf("[S1]"));
    QCOMPARE(fixture.read("de.lng"), QByteArray(de).replace(edited, 16, "k2000=Neu"));
    QCOMPARE(fixture.read("en.lng"), en);
}

// Keeping layout, the file of an edited column that another program changed since Load is
// written, once the user agrees, from the lines it has now: theirs stay, the table's texts win.
void tst_SaveLayout::anEditedFileChangedOnDiskIsWrittenFromItsNewLines()
{
    LangFixture fixture;
    fixture.write("en.lng", "[Menu]\r\nOpen=Open\r\nExit=Exit\r\n");
    fixture.write("de.lng", "[Menu]\r\nOpen=Offnen\r\nExit=Beenden\r\n");
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, Encoding::Ansi);
    table.setValue(table.find("Menu", "Open"), 1, QStringLiteral("\u00D6ffnen"));
    // The other program added a comment, swapped the two keys, changed the text of Exit and added
    // New. The result checked below shows what becomes of these changes.
    fixture.write("de.lng", "; checked\r\n[Menu]\r\nExit=Ende\r\nOpen=Offnen\r\nNew=Neu\r\n");
    SaveOptions options = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    QStringList asked;
    options.confirmOverwrite = [&](const QString &question) {
        asked << question;
        return true;
    };
    const SaveResult result = saveLanguageFiles(table, options, englishCollation());
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].endsWith(QStringLiteral("since they were loaded; saving would overwrite that:\nde.lng")));
    QCOMPARE(result.written, QStringList { fixture.path("de.lng") });
    // The comment and the new order of keys stay. Exit goes back to the table's Beenden although
    // that cell was not edited, Open gets the edited text, and New, which has no row in the table,
    // is left out.
    QCOMPARE(fixture.read("de.lng"), QByteArray("; checked\r\n[Menu]\r\nExit=Beenden\r\nOpen=\xD6\x66\x66nen\r\n"));
    // The merged file is now the recorded state, so the second Save neither writes nor asks again.
    QCOMPARE(saveLanguageFiles(table, options, englishCollation()).written, QStringList());
    QCOMPARE(asked.size(), 1);
}

void tst_SaveLayout::aBigFileChangedOnDiskWithItsSizeIsNoticed_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("UTF-8, a text changed deep in the file") << Encoding::Utf8 << false;
    QTest::newRow("UTF-8, the last text changed") << Encoding::Utf8 << true;
    QTest::newRow("ANSI, a text changed deep in the file") << Encoding::Ansi << false;
    QTest::newRow("ANSI, the last text changed") << Encoding::Ansi << true;
}

// Load reads a big file in pieces and digests it as it reads: a change of one letter far
// from the start, the size kept, is still a change.
void tst_SaveLayout::aBigFileChangedOnDiskWithItsSizeIsNoticed()
{
    QFETCH(Encoding, encoding);
    QFETCH(bool, atTheEnd);
    LangFixture fixture;
    QByteArray en = "[S]\r\n";
    QByteArray de = "[S]\r\n";
    for (int key = 0; key < 60000; ++key) {
        en += "k" + QByteArray::number(key) + "=Text " + QByteArray::number(key) + "\r\n";
        de += "k" + QByteArray::number(key) + "=Wort " + QByteArray::number(key) + "\r\n";
    }
    // Guards the size the test depends on. The 50,000 five-digit keys take 19 bytes a line,
    // 950,000 in total, against a limit of 786,432.
    QVERIFY(de.size() > 3 * 256 * 1024);
    fixture.write("en.lng", en);
    fixture.write("de.lng", de);
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, encoding);
    // The column needs an edit of its own: the question about overwriting concerns a file that
    // Save is about to write.
    table.setValue(table.find("S", "k1"), 1, QStringLiteral("Neu"));
    QByteArray changed = de;
    // The line of key 45000 starts about 833,000 bytes into the file, and the other case changes
    // its last line. Replacing four letters by four keeps the size, so a comparison of sizes
    // cannot find the change.
    const qsizetype at = atTheEnd ? changed.lastIndexOf("Wort") : changed.indexOf("Wort 45000");
    changed.replace(at, 4, "WORT");
    fixture.write("de.lng", changed);
    SaveOptions options = optionsFor(fixture, encoding, SaveLayout::KeepLayout);
    QStringList asked;
    options.confirmOverwrite = [&](const QString &question) {
        asked << question;
        // Refusing makes Save leave the file alone, so the other program's version must still be
        // there at the end.
        return false;
    };
    saveLanguageFiles(table, options, englishCollation());
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].endsWith(QStringLiteral("de.lng")));
    QCOMPARE(fixture.read("de.lng"), changed);
}

void tst_SaveLayout::asksBeforeLosingCharactersOfComments()
{
    LangFixture fixture;
    // The Cyrillic stands in a comment and in the name of a section without keys. Neither belongs
    // to a cell of the table, so a check of the cells alone would miss the loss.
    const QByteArray ru = LangFixture::utf16("; Переводчик\r\n[S]\r\nk=v\r\n[Пусто]\r\n");
    fixture.write("ru.lng", ru);
    TranslationTable table;
    fixture.load(table, { "ru.lng" });
    SaveOptions options = optionsFor(fixture, Encoding::Ansi, SaveLayout::KeepLayout);
    // The count is 10 letters in the comment plus 5 in the section name; spaces, brackets and the
    // semicolon exist in the code page.
    const QString question = QStringLiteral("The code page windows-1252 lacks characters of the comments "
                                            "and other lines of these files; they will be written as "
                                            "'?':\nru.lng: 15 character(s)");
    // With no callback to ask, Save fails with the question as its error message instead of losing
    // characters silently.
    QCOMPARE(saveError(table, options), question);
    QStringList asked;
    options.confirmLoss = [&](const QString &text) {
        asked << text;
        return false;
    };
    QVERIFY(saveLanguageFiles(table, options, englishCollation()).cancelled);
    QCOMPARE(asked, QStringList { question });
    QCOMPARE(fixture.read("ru.lng"), ru);
    // After the refusal the directory holds just the original. Hidden files are listed too, so
    // that a temporary file left behind by the cancelled Save would show.
    QCOMPARE(QDir(fixture.path("")).entryList(QDir::Files | QDir::Hidden), QStringList { "ru.lng" });
    options.confirmLoss = [](const QString &) { return true; };
    saveLanguageFiles(table, options, englishCollation());
    // Once the user agrees, each lost letter becomes one '?', while the empty section and its
    // place in the file are kept.
    QCOMPARE(fixture.read("ru.lng"), QByteArray("; ??????????\r\n[S]\r\nk=v\r\n[?????]\r\n"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_SaveLayout)
#include "tst_savelayout.moc"
