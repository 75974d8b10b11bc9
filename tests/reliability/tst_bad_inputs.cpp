/*
 * Feeds damaged, odd and very large inputs to the loader and to the commands convert and import,
 * and checks the messages, the exit status and the bytes on disk. The table in badFiles serves two
 * tests: load calls the loader within the process, convert runs the program, and each fetches only
 * the columns it needs. import has a table of JSON documents. Each row gets a new temporary folder
 * in which a good file stands beside the bad input, so harm to a neighbour shows as well. Folder
 * entries are listed before and after a command to notice files left behind or lost.
 */
#include "reliability_support.h"

#include <load.h>
#include <translation_table.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// What a bad input is on disk before the command runs.
enum class Fixture { File, Folder, NamedPipe, Nothing };
// What the bad input is on disk afterwards.
enum class After { Unchanged, Written, Absent };

// Pure ASCII, with CRLF line ends and a single key, so a sorted rewrite in ANSI or UTF-8 gives the
// same bytes again. convertedGoodFile relies on that, and load looks for this very key.
const QByteArray GoodFile("[Menu]\r\nOpen=Open\r\n");
const QString CodePageName = QStringLiteral("windows-1252");

QString encodingArgument(Encoding encoding)
{
    return encodingName(encoding).toLower();
}

// What good.lng must hold after a successful conversion. Only UNICODE changes the bytes, since
// ASCII text is the same in ANSI and UTF-8.
QByteArray convertedGoodFile(Encoding encoding)
{
    return encoding == Encoding::Unicode ? utf16File(QString::fromLatin1(GoodFile)) : GoodFile;
}

// The start of an executable, holding a section and a key by chance.
QByteArray binaryFile()
{
    // The literal is split after \x7F because a hex escape takes in every hex digit that follows,
    // and the E would become part of it. The NUL bytes are added as arrays of a given length,
    // since a literal passed alone ends at its first NUL.
    return QByteArray("\x7F"
                      "ELF\x02\x01\x01")
        + QByteArray(9, '\0') + "[a]\nb=c\n" + QByteArray(4, '\0');
}

// The numbers are padded to seven digits, k0000000 to k0999999, so the order of counting is also
// the alphabetical order. The sorted rewrite must therefore give back exactly these bytes, which
// the row with a million keys expects.
QByteArray millionKeys()
{
    QByteArray bytes("[Menu]\r\n");
    for (int key = 0; key < 1000000; ++key)
        bytes += "k" + QByteArray::number(key).rightJustified(7, '0') + "=v\r\n";
    return bytes;
}

// The expected lines with %1 standing for the folder.
QStringList inFolder(QStringList lines, const QString &folder)
{
    // Works on a copy, as lines is passed by value. replace leaves a line without %1 alone, where
    // arg would print a warning.
    for (QString &line : lines)
        line.replace(QStringLiteral("%1"), folder);
    return lines;
}

// Fixture::Nothing creates nothing and ignores the bytes. Callers write good.lng after this, so a
// row may use good.lng under a second name as its input. A failed QVERIFY ends only this helper,
// not the test that called it.
void prepare(const QString &path, Fixture fixture, const QByteArray &bytes)
{
    if (fixture == Fixture::File)
        writeBytes(path, bytes);
    else if (fixture == Fixture::Folder)
        QVERIFY(QDir().mkpath(path));
    else if (fixture == Fixture::NamedPipe)
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
}

} // namespace

// Needed for the enums to serve as columns of a test table.
Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(After)

// Bad inputs for Load, convert and import. Each gives its message, and no file is lost or left
// partly written: every file is as it was, or completely written anew.
class TestBadInputs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the data of a test by the suffix _data, so both functions exist only to fill
    // the same table for their test.
    void load_data() { badFiles(); }
    void load();
    void convert_data() { badFiles(); }
    void convert();
    void import_data();
    void import();

private:
    void badFiles();
};

// One bad input at a time, listed before a good file: the name it is listed as, what it is,
// the encodings of the conversion, the warnings of Load and the number of keys it loads, and
// how convert ends: exit status, standard error without the "wrote" lines (%1 stands for the
// folder), and what the bad input is afterwards.
void TestBadInputs::badFiles()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("from");
    QTest::addColumn<Encoding>("to");
    QTest::addColumn<QStringList>("loadWarnings");
    QTest::addColumn<int>("loadedKeys");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errorLines");
    QTest::addColumn<After>("after");
    // The exact bytes expected for After::Written. Rows with another outcome leave it empty, and
    // convert does not look at it for them.
    QTest::addColumn<QByteArray>("written");

    const QString bad = QStringLiteral("bad.lng");
    // Warnings of Load, where a bad file is left out and the rest is still loaded. convert ends
    // with an error for the same input, because there the bad file is listed first and so is the
    // reference.
    const QStringList notLanguageFile { QStringLiteral(
        "bad.lng is not a language file (it holds NUL bytes); it was not loaded, "
        "and Save leaves it as it is") };
    const QStringList noKey { QStringLiteral("bad.lng holds no key (is it a language file?); Save "
                                             "leaves it as it is") };
    // convert fails at once when the reference (the first file) is no language file it can read.
    const auto refused = [](const QString &name, const QString &why) {
        return QStringList { QStringLiteral("verbatrix-cli: %1: %2").arg(name, why) };
    };
    const QString holdsNul = QStringLiteral("is not a language file (it holds NUL bytes)");
    // This table is built twice, once for load and once for convert, so its large inputs cost
    // their time twice. Within one build the rows share the arrays, as QByteArray copies its bytes
    // only on a change.
    const QByteArray hugeValue = "[Menu]\r\nText=" + QByteArray(100 * 1000 * 1000, 'x') + "\r\n";
    const QByteArray manyKeys = millionKeys();
    // A high surrogate, an x and a low surrogate: the x keeps the two from forming a pair, so
    // neither is a valid character.
    const QString surrogates = QStringLiteral("[Menu]\r\nOpen=") + QChar(0xD800) + u'x'
        + QChar(0xDC00) + QStringLiteral("\r\n");

    // An empty file has no key either, but unlike a file full of other text it gives no warning.
    // Written in UNICODE it consists of the byte-order mark alone.
    QTest::newRow("empty file is an empty column and written anew")
        << bad << Fixture::File << QByteArray("") << Encoding::Ansi << Encoding::Unicode
        << QStringList() << 0 << 0 << QStringList() << After::Written << QByteArray("\xFF\xFE");
    // Zero bytes are expected, yet the file must still be there. The comparison of bytes cannot
    // tell, since a null and an empty QByteArray are equal; the comparison of the folder entries
    // does.
    QTest::newRow("empty file written in ANSI stays, Save never removing a file")
        << bad << Fixture::File << QByteArray("") << Encoding::Ansi << Encoding::Ansi
        << QStringList() << 0 << 0 << QStringList() << After::Written << QByteArray("");
    QTest::newRow("binary file is left out and left as it is")
        << bad << Fixture::File << binaryFile() << Encoding::Ansi << Encoding::Unicode
        << notLanguageFile << 0 << 1 << refused(bad, holdsNul) << After::Unchanged << QByteArray();
    QTest::newRow("byte-order mark and nothing else stays just that")
        << bad << Fixture::File << QByteArray("\xFF\xFE") << Encoding::Unicode << Encoding::Unicode
        << QStringList() << 0 << 0 << QStringList() << After::Written << QByteArray("\xFF\xFE");
    // The added x makes the number of bytes odd. Everything before it is read and written back,
    // and a warning leaves the exit status at 0.
    QTest::newRow("UTF-16 with an odd number of bytes loses only the half character")
        << bad << Fixture::File << utf16File(QStringLiteral("[Menu]\r\nOpen=Open\r\n")) + 'x'
        << Encoding::Unicode << Encoding::Unicode
        << QStringList { QStringLiteral(
               "bad.lng: the file ends in half a UTF-16 character, which was ignored") }
        << 1 << 0
        << QStringList { QStringLiteral("warning: bad.lng: the file ends in half a UTF-16 "
                                        "character, which was ignored") }
        << After::Written << utf16File(QStringLiteral("[Menu]\r\nOpen=Open\r\n"));
    // The text is written as the same 16-bit units that were read, so the file must come out byte
    // for byte as it was.
    QTest::newRow("unpaired surrogates survive UNICODE")
        << bad << Fixture::File << utf16File(surrogates) << Encoding::Unicode << Encoding::Unicode
        << QStringList() << 1 << 0 << QStringList() << After::Written << utf16File(surrogates);
    // Loading works and finds the key; only the target code page cannot hold the surrogates. The
    // check must come before the first write, so good.lng has to keep its old bytes too. The
    // program's prefix stands only on the first line of the message.
    QTest::newRow("unpaired surrogates stop ANSI before any file is written")
        << bad << Fixture::File << utf16File(surrogates) << Encoding::Unicode << Encoding::Ansi
        << QStringList() << 1 << 1
        << QStringList { QStringLiteral("verbatrix-cli: The code page windows-1252 lacks "
                                        "characters of these files; they will be written as "
                                        "'?':"),
               QStringLiteral("bad.lng: 1 text(s)"),
               QStringLiteral("Give --allow-lossy to write them anyway.") }
        << After::Unchanged << QByteArray();
    // The length is given because the array would otherwise end at the NUL: 8 bytes for the
    // section line, 7 for "Open=Op", 1 for the NUL, 2 for "en" and 2 for the line end make 20.
    QTest::newRow("NUL byte inside a line makes the file no language file")
        << bad << Fixture::File << QByteArray("[Menu]\r\nOpen=Op\0en\r\n", 20) << Encoding::Ansi
        << Encoding::Unicode << notLanguageFile << 0 << 1 << refused(bad, holdsNul)
        << After::Unchanged << QByteArray();
    // In UTF-16 every ASCII character has a zero byte, so what counts here is the NUL character
    // after decoding, not a zero byte in the file.
    QTest::newRow("NUL character inside a UTF-16 line likewise")
        << bad << Fixture::File
        << utf16File(QStringLiteral("[Menu]\r\nOpen=Op") + QChar(0) + QStringLiteral("en"))
        << Encoding::Unicode << Encoding::Ansi << notLanguageFile << 0 << 1
        << refused(bad, holdsNul) << After::Unchanged << QByteArray();
    // Text without a section or a key is refused like a binary file, but with a message of its
    // own.
    QTest::newRow("100 MB line without a line break holds no key and is left as it is")
        << bad << Fixture::File << QByteArray(100 * 1000 * 1000, 'a') << Encoding::Ansi
        << Encoding::Unicode << noKey << 0 << 1
        << refused(bad, QStringLiteral("holds no key; is it a language file?")) << After::Unchanged
        << QByteArray();
    // The value is ASCII, so the conversion from ANSI to UTF-8 must give the same bytes; one that
    // was cut off would differ.
    QTest::newRow("100 MB value on one line is written whole")
        << bad << Fixture::File << hugeValue << Encoding::Ansi << Encoding::Utf8 << QStringList()
        << 1 << 0 << QStringList() << After::Written << hugeValue;
    QTest::newRow("a million keys are all written")
        << bad << Fixture::File << manyKeys << Encoding::Ansi << Encoding::Ansi << QStringList()
        << 1000000 << 0 << QStringList() << After::Written << manyKeys;
    // The section ends in CR, b=2 in LF, a=1 in CRLF, and c=3 in nothing. All three keys are
    // found, and the file is written sorted as a, b, c with CRLF after every line, the last one
    // included.
    QTest::newRow("mixed LF, CR and CRLF line ends are read alike and written as CRLF")
        << bad << Fixture::File << QByteArray("[Menu]\rb=2\na=1\r\nc=3") << Encoding::Ansi
        << Encoding::Ansi << QStringList() << 3 << 0 << QStringList() << After::Written
        << QByteArray("[Menu]\r\na=1\r\nb=2\r\nc=3\r\n");
    // The first three bytes are the mark. Without being skipped they would stand before the
    // bracket of the section line. The warning comes from writing, not from loading, so the list
    // for Load is empty.
    QTest::newRow("UTF-8 byte-order mark is skipped and not written back by the sorted rewrite")
        << bad << Fixture::File << QByteArray("\xEF\xBB\xBF[Menu]\r\nOpen=\xC3\xA9\r\n")
        << Encoding::Utf8 << Encoding::Utf8 << QStringList() << 1 << 0
        << QStringList { QStringLiteral("warning: bad.lng: the UTF-8 byte-order mark dropped; "
                                        "--keep-layout keeps it") }
        << After::Written << QByteArray("[Menu]\r\nOpen=\xC3\xA9\r\n");
    const QStringList notUtf8 { QStringLiteral(
        "bad.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; Save keeps their bytes unless they are edited") };
    // C0 AF is an overlong form of the slash, which UTF-8 forbids. Read in windows-1252 the two
    // bytes are U+00C0 and U+00AF, and these are what the UTF-16 file must hold.
    QTest::newRow("overlong UTF-8 is read as ANSI text, with a warning")
        << bad << Fixture::File << QByteArray("[Menu]\r\nOpen=\xC0\xAF\r\n") << Encoding::Utf8
        << Encoding::Unicode << notUtf8 << 1 << 0
        << QStringList { QStringLiteral("warning: ") + notUtf8[0] } << After::Written
        << utf16File(QStringLiteral("[Menu]\r\nOpen=\u00C0\u00AF\r\n"));
    // E2 82 begins a character of three bytes, but the line ends before the third. In windows-1252
    // the two bytes are U+00E2 and U+201A; the "ab" before them is the same either way.
    QTest::newRow("truncated UTF-8 is read as ANSI text, with a warning")
        << bad << Fixture::File << QByteArray("[Menu]\r\nOpen=ab\xE2\x82\r\n") << Encoding::Utf8
        << Encoding::Unicode << notUtf8 << 1 << 0
        << QStringList { QStringLiteral("warning: ") + notUtf8[0] } << After::Written
        << utf16File(QStringLiteral("[Menu]\r\nOpen=ab\u00E2\u201A\r\n"));
    const QStringList folder { QStringLiteral("Cannot read bad.lng: it is a folder") };
    QTest::newRow("list item that is a folder is left as it is")
        << bad << Fixture::Folder << QByteArray() << Encoding::Unicode << Encoding::Unicode
        << folder << 0 << 1 << refused(bad, QStringLiteral("is a folder, not a language file"))
        << After::Unchanged << QByteArray();
    const QStringList pipe { QStringLiteral("Cannot read bad.lng: it is not a regular file") };
    // Opening a pipe for reading blocks until something writes to it. The program must find out
    // what it is without opening it; otherwise runCli, which waits without a limit, would never
    // return.
    QTest::newRow("named pipe is never read and left as it is")
        << bad << Fixture::NamedPipe << QByteArray() << Encoding::Ansi << Encoding::Unicode << pipe
        << 0 << 1 << refused(bad, QStringLiteral("cannot be read: it is not a regular file"))
        << After::Unchanged << QByteArray();
    const QString sameFile = QStringLiteral("./good.lng and good.lng are the same file; ");
    // The fixture is Nothing because good.lng, which the test writes itself, is the input here
    // under a second name. Two warnings are expected of convert, one from loading and one from
    // saving, while load sees only the first.
    QTest::newRow("one file listed twice under two names is written once, from the first")
        << QStringLiteral("./good.lng") << Fixture::Nothing << GoodFile << Encoding::Ansi
        << Encoding::Unicode
        << QStringList { sameFile + QStringLiteral("Save writes it once, from ./good.lng") } << 1 << 0
        << QStringList { QStringLiteral("warning: ") + sameFile
                   + QStringLiteral("Save writes it once, from ./good.lng"),
               QStringLiteral("warning: ") + sameFile
                   + QStringLiteral("it was saved once, from ./good.lng") }
        << After::Written << convertedGoodFile(Encoding::Unicode);
    // Load takes a file that does not exist as an empty column without a warning; convert refuses
    // it as the reference, and neither the file nor its folder may appear.
    QTest::newRow("file in a missing folder cannot be created and nothing is written")
        << QStringLiteral("missing/bad.lng") << Fixture::Nothing << QByteArray()
        << Encoding::Unicode << Encoding::Unicode << QStringList() << 0 << 1
        << refused(QStringLiteral("missing/bad.lng"), QStringLiteral("no such file"))
        << After::Absent << QByteArray();
    // Expects the same as the row above with ANSI as the target: the reference is refused
    // whichever encoding is asked for.
    QTest::newRow("file in a missing folder without any key needs no file in ANSI")
        << QStringLiteral("missing/bad.lng") << Fixture::Nothing << QByteArray()
        << Encoding::Unicode << Encoding::Ansi << QStringList() << 0 << 1
        << refused(QStringLiteral("missing/bad.lng"), QStringLiteral("no such file"))
        << After::Absent << QByteArray();
}

void TestBadInputs::load()
{
    QFETCH(QString, name);
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, from);
    QFETCH(QStringList, loadWarnings);
    QFETCH(int, loadedKeys);
    QTemporaryDir folder;
    prepare(folder.filePath(name), fixture, bytes);
    writeBytes(folder.filePath(QStringLiteral("good.lng")), GoodFile);

    TranslationTable table;
    const CodePage codePage(CodePageName);
    const QStringList items { name, QStringLiteral("good.lng") };
    // The whole list is compared, so a warning too many fails the test just as a missing one does.
    QCOMPARE(loadLanguageFiles(table, languageFiles(items, folder.path()), from, codePage),
        loadWarnings);
    int keys = 0;
    // Column 0 belongs to the bad input, which is listed first. A cell counts if it has a value,
    // even an empty one; keys found only in good.lng have none in this column.
    for (int row = 0; row < table.rowCount(); ++row)
        keys += table.value(row, 0).has_value();
    QCOMPARE(keys, loadedKeys);
    // good.lng holds this key, so it must be in the table whatever the bad input was: one bad file
    // does not stop the loading of the others.
    QVERIFY(table.find(QStringLiteral("Menu"), QStringLiteral("Open")) >= 0);
}

void TestBadInputs::convert()
{
    QFETCH(QString, name);
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, from);
    QFETCH(Encoding, to);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errorLines);
    QFETCH(After, after);
    QFETCH(QByteArray, written);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    prepare(path, fixture, bytes);
    const QString good = folder.filePath(QStringLiteral("good.lng"));
    writeBytes(good, GoodFile);
    // Taken after both inputs are in place and before the program runs, so any difference later is
    // the program's doing.
    const QStringList entriesBefore = folderEntries(folder.path());

    // The bad input comes first and is therefore the reference. The code page is given as an
    // argument, so the result does not hang on the locale of the machine.
    const CliRun run = runCli(folder.path(),
        { QStringLiteral("convert"), QStringLiteral("--from"), encodingArgument(from),
            QStringLiteral("--to"), encodingArgument(to), QStringLiteral("--codepage"),
            CodePageName, name, QStringLiteral("good.lng") });
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.messages(), inFolder(errorLines, folder.path()));

    switch (after) {
    case After::Unchanged:
        // A folder must still be one and be empty, and a pipe must still exist and not have been
        // replaced by a regular file. The pipe is not read here, since that would block the test.
        if (fixture == Fixture::Folder)
            QVERIFY(QFileInfo(path).isDir() && folderEntries(path).isEmpty());
        else if (fixture == Fixture::NamedPipe)
            QVERIFY(QFileInfo::exists(path) && !QFileInfo(path).isFile());
        else
            QVERIFY(fileBytes(path) == bytes);
        break;
    case After::Written:
        // The bytes must match in full; a file written only in part fails here.
        QVERIFY(fileBytes(path) == written);
        break;
    case After::Absent:
        QVERIFY(!QFileInfo::exists(path));
        // Where nothing was created beforehand, the folder that was missing must still be missing:
        // convert does not make folders for its files.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()) || fixture != Fixture::Nothing);
        break;
    }
    // All or nothing for the neighbour: after exit status 0 it is completely converted, after any
    // other it has its old bytes.
    QCOMPARE(fileBytes(good), exitCode == 0 ? convertedGoodFile(to) : GoodFile);
    // Catches temporary files left behind as well as inputs that vanished. It is left out only
    // where a successful run should end with the bad input absent.
    if (exitCode != 0 || after != After::Absent)
        QCOMPARE(folderEntries(folder.path()), entriesBefore);
}

void TestBadInputs::import_data()
{
    QTest::addColumn<QByteArray>("json");
    // Names of folders that import creates before the run, for rows in which a listed file turns
    // out to be a folder.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errorLines");
    // The bytes of target.lng after a successful import. Each row here ends with exit status 1, so
    // import compares target.lng with its old content instead.
    QTest::addColumn<QByteArray>("written");

    const auto failed = [](const QString &message) {
        return QStringList { QStringLiteral("verbatrix-cli: ") + message };
    };
    const QString notTable = QStringLiteral("Not a table of language files: ");
    // A valid table, used only to be cut short below.
    const QByteArray table = R"({"files": ["target.lng"], "rows": [
        {"section": "Menu", "key": "Open", "values": ["Ouvrir"]}]})";

    // The reason and the position in these messages come from Qt's JSON parser; a change in its
    // wording or its counting would show in these rows.
    QTest::newRow("empty input is no table")
        << QByteArray() << QStringList() << 1
        << failed(notTable + QStringLiteral("illegal value at byte 0")) << QByteArray();
    QTest::newRow("binary input is no table")
        << binaryFile() << QStringList() << 1
        << failed(notTable + QStringLiteral("illegal value at byte 1")) << QByteArray();
    // 35 bytes reach up to the bracket that opens "rows". The cut at 40 falls into the blank space
    // after it, before the first row, so the parser reports an array without an end.
    QTest::newRow("JSON cut short is no table")
        << table.first(40) << QStringList() << 1
        << failed(notTable + QStringLiteral("unterminated array at byte 40")) << QByteArray();
    // Qt's parser accepts 1024 levels, so it stops at the 1025th bracket and does not go down
    // through all 100000.
    QTest::newRow("deeply nested arrays are no table")
        << QByteArray(100000, '[') << QStringList() << 1
        << failed(notTable + QStringLiteral("too deeply nested document at byte 1025"))
        << QByteArray();
    QTest::newRow("a document that is an array is no table")
        << QByteArray("[]") << QStringList() << 1
        << failed(notTable + QStringLiteral("the document must be one object")) << QByteArray();
    QTest::newRow("a table that names no file")
        << QByteArray(R"({"files": [], "rows": []})") << QStringList() << 1
        << failed(notTable + QStringLiteral("\"files\" names no file")) << QByteArray();
    // Rows are counted from 1 in messages. One file is named, so each row needs exactly one value,
    // and here the list is empty.
    QTest::newRow("a row with too few values") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": []}]})")
                                               << QStringList() << 1
                                               << failed(notTable
                                                      + QStringLiteral(
                                                          "row 1: needs one value per file"))
                                               << QByteArray();
    QTest::newRow("a value that is a number") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": [1]}]})")
                                              << QStringList() << 1
                                              << failed(notTable
                                                     + QStringLiteral(
                                                         "row 1: values must be texts or null"))
                                              << QByteArray();
    // Names are compared without regard to case, so the second one is a duplicate. The JSON itself
    // is a proper table, hence the message without "Not a table".
    QTest::newRow("two file names that differ only in case")
        << QByteArray(R"({"files": ["target.lng", "TARGET.lng"], "rows": []})") << QStringList()
        << 1 << failed(QStringLiteral("Duplicate field name 'TARGET.lng'")) << QByteArray();
    // In the raw string \n is a JSON escape, which becomes a real line break in the value. Saved,
    // it would split the entry into the lines "Open=a" and "b", and the second would no longer
    // belong to the key.
    QTest::newRow("a value holding a line break is refused before writing") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["a\nb"]}]})")
                                                                            << QStringList() << 1
                                                                            << failed(
                                                                                   QStringLiteral(
                                                                                       "Cannot "
                                                                                       "save "
                                                                                       "\"target."
                                                                                       "lng\": "
                                                                                       "[Menu] "
                                                                                       "Open: the "
                                                                                       "value "
                                                                                       "cannot "
                                                                                       "hold "
                                                                                       "a line "
                                                                                       "break or "
                                                                                       "NUL"))
                                                                            << QByteArray();
    QTest::newRow("a value holding NUL is refused before writing") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["a\u0000b"]}]})")
                                                                   << QStringList() << 1
                                                                   << failed(QStringLiteral(
                                                                          "Cannot save "
                                                                          "\"target.lng\": [Menu] "
                                                                          "Open: the value cannot "
                                                                          "hold "
                                                                          "a line break or NUL"))
                                                                   << QByteArray();
    // The document is read without complaint; the repeated section and key are found only when the
    // table is about to be saved, still before target.lng is touched.
    QTest::newRow("a key given twice is refused before writing") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["a"]},
                             {"section": "Menu", "key": "Open", "values": ["b"]}]})")
                                                                 << QStringList() << 1
                                                                 << failed(QStringLiteral(
                                                                        "Cannot save "
                                                                        "\"target.lng\": [Menu] "
                                                                        "Open: the key is in the "
                                                                        "table more than once"))
                                                                 << QByteArray();
    // target.lng comes second and has a good value, but it must not be written either once
    // folder.lng is refused. The warning of reading stands before the error.
    QTest::newRow("a file that is a folder is read first and refused") << QByteArray(
        R"({"files": ["folder.lng", "target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["a", "b"]}]})")
        << QStringList { QStringLiteral("folder.lng") } << 1
        << QStringList { QStringLiteral("warning: Cannot read folder.lng: it is a folder"),
               QStringLiteral("verbatrix-cli: folder.lng cannot be written: it is no language "
                              "file that could be read") }
        << QByteArray();
    // %1 is filled in by inFolder when the test runs, because the temporary folder has another
    // name each time. target.lng, listed after the file that fails, must stay as it was.
    QTest::newRow("a file in a missing folder cannot be created") << QByteArray(
        R"({"files": ["missing/a.lng", "target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["a", "b"]}]})")
                                                                  << QStringList() << 1
                                                                  << failed(QStringLiteral(
                                                                         "Cannot create file "
                                                                         "\"%1/missing/a.lng\". No "
                                                                         "such file or "
                                                                         "directory"))
                                                                  << QByteArray();
    // target.lng is an ANSI file, and import keeps the encoding it was read in.
    QTest::newRow("unpaired surrogates for a file read as ANSI are a loss to confirm") << QByteArray(
        R"({"files": ["target.lng"], "rows": [{"section": "Menu", "key": "Open", "values": ["\ud800x\udc00"]}]})")
        << QStringList() << 1
        << QStringList { QStringLiteral("verbatrix-cli: The code page windows-1252 lacks characters of "
                                        "these files; they will be written as '?':"),
               QStringLiteral("target.lng: 1 text(s)"),
               QStringLiteral("Give --allow-lossy to write them anyway.") }
        << QByteArray();
}

// import writes target.lng, which holds a file of its own before; it must be byte-identical
// after every failure.
void TestBadInputs::import()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, folders);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errorLines);
    QFETCH(QByteArray, written);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.lng"));
    writeBytes(target, GoodFile);
    for (const QString &name : folders)
        QVERIFY(QDir(folder.path()).mkdir(name));
    // Written before the entries are listed, so table.json counts as part of the folder and must
    // still be there afterwards.
    writeBytes(folder.filePath(QStringLiteral("table.json")), json);
    const QStringList entriesBefore = folderEntries(folder.path());

    // No encoding is given: the files are named in the JSON document, and target.lng is read first
    // to learn its encoding.
    const CliRun run = runCli(folder.path(),
        { QStringLiteral("import"), QStringLiteral("--codepage"), CodePageName,
            QStringLiteral("table.json") });
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.messages(), inFolder(errorLines, folder.path()));
    QVERIFY(fileBytes(target) == (exitCode == 0 ? written : GoodFile));
    QCOMPARE(folderEntries(folder.path()), entriesBefore);
    // A folder that stood in the place of a file must come out of the run empty, with nothing
    // written into it.
    for (const QString &name : folders)
        QVERIFY(folderEntries(folder.filePath(name)).isEmpty());
}

QTEST_GUILESS_MAIN(TestBadInputs)
#include "tst_bad_inputs.moc"
