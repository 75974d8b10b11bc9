/*
 * Checks that a Project written by writeProject comes back equal from readProject, that the JSON
 * member names and defaults are the expected ones, and that what cannot be read or written ends in
 * an Error with a useful message. In the file, paths are relative to the project file; in a
 * Project they are absolute, so the tests build and compare full paths. Two tests are driven by
 * tables: one of functions that change a default Project, one of broken file contents with a piece
 * of the message each must give.
 */
#include <project_file.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// QVERIFY in a helper returns from the helper only: the failure is recorded, but the calling test
// goes on. The bytes are on disk when this returns, since the destructor of QFile closes the file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the message of the Error that run throws, or an empty string when it throws nothing. An
// empty string fails the contains and startsWith checks of the callers, so a missing error is
// noticed. Exceptions of other types pass through.
QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEverySetting_data();
    void roundTripKeepsEverySetting();
    void readsTheMembersByTheirNames();
    void pathsAreRelativeToTheProjectFile();
    void unknownMembersSurviveARewrite();
    void badFilesNameTheFile_data();
    void badFilesNameTheFile();
    void absentFileIsAnError();
    void failedWriteIsAnError();

private:
    // One folder for the tests of this class, removed with the object. Tests that use it pick file
    // names of their own, so that none depends on what another left; absent.vbxproj in particular
    // must not be created by any of them.
    QTemporaryDir m_dir;
};

using Change = std::function<void(Project &, const QString &folder)>;
// Lets a test table hold functions as column values. It has to stand before the first addColumn or
// QFETCH of the type.
Q_DECLARE_METATYPE(Change)

void TestProjectFile::roundTripKeepsEverySetting_data()
{
    // Each row changes a default Project; the folder is passed in because m_dir gets its path only
    // at run time. A new setting needs a row here, or the round trip does not cover it.
    QTest::addColumn<Change>("change");
    // The names are in neither ascending nor descending order, so a writer or reader that sorted
    // them would fail the comparison.
    QTest::newRow("files in their order") << Change([](Project &p, const QString &d) {
        p.files = { d + "/zz.lng", d + "/lang/de.lng", d + "/aa.lng" };
    });
    QTest::newRow("reference other than the first file")
        << Change([](Project &p, const QString &d) {
               p.files = { d + "/de.lng", d + "/en.lng" };
               p.reference = d + "/en.lng";
           });
    QTest::newRow("ansi encoding and a code page") << Change([](Project &p, const QString &) {
        p.encoding = Encoding::Ansi;
        p.codePage = "windows-1251";
    });
    QTest::newRow("utf-8 encoding")
        << Change([](Project &p, const QString &) { p.encoding = Encoding::Utf8; });
    QTest::newRow("keep layout") << Change(
        [](Project &p, const QString &) { p.layout = SaveLayout::KeepLayout; });
    // Backslashes and double quotes both have to be escaped in JSON; the patterns must come back
    // without the escapes.
    QTest::newRow("placeholder patterns with backslashes and quotes")
        << Change([](Project &p, const QString &) {
               p.placeholderPatterns = { R"(\$\{\w+\})", R"("[^"]*")" };
           });
    QTest::newRow("checks off for all files and for one")
        << Change([](Project &p, const QString &d) {
               p.files = { d + "/en.lng", d + "/de.lng" };
               p.disabledChecks = { "orphan", "punctuation" };
               p.disabledChecksByFile.insert(d + "/de.lng", { "unchanged" });
           });
    // No files are listed in this Project, so settings for a file outside the list have to survive
    // as well.
    QTest::newRow("dictionaries per file") << Change([](Project &p, const QString &d) {
        p.dictionaries.insert(d + "/de.lng", "de_DE");
        p.dictionaries.insert(d + "/fr/fr.lng", "fr");
    });
    // The second entry is a pair of paths joined by a comma, and it must stay one entry.
    QTest::newRow("memory files") << Change([](Project &p, const QString &d) {
        p.memoryFiles = { d + "/memory/team.tmx", d + "/old/en.lng," + d + "/old/de.lng" };
    });
    QTest::newRow("exceptions with texts, absent cells and reasons")
        << Change([](Project &p, const QString &d) {
               // The four exceptions cover both texts present, the reference absent, the cell
               // absent and the cell empty. Absent and empty must not be confused: the comparison
               // tells std::nullopt from an empty string.
               p.exceptions.append({ d + "/de.lng", "Buttons", "OK", QString("OK"), QString("OK"),
                   "same on purpose", {} });
               p.exceptions.append(
                   { d + "/de.lng", "Menu", "Only", std::nullopt, QString("Nur"), QString(), {} });
               p.exceptions.append({ d + "/fr.lng", "Msg", "Gone", QString("Text"), std::nullopt,
                   "not shown in French", {} });
               p.exceptions.append(
                   { d + "/fr.lng", "Msg", "Empty", QString("Text"), QString(""), QString(), {} });
           });
}

void TestProjectFile::roundTripKeepsEverySetting()
{
    QFETCH(Change, change);
    const QString path = m_dir.filePath("round.vbxproj");
    Project project;
    change(project, m_dir.path());
    writeProject(project, path);
    const Project read = readProject(path);
    // Compares the projects through their operator==, so a member shows up here only if that
    // operator looks at it.
    QCOMPARE(read, project);
    // Written again, the file does not change.
    QCOMPARE(projectBytes(read, path), readBytes(path));
}

// The round trip would still pass if writer and reader agreed on a wrong member name. Here the
// JSON is written out by hand, which pins the names, the spelling of the values and the forms that
// are accepted.
void TestProjectFile::readsTheMembersByTheirNames()
{
    const QString path = m_dir.filePath("team.vbxproj");
    // In this raw string lang\\de.lng is JSON for a single backslash. It must be read as the same
    // file as lang/de.lng, which the other members use. The encoding is in capitals, which is
    // accepted too.
    writeBytes(path, R"({
        "version": 1,
        "files": ["en.lng", "lang\\de.lng"],
        "reference": "en.lng",
        "encoding": "UTF-8",
        "codePage": "windows-1250",
        "layout": "keep",
        "placeholders": ["\\$\\w+"],
        "disabledChecks": ["orphan"],
        "disabledChecksByFile": {"lang/de.lng": ["unchanged", "orphan"]},
        "dictionaries": {"lang/de.lng": "de_DE"},
        "memoryFiles": ["team.tmx"],
        "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "OK",
                        "reference": "OK", "text": null, "reason": "why"}]
    })");
    const Project project = readProject(path);
    const QString de = m_dir.filePath("lang/de.lng");
    QCOMPARE(project.files, QStringList({ m_dir.filePath("en.lng"), de }));
    QCOMPARE(project.referenceFile(), m_dir.filePath("en.lng"));
    QCOMPARE(project.encoding, Encoding::Utf8);
    QCOMPARE(project.codePage, QString("windows-1250"));
    QCOMPARE(project.layout, SaveLayout::KeepLayout);
    QCOMPARE(project.placeholderPatterns, QStringList({ R"(\$\w+)" }));
    // The project turns off "orphan", and de.lng turns off "unchanged" and "orphan": together that
    // is "orphan" once, then "unchanged". en.lng has no entry of its own and gets only the
    // project's list.
    QCOMPARE(project.disabledChecksFor(de), QStringList({ "orphan", "unchanged" }));
    QCOMPARE(project.disabledChecksFor(m_dir.filePath("en.lng")), QStringList({ "orphan" }));
    QCOMPARE(project.dictionaries.value(de), QString("de_DE"));
    QCOMPARE(project.memoryFiles, QStringList({ m_dir.filePath("team.tmx") }));
    QCOMPARE(project.exceptions.size(), 1);
    const CellException &exception = project.exceptions[0];
    QCOMPARE(exception.file, de);
    QCOMPARE(exception.section, QString("B"));
    QCOMPARE(exception.key, QString("OK"));
    QCOMPARE(exception.reference, std::optional<QString>("OK"));
    // null in the JSON is an absent cell, not an empty text.
    QCOMPARE(exception.text, std::optional<QString>());
    QCOMPARE(exception.reason, QString("why"));

    // A member left out is the default: UNICODE, the locale's code page, sorted, nothing off.
    writeBytes(path, R"({"files": ["de.lng", "en.lng"]})");
    const Project plain = readProject(path);
    // Without a "reference" member the first file is the reference, so putting the reference first
    // changes nothing in the order.
    QCOMPARE(plain.referenceFile(), m_dir.filePath("de.lng"));
    QCOMPARE(plain.filesReferenceFirst(), plain.files);
    QCOMPARE(plain.encoding, Encoding::Unicode);
    QVERIFY(plain.codePage.isEmpty());
    QCOMPARE(plain.layout, SaveLayout::Sorted);
    QVERIFY(plain.disabledChecksFor(m_dir.filePath("de.lng")).isEmpty());
}

void TestProjectFile::pathsAreRelativeToTheProjectFile()
{
    // None of the language, memory or dictionary files named below is created: writing and reading
    // a project must work on the names alone.
    QTemporaryDir first;
    Project project;
    project.files = { first.filePath("lang/en.lng"), first.filePath("lang/de.lng") };
    // The reference is the second file on purpose; that lets filesReferenceFirst be told apart
    // from the plain order further down.
    project.reference = first.filePath("lang/de.lng");
    project.memoryFiles = { first.filePath("team.tmx"),
        first.filePath("old/en.lng") + ',' + first.filePath("old/de.lng") };
    project.dictionaries.insert(first.filePath("lang/de.lng"), "de_DE");
    project.exceptions.append(
        { first.filePath("lang/de.lng"), "S", "K", QString("a"), QString("a"), QString(), {} });
    writeProject(project, first.filePath("team.vbxproj"));
    const QByteArray bytes = readBytes(first.filePath("team.vbxproj"));
    QVERIFY2(bytes.contains("\"lang/en.lng\""), bytes);
    // The absolute folder must not appear anywhere in the file, whichever member a path belongs
    // to.
    QVERIFY2(!bytes.contains(first.path().toUtf8()), bytes);

    // The folder moved elsewhere, with the project in it: the files are found in the new place.
    QTemporaryDir moved;
    writeBytes(moved.filePath("team.vbxproj"), bytes);
    const Project read = readProject(moved.filePath("team.vbxproj"));
    QCOMPARE(
        read.files, QStringList({ moved.filePath("lang/en.lng"), moved.filePath("lang/de.lng") }));
    QCOMPARE(read.filesReferenceFirst().first(), moved.filePath("lang/de.lng"));
    QCOMPARE(read.memoryFiles,
        QStringList({ moved.filePath("team.tmx"),
            moved.filePath("old/en.lng") + ',' + moved.filePath("old/de.lng") }));
    // Each half of a pair is made relative by itself; treating the entry as one path would leave
    // the second half absolute.
    QVERIFY2(bytes.contains("\"old/en.lng,old/de.lng\""), bytes);
    QCOMPARE(read.dictionaries.firstKey(), moved.filePath("lang/de.lng"));
    QCOMPARE(read.exceptions[0].file, moved.filePath("lang/de.lng"));

    // Saved in a subfolder, the same files are named from there.
    QDir(moved.path()).mkdir("ci");
    // From ci the file lang/en.lng is reached as ../lang/en.lng. Read back, that must become the
    // plain absolute path again, without "ci/..", or the comparison with the first Project fails.
    writeProject(read, moved.filePath("ci/team.vbxproj"));
    QVERIFY(readBytes(moved.filePath("ci/team.vbxproj")).contains("\"../lang/en.lng\""));
    QCOMPARE(readProject(moved.filePath("ci/team.vbxproj")), read);
}

void TestProjectFile::unknownMembersSurviveARewrite()
{
    const QString path = m_dir.filePath("newer.vbxproj");
    // A higher version number than the 1 used above does not stop the reading. Unknown members
    // stand at two levels, in the document and inside an exception, and each level has to carry
    // its own along.
    writeBytes(path, R"({"version": 7, "files": ["en.lng", "de.lng"],
        "reviewers": {"de.lng": ["anna"]}, "glossary": "terms.csv",
        "exceptions": [{"file": "de.lng", "section": "S", "key": "K", "reference": "a",
                        "text": "a", "acceptedBy": "anna"}]})");
    Project project = readProject(path);
    // A known setting is changed and an exception added, so the unknown members must survive a
    // real change and not just a copy of the file.
    project.encoding = Encoding::Utf8;
    project.exceptions.append(
        { m_dir.filePath("de.lng"), "S", "L", QString("b"), QString("b"), QString(), {} });
    writeProject(project, path);
    const Project rewritten = readProject(path);
    QCOMPARE(rewritten.encoding, Encoding::Utf8);
    QCOMPARE(rewritten.unknown.value("glossary").toString(), QString("terms.csv"));
    QCOMPARE(rewritten.unknown.value("reviewers").toObject().value("de.lng").toArray().size(), 1);
    QCOMPARE(rewritten.exceptions.size(), 2);
    // The appended exception comes second, so the extra member still belongs to the first one.
    QCOMPARE(rewritten.exceptions[0].unknown.value("acceptedBy").toString(), QString("anna"));
}

void TestProjectFile::badFilesNameTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The message column holds only a piece of the expected message; the name of the file is
    // checked separately for each row.
    QTest::newRow("text that is not JSON says on which line")
        << QByteArray("{\n\"files\": [\"en.lng\"\n") << "is no JSON document";
    QTest::newRow("a language file is no JSON document")
        << QByteArray("[Menu]\r\nOpen=Open\r\n") << "is no JSON document: ";
    QTest::newRow("a list at the top") << QByteArray("[\"en.lng\"]") << "is no JSON object";
    QTest::newRow("files as one text")
        << QByteArray(R"({"files": "en.lng"})") << "\"files\" must be a list of texts";
    QTest::newRow("a number among the files")
        << QByteArray(R"({"files": ["en.lng", 3]})") << "\"files\" must be a list of texts";
    QTest::newRow("an unknown encoding")
        << QByteArray(R"({"encoding": "latin1"})")
        << "\"encoding\" must be ansi, unicode or utf-8, not \"latin1\"";
    QTest::newRow("the encoding as a number")
        << QByteArray(R"({"encoding": 1})") << "\"encoding\" must be a text";
    QTest::newRow("an unknown layout")
        << QByteArray(R"({"layout": "alphabetic"})") << "\"layout\" must be keep or sorted";
    QTest::newRow("a reference not in the files")
        << QByteArray(R"({"files": ["de.lng"], "reference": "en.lng"})")
        << "\"reference\" names \"en.lng\", which is not in \"files\"";
    // The group opened by the parenthesis is never closed, which makes the pattern invalid.
    QTest::newRow("a placeholder pattern that is no regular expression")
        << QByteArray(R"({"placeholders": ["(%s"]})") << "which is no regular expression";
    QTest::newRow("checks per file as a list")
        << QByteArray(R"({"disabledChecksByFile": ["de.lng"]})")
        << "\"disabledChecksByFile\" must be an object";
    QTest::newRow("a dictionary that is no text") << QByteArray(
        R"({"dictionaries": {"de.lng": 5}})") << "\"dictionaries\" of \"de.lng\" must be a text";
    QTest::newRow("exceptions as an object")
        << QByteArray(R"({"exceptions": {}})") << "\"exceptions\" must be a list";
    QTest::newRow("an exception without a file")
        << QByteArray(R"({"exceptions": [{"section": "S", "key": "K"}]})")
        << "exception 1 names no file";
    QTest::newRow("an exception's text as a number")
        << QByteArray(R"({"exceptions": [{"file": "de.lng", "reference": "a", "text": 1}]})")
        << "exception 1 \"text\" must be a text or null";
    // Exceptions are counted from 1 in messages: the first is good here, so the error has to name
    // the second.
    QTest::newRow("an exception that is a text")
        << QByteArray(R"({"exceptions": [{"file": "de.lng", "reference": "a", "text": "a"}, "x"]})")
        << "exception 2 must be an object";
}

void TestProjectFile::badFilesNameTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath("bad.vbxproj");
    writeBytes(path, bytes);
    const QString error = errorOf([&] { readProject(path); });
    // Messages show the path with the separators of the platform, so the expected path is
    // converted before the search.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestProjectFile::absentFileIsAnError()
{
    const QString path = m_dir.filePath("absent.vbxproj");
    const QString error = errorOf([&] { readProject(path); });
    // Only the start is compared; the reason that follows the path is left open.
    QVERIFY2(error.startsWith("Cannot open project file \"" + QDir::toNativeSeparators(path)),
        qPrintable(error));
}

void TestProjectFile::failedWriteIsAnError()
{
    // A folder standing where the project file would go cannot be replaced.
    QVERIFY(QDir(m_dir.path()).mkpath("taken.vbxproj"));
    const QString error
        = errorOf([&] { writeProject(Project(), m_dir.filePath("taken.vbxproj")); });
    QVERIFY2(error.startsWith("Unable to write to "), qPrintable(error));
    // writeProject does not create missing folders; it fails with the same kind of message.
    const QString missingFolder = m_dir.filePath("no/such/folder/team.vbxproj");
    QVERIFY(
        errorOf([&] { writeProject(Project(), missingFolder); }).startsWith("Unable to write to "));
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
