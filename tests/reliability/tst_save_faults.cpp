/*
 * Puts language files in a temporary folder, loads them, stages a fault and saves, then compares
 * what is on disk with the old bytes and with what a Save without fault writes. Faults come either
 * from real changes to the folder or through the callbacks in SaveOptions, which act in the middle
 * of a Save. A fault has to be staged after the load, because Save judges files against their
 * state at that time. Listing the folder before and after shows whether a temporary file was left.
 */
#include "faulty_device.h"
#include "reliability_support.h"

#include <load.h>
#include <save.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace {

// The position in this list is the file's index everywhere below: in originals(), in the lists of
// states and as the second argument of setValue.
const QStringList Names { QStringLiteral("a.lng"), QStringLiteral("b.lng"),
    QStringLiteral("c.lng") };
// Differs from every original and from what Save writes, so states() can tell it apart.
const QByteArray OtherProgramsFile("[Menu]\r\nOpen=written by another program\r\n");

// Three ANSI files, none sorted, so that every Save changes every one; the second is large
// enough to be written in several pieces.
QList<std::optional<QByteArray>> originals()
{
    // Comes to 132794 bytes: 8 for the section line and, for each of the 5000 keys, 19 plus twice
    // its number of digits. The limits of 100000 and 65537 bytes used by the full device rows are
    // below that.
    QByteArray large("[Menu]\r\n");
    for (int key = 5000; key > 0; --key)
        large += "Key" + QByteArray::number(key) + "=Value number " + QByteArray::number(key)
            + "\r\n";
    return { QByteArray("[Menu]\r\nOpen=Ouvrir\r\nExit=Quitter\r\n"), large,
        QByteArray("[Main]\r\nTitle=Titre\r\n[About]\r\nText=Texte\r\n") };
}

void writeFiles(const QString &folder, const QList<std::optional<QByteArray>> &files)
{
    // An entry without a value is a file that is not created, which is how a test starts with one
    // missing at Load.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i])
            writeBytes(QDir(folder).filePath(Names[i]), *files[i]);
    }
}

QList<QByteArray> readFiles(const QString &folder)
{
    QList<QByteArray> files;
    for (const QString &name : Names)
        files << fileBytes(QDir(folder).filePath(name));
    return files;
}

const CodePage &codePage()
{
    // Static because options() hands out its address: the page has to outlive every SaveOptions
    // that points to it.
    static const CodePage page(QStringLiteral("windows-1252"));
    return page;
}

const QCollator &collator()
{
    // A fixed locale keeps the sorted order the same whatever the machine's own locale is.
    static const QCollator english { QLocale(QLocale::English) };
    return english;
}

void load(TranslationTable &table, const QString &folder)
{
    loadLanguageFiles(table, languageFiles(Names, folder), Encoding::Ansi, codePage());
}

SaveOptions options(Encoding encoding)
{
    // No callback is set here. A test that leaves confirmOverwrite or confirmBreakLinks unset
    // stands for a Save with no one to ask, which then fails with an error where it would have
    // asked.
    SaveOptions options;
    options.encoding = encoding;
    options.codePage = &codePage();
    return options;
}

// What a Save without any fault writes for these files.
QList<QByteArray> savedWithoutFault(
    const QList<std::optional<QByteArray>> &files, Encoding encoding)
{
    // Works in a folder of its own, so the expected bytes come from the same loading and saving
    // code without touching the folder under test.
    QTemporaryDir folder;
    writeFiles(folder.path(), files);
    TranslationTable table;
    load(table, folder.path());
    saveLanguageFiles(table, options(encoding), collator());
    return readFiles(folder.path());
}

// The rows' names in the table's order, "section/key".
QStringList rowNames(const TranslationTable &table)
{
    QStringList names;
    for (int row = 0; row < table.rowCount(); ++row)
        names << table.row(row).section + u'/' + table.row(row).key;
    return names;
}

// Adds up the first `count` files only; a count of 0 gives 0.
qint64 totalSize(const QList<QByteArray> &files, qsizetype count)
{
    qint64 size = 0;
    for (qsizetype i = 0; i < count; ++i)
        size += files[i].size();
    return size;
}

// "old", "new" (as a Save without fault writes it), "other" (as another program left it) or
// "absent" for each file.
QStringList states(const QList<QByteArray> &now, const QList<std::optional<QByteArray>> &before,
    const QList<QByteArray> &saved, const QByteArray &other = QByteArray())
{
    // The order of the checks matters. A null array means there is no file, and "old" is tested
    // before "new", so a file that Save would leave unchanged shows as "old". The originals are
    // unsorted so that this does not happen where "new" is expected. Whatever matches nothing is
    // "partly written", which no data row expects.
    QStringList result;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i].isNull())
            result << QStringLiteral("absent");
        else if (before[i] && now[i] == *before[i])
            result << QStringLiteral("old");
        else if (now[i] == saved[i])
            result << QStringLiteral("new");
        else if (!other.isNull() && now[i] == other)
            result << QStringLiteral("other");
        else
            result << QStringLiteral("partly written");
    }
    return result;
}

// An empty result means that no Error was thrown. That covers a Save the user cancelled as well as
// one that wrote the files, so callers tell the two apart by the files' contents.
QString saveError(TranslationTable &table, const SaveOptions &saveOptions)
{
    try {
        saveLanguageFiles(table, saveOptions, collator());
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// Replaced and Created write the same bytes; they differ in whether the file was there at Load,
// which the test arranges beforehand.
enum class Change { Replaced, ReplacedKeepingSizeAndTime, Removed, Created };
// NoOneToAsk leaves the callback unset; Yes and No are what the callback returns.
enum class Answer { NoOneToAsk, Yes, No };
// How a file Save is to replace comes to be one it cannot read.
enum class Unreadable { ModeSinceLoad, ModeRightBeforeTheReplacing, FolderRightBeforeTheReplacing };

#ifdef Q_OS_UNIX
// Root reads every file whatever its mode: while one lives, a test run by root runs as the
// user nobody (65534), who owns `file` and may write into `folder`.
class NotRoot
{
public:
    NotRoot(const QString &folder, const QString &file) : m_root(::geteuid() == 0)
    {
        // Without root there is nothing to give up, and the destructor then does nothing either.
        if (!m_root)
            return;
        // The order is needed: changing the folder's mode and giving the file away take root's
        // rights, which are gone after seteuid. Only the effective user changes, so the destructor
        // can switch back.
        if (::chmod(QFile::encodeName(folder).constData(), 0777) != 0
            || ::chown(QFile::encodeName(file).constData(), Nobody, Nobody) != 0
            || ::seteuid(Nobody) != 0)
            qFatal("cannot run as nobody");
    }
    ~NotRoot()
    {
        // Going on as nobody would spoil the tests that follow, so the whole program is stopped.
        if (m_root && ::seteuid(0) != 0)
            qFatal("cannot run as root again");
    }
    // A copy would switch back to root in its destructor while the first object still needs the
    // other user.
    NotRoot(const NotRoot &) = delete;
    NotRoot &operator=(const NotRoot &) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    bool m_root;
};
#endif

void change(const QString &path, Change how)
{
    switch (how) {
    case Change::Replaced:
    case Change::Created:
        writeBytes(path, OtherProgramsFile);
        break;
    case Change::ReplacedKeepingSizeAndTime: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Taken before the write, which would move it.
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        QByteArray bytes = file.readAll();
        // The third byte from the end is the last character before the closing CR LF, so the last
        // line Key1=Value number 1 ends in # instead of 1 and the size stays the same.
        bytes[bytes.size() - 3] = '#';
        // readAll left the position at the end; without the seek the bytes would be appended and
        // the size would double.
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        // With size and time both as before, only a comparison of contents can notice the change.
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        break;
    }
    case Change::Removed:
        QVERIFY(QFile::remove(path));
        break;
    }
}

} // namespace

// Lets QTest carry these enums through the data tables, which needs them known as meta types. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Unreadable)

// Save when writing fails (a full device, a folder that cannot be written) or when a file
// changed on disk since Load: every file is as it was or completely written, never partly,
// and no temporary file is left behind.
class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteLeavesFilesAsTheyWere_data();
    void failedWriteLeavesFilesAsTheyWere();
    void fileChangedSinceLoad_data();
    void fileChangedSinceLoad();
    void filesSaveWroteAreNoChange();
    void targetThatCannotBeWrittenChangesNoFile_data();
    void targetThatCannotBeWrittenChangesNoFile();
    void fileChangedRightBeforeTheReplacingIsNotReplaced_data();
    void fileChangedRightBeforeTheReplacingIsNotReplaced();
    void fileThatCannotBeReadIsReportedSo_data();
    void fileThatCannotBeReadIsReportedSo();
    void modeOwnerAndAttributesAreKept();
    void hardLinkOutsideTheListIsNotSplitUnasked_data();
    void hardLinkOutsideTheListIsNotSplitUnasked();
};

void TestSaveFaults::failedWriteLeavesFilesAsTheyWere_data()
{
    QTest::addColumn<Encoding>("encoding");
    // Also the position at which the device's opening fails when openError is set.
    QTest::addColumn<int>("failingFile"); // -1: the device has room for everything
    QTest::addColumn<qint64>("bytesIntoIt"); // how much of the failing file fits
    QTest::addColumn<QString>("openError"); // when set, opening fails with it
    QTest::addColumn<QString>("error"); // %1: the folder
    QTest::addColumn<QStringList>("after");

    // Save is all or nothing: whichever file fails, every file stays as it was.
    const QString unableToWrite = QStringLiteral("Unable to write to %1: No space left on device");
    const QStringList allOld { "old", "old", "old" };
    QTest::newRow("full device before the first byte")
        << Encoding::Unicode << 0 << qint64(0) << QString() << unableToWrite.arg(Names[0])
        << allOld;
    QTest::newRow("full device part way through the large second file")
        << Encoding::Unicode << 1 << qint64(100000) << QString() << unableToWrite.arg(Names[1])
        << allOld;
    // A negative count is taken from the end of the file: -1 leaves room for all but its last
    // byte.
    QTest::newRow("full device one byte short of the last file, in UTF-8")
        << Encoding::Utf8 << 2 << qint64(-1) << QString() << unableToWrite.arg(Names[2])
        << allOld;
    QTest::newRow("full device in ANSI after the first piece of the large file")
        << Encoding::Ansi << 1 << qint64(64 * 1024 + 1) << QString() << unableToWrite.arg(Names[1])
        << allOld;
    // The room is the exact sum of the three saved sizes, so a Save that wrote even one byte more
    // would fail here.
    QTest::newRow("device with room for every byte")
        << Encoding::Unicode << -1 << qint64(0) << QString() << QString()
        << QStringList { "new", "new", "new" };
    QTest::newRow("folder that cannot be written, in UNICODE")
        << Encoding::Unicode << 0 << qint64(0) << QStringLiteral("Permission denied")
        << QStringLiteral("Cannot create file \"%1/a.lng\". Permission denied") << allOld;
    QTest::newRow("folder that cannot be written, in ANSI, names the file and the reason too")
        << Encoding::Ansi << 0 << qint64(0) << QStringLiteral("Permission denied")
        << QStringLiteral("Cannot create file \"%1/a.lng\". Permission denied") << allOld;
    // The room ends exactly after the first file, but the second fails on opening, before its
    // first byte would need any.
    QTest::newRow("second file that cannot be created leaves the first as it was")
        << Encoding::Utf8 << 1 << qint64(0) << QStringLiteral("File name too long")
        << QStringLiteral("Cannot create file \"%1/b.lng\". File name too long") << allOld;
}

void TestSaveFaults::failedWriteLeavesFilesAsTheyWere()
{
    QFETCH(Encoding, encoding);
    QFETCH(int, failingFile);
    QFETCH(qint64, bytesIntoIt);
    QFETCH(QString, openError);
    QFETCH(QString, error);
    QFETCH(QStringList, after);
    const QList<std::optional<QByteArray>> before = originals();
    const QList<QByteArray> saved = savedWithoutFault(before, encoding);
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    const QStringList entries = folderEntries(folder.path());
    TranslationTable table;
    load(table, folder.path());

    // Room for all files before the failing one plus the part of it that fits. With failingFile 1
    // and 100000 bytes that is the saved size of a.lng + 100000; with failingFile 2 and -1 it is
    // the size of all three files - 1.
    const qint64 room = failingFile < 0 ? totalSize(saved, saved.size())
                                        : totalSize(saved, failingFile)
            + (bytesIntoIt < 0 ? saved[failingFile].size() + bytesIntoIt : bytesIntoIt);
    // One counter is shared by the devices of all files, so they use up the same room as files on
    // one disk do.
    const auto capacity = std::make_shared<qint64>(room);
    SaveOptions faulty = options(encoding);
    int opened = 0;
    faulty.wrapDevice = [capacity, openError, failingFile, &opened](QFile &file) {
        // Counts the devices as Save asks for them, which ties failingFile to the order of the
        // files in the list. With -1 no device matches. Where openError is empty the match changes
        // nothing, and the shared room alone decides.
        const bool fails = opened++ == failingFile;
        return std::make_unique<FaultyDevice>(file, capacity, fails ? openError : QString());
    };
    // Rows without %1 in their error pass through replace() unchanged.
    QCOMPARE(saveError(table, faulty), QString(error).replace(QStringLiteral("%1"), folder.path()));
    QCOMPARE(states(readFiles(folder.path()), before, saved), after);
    // The same entries as before the Save mean that no temporary file stayed behind.
    QCOMPARE(folderEntries(folder.path()), entries);
    // The sorted rewrite went ahead, so the table is left sorted, failed or not.
    TranslationTable sorted;
    // Sorting a freshly loaded table gives the expected row order without relying on the table
    // that was saved.
    load(sorted, folder.path());
    sorted.sort(collator());
    QCOMPARE(rowNames(table), rowNames(sorted));
}

void TestSaveFaults::fileChangedSinceLoad_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("after");

    // Only b.lng is changed in these rows, so it is the one name listed after the question. With
    // no one to ask, the same text is the error.
    const QString question = QStringLiteral(
        "These files were changed, created or removed on disk since they were loaded; saving "
        "would overwrite that:\nb.lng");
    QTest::newRow("file replaced since Load stops Save with nothing written")
        << Change::Replaced << Answer::NoOneToAsk << question << false
        << QStringList { "old", "other", "old" };
    // Keeps a Save that looks at size and time alone from passing.
    QTest::newRow("file changed keeping its size and time is noticed too")
        << Change::ReplacedKeepingSizeAndTime << Answer::NoOneToAsk << question << false
        << QStringList { "old", "other", "old" };
    QTest::newRow("file removed since Load stops Save likewise")
        << Change::Removed << Answer::NoOneToAsk << question << false
        << QStringList { "old", "absent", "old" };
    QTest::newRow("file created since Load where there was none")
        << Change::Created << Answer::NoOneToAsk << question << false
        << QStringList { "old", "other", "old" };
    QTest::newRow("user who agrees to overwrite has every file written")
        << Change::Replaced << Answer::Yes << QString() << false
        << QStringList { "new", "new", "new" };
    QTest::newRow("user who declines cancels Save with nothing written")
        << Change::Replaced << Answer::No << QString() << true
        << QStringList { "old", "other", "old" };
}

void TestSaveFaults::fileChangedSinceLoad()
{
    QFETCH(Change, change);
    QFETCH(Answer, answer);
    QFETCH(QString, error);
    QFETCH(bool, cancelled);
    QFETCH(QStringList, after);
    QList<std::optional<QByteArray>> before = originals();
    // Leaves b.lng out both of the folder under test and of the reference Save, so that its
    // appearance later is a creation.
    if (change == Change::Created)
        before[1].reset();
    const QList<QByteArray> saved = savedWithoutFault(before, Encoding::Unicode);
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    TranslationTable table;
    load(table, folder.path());
    ::change(folder.filePath(Names[1]), change);
    // Read back after the change, so it holds whatever the change left, and is null after a
    // removal; states() then reports "absent".
    const QByteArray other = fileBytes(folder.filePath(Names[1]));

    SaveOptions asked = options(Encoding::Unicode);
    QString question;
    if (answer != Answer::NoOneToAsk) {
        asked.confirmOverwrite = [&question, answer](const QString &text) {
            question = text;
            return answer == Answer::Yes;
        };
    }
    bool wasCancelled = false;
    QString failure;
    // saveError() is not used because this test also needs the returned cancelled flag, which
    // tells a declined Save from a finished one.
    try {
        wasCancelled = saveLanguageFiles(table, asked, collator()).cancelled;
    } catch (const Error &thrown) {
        failure = thrown.message();
    }
    QCOMPARE(failure, error);
    QCOMPARE(wasCancelled, cancelled);
    // Shows that the user was really asked, and about b.lng alone: the line break right before the
    // name rules out another name on the same line.
    if (answer != Answer::NoOneToAsk)
        QVERIFY(question.endsWith(QStringLiteral("\nb.lng")));
    QCOMPARE(states(readFiles(folder.path()), before, saved, other), after);
}

// Save records what it wrote: saving again, in another encoding too, asks nothing, while a
// change made after it is noticed.
void TestSaveFaults::filesSaveWroteAreNoChange()
{
    QTemporaryDir folder;
    writeFiles(folder.path(), originals());
    TranslationTable table;
    load(table, folder.path());
    QCOMPARE(saveError(table, options(Encoding::Unicode)), QString());
    // Edits a.lng, so the next Save has a new value to write as well as another encoding.
    table.setValue(0, 0, QStringLiteral("edited"));
    QCOMPARE(saveError(table, options(Encoding::Ansi)), QString());
    // Saving again with nothing edited must not take Save's own files for a change either.
    QCOMPARE(saveError(table, options(Encoding::Ansi)), QString());
    // The counterpart: a change by someone else after the last Save still has to be found, and
    // only for c.lng.
    writeBytes(folder.filePath(Names[2]), OtherProgramsFile);
    QVERIFY(saveError(table, options(Encoding::Ansi)).endsWith(QStringLiteral("\nc.lng")));
}

void TestSaveFaults::targetThatCannotBeWrittenChangesNoFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error"); // %1: the folder
    QTest::newRow("a read-only file") << "read-only file"
                                      << "Unable to write to b.lng: the file is read-only";
    QTest::newRow("a folder that cannot be written") << "read-only folder"
                                                     << "Cannot create file \"%1/a.lng\". Permission denied";
    QTest::newRow("a folder where the file was") << "folder"
                                                 << "Unable to write to b.lng: it is not a regular file";
    // 300 characters exceed the 255 that common file systems allow for one name.
    QTest::newRow("a new file whose name is longer than the folder takes") << "long name"
            << "Cannot create file \"%1/" + QString(300, u'n') + "\". File name too long";
}

// Every target is judged before anything is written: whichever fails, no file changes and no
// temporary file is left.
void TestSaveFaults::targetThatCannotBeWrittenChangesNoFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);
#ifdef Q_OS_UNIX
    // Root is not held back by permission bits, so the fault would not occur.
    if (fault.startsWith(QStringLiteral("read-only")) && ::geteuid() == 0)
        QSKIP("root writes what is read-only");
#endif
    const QList<std::optional<QByteArray>> before = originals();
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    TranslationTable table;
    QStringList names = Names;
    if (fault == u"long name")
        names << QString(300, u'n');
    // The faults on b.lng and on the folder come after this, so loading still sees three ordinary
    // files. The long name has no file on disk.
    loadLanguageFiles(table, languageFiles(names, folder.path()), Encoding::Ansi, codePage());
    if (fault == u"long name")
        table.setValue(0, 3, QStringLiteral("new"));
    // Used for the faults below and, unless a folder has taken its place, for the final
    // comparison.
    const QString b = folder.filePath(Names[1]);
    if (fault == u"read-only file")
        QVERIFY(QFile::setPermissions(b, QFileDevice::ReadOwner));
    if (fault == u"folder") {
        QVERIFY(QFile::remove(b));
        QVERIFY(QDir(folder.path()).mkdir(Names[1]));
    }
    // Taken after the swap of b.lng for a folder, so that the test's own change is not counted as
    // Save's.
    const QStringList entries = folderEntries(folder.path());
    // Read and execute rights still let the folder be listed and its files be opened; what is lost
    // is creating, renaming and removing entries.
    if (fault == u"read-only folder")
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString message = saveError(table, options(Encoding::Utf8));
    // Has to come before the first QCOMPARE, which leaves the function on failure: without write
    // permission the temporary folder could not be emptied.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(message, error.arg(folder.path()));
    QCOMPARE(fileBytes(folder.filePath(Names[0])), *before[0]);
    QCOMPARE(fileBytes(folder.filePath(Names[2])), *before[2]);
    // With the fault "folder" there is no file at this path whose bytes could be compared.
    if (fault != u"folder")
        QCOMPARE(fileBytes(b), *before[1]);
    QCOMPARE(folderEntries(folder.path()), entries);
}

void TestSaveFaults::fileChangedRightBeforeTheReplacingIsNotReplaced_data()
{
    QTest::addColumn<int>("changed"); // the file another program appends to
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("after");
    // One row for each position: a change found at the last file must also leave the files before
    // it unreplaced.
    for (int file = 0; file < 3; ++file) {
        QStringList other { "old", "old", "old" };
        other[file] = "other";
        QTest::newRow(qPrintable(QStringLiteral("line appended to file %1 fails Save, no file replaced").arg(file + 1)))
                << file << Answer::NoOneToAsk << other;
    }
    // The two rows with an answer change c.lng, the last file in the list.
    QStringList other { "old", "old", "old" };
    other[2] = "other";
    QTest::newRow("the user asked again may cancel") << 2 << Answer::No << other;
    QTest::newRow("or overwrite") << 2 << Answer::Yes << QStringList { "new", "new", "new" };
}

// Another program appends to a file after Save built the new files and before it replaces
// them (through the seam right before the last comparison, not by timing).
void TestSaveFaults::fileChangedRightBeforeTheReplacingIsNotReplaced()
{
    QFETCH(int, changed);
    QFETCH(Answer, answer);
    QFETCH(QStringList, after);
    const QList<std::optional<QByteArray>> before = originals();
    const QList<QByteArray> saved = savedWithoutFault(before, Encoding::Ansi);
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    const QStringList entries = folderEntries(folder.path());
    TranslationTable table;
    load(table, folder.path());
    const QString target = folder.filePath(Names[changed]);
    // The full contents are prepared here and not appended on the spot, so the callback gives the
    // same file however often it is called for the path.
    const QByteArray appended = *before[changed] + "Late=appended\r\n";
    SaveOptions appending = options(Encoding::Ansi);
    // Acts for the one target only; calls for the other files pass without effect.
    appending.beforeLastCheck = [&](const QString &path) {
        if (path == target)
            writeBytes(path, appended);
    };
    QStringList questions;
    if (answer != Answer::NoOneToAsk)
        appending.confirmOverwrite = [&](const QString &question) {
            questions << question;
            return answer == Answer::Yes;
        };
    const QString message = saveError(table, appending);
    // A declined Save and an agreed one both end without an error; the states checked below tell
    // them apart.
    if (answer == Answer::NoOneToAsk) {
        QCOMPARE(message, QStringLiteral("These files were changed, created or removed on disk while they "
                                         "were being saved; saving would overwrite that:\n%1\nNo file "
                                         "was saved.").arg(Names[changed]));
    } else {
        QCOMPARE(message, QString());
        // The file was unchanged when Save began, so the one question is the one about the late
        // change.
        QCOMPARE(questions.size(), 1);
    }
    QCOMPARE(states(readFiles(folder.path()), before, saved, appended), after);
    QCOMPARE(folderEntries(folder.path()), entries);
}

void TestSaveFaults::fileThatCannotBeReadIsReportedSo_data()
{
    QTest::addColumn<Unreadable>("how");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("after");
    const QString denied = QStringLiteral("Cannot read b.lng: Permission denied");
    QTest::newRow("a file whose mode no longer lets it be read since Load")
        << Unreadable::ModeSinceLoad << denied << QStringList { "old", "old", "old" };
    QTest::newRow("one made so right before the replacing")
        << Unreadable::ModeRightBeforeTheReplacing << denied << QStringList { "old", "old", "old" };
    // The original b.lng is deleted to make way for the folder, so it is "absent" afterwards.
    QTest::newRow("a folder in its place right before the replacing")
        << Unreadable::FolderRightBeforeTheReplacing
        << QStringLiteral("Cannot read b.lng: it is not a regular file")
        << QStringList { "old", "absent", "old" };
}

// Whether a file Save cannot read changed since Load is not known: Save says it cannot read
// it, where it would ask about a change that may not be there, whose overwrite would fail on
// reading the file or replace a file no one could compare; no file is replaced.
void TestSaveFaults::fileThatCannotBeReadIsReportedSo()
{
#ifndef Q_OS_UNIX
    QSKIP("file modes are POSIX");
#else
    QFETCH(Unreadable, how);
    QFETCH(QString, error);
    QFETCH(QStringList, after);
    const QList<std::optional<QByteArray>> before = originals();
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    // The entries still match when b.lng has become a folder, since its name stays in the list.
    const QStringList entries = folderEntries(folder.path());
    TranslationTable table;
    load(table, folder.path());
    const QString b = folder.filePath(Names[1]);
    // Called either before Save or from the callback, and in both cases while NotRoot lives. Run
    // by root, it therefore depends on nobody owning b.lng and being allowed to write into the
    // folder.
    const auto makeUnreadable = [&] {
        if (how == Unreadable::FolderRightBeforeTheReplacing)
            QVERIFY(QFile::remove(b) && QDir(folder.path()).mkdir(Names[1]));
        else
            QVERIFY(QFile::setPermissions(b, QFileDevice::WriteOwner));
    };
    SaveOptions saving = options(Encoding::Ansi);
    QStringList questions;
    // Would agree to any overwrite, so a wrongly asked question shows up in the list and could not
    // stop Save by itself.
    saving.confirmOverwrite = [&](const QString &question) {
        questions << question;
        return true;
    };
    if (how != Unreadable::ModeSinceLoad) {
        saving.beforeLastCheck = [&](const QString &path) {
            if (path == b)
                makeUnreadable();
        };
    }
    QString message;
    {
        // The braces end its life before the mode is restored and the files are read, so those
        // steps run as the original user again. The load above also ran as that user.
        const NotRoot notRoot(folder.path(), b);
        if (how == Unreadable::ModeSinceLoad)
            makeUnreadable();
        message = saveError(table, saving);
    }
    // Needed before readFiles(), which could not read b.lng with the mode the test gave it.
    QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(message, error);
    QCOMPARE(questions, QStringList());
    QCOMPARE(states(readFiles(folder.path()), before, savedWithoutFault(before, Encoding::Ansi)), after);
    QCOMPARE(folderEntries(folder.path()), entries);
#endif
}

void TestSaveFaults::modeOwnerAndAttributesAreKept()
{
#ifndef Q_OS_LINUX
    QSKIP("modes, owners and extended attributes are checked on Linux");
#else
    QTemporaryDir folder;
    writeFiles(folder.path(), originals());
    // The system calls below take the path as encoded bytes, not as a QString.
    const QByteArray path = QFile::encodeName(folder.filePath(Names[0]));
    QVERIFY(::chmod(path.constData(), 0640) == 0);
    // Giving a file to another owner takes root's rights, so owner and group are checked only
    // then.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        QVERIFY(::chown(path.constData(), 12345, 23456) == 0);
    // Some file systems do not take user attributes; the check at the end is then left out.
    const bool attributes = ::setxattr(path.constData(), "user.verbatrix", "kept", 4, 0) == 0;
    TranslationTable table;
    load(table, folder.path());
    table.setValue(0, 0, QStringLiteral("edited"));
    QCOMPARE(saveError(table, options(Encoding::Utf8)), QString());

    struct stat status;
    // Looks the path up again after Save, so it sees the file that now bears the name.
    QVERIFY(::stat(path.constData(), &status) == 0);
    // Without this a Save that never wrote the file would pass, as its mode and owner would
    // trivially be kept.
    QVERIFY(fileBytes(folder.filePath(Names[0])).contains("edited"));
    // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    if (asRoot) {
        QCOMPARE(status.st_uid, uid_t(12345));
        QCOMPARE(status.st_gid, gid_t(23456));
    }
    if (attributes) {
        // Zero-filled because getxattr adds no terminator: the four bytes of "kept" are followed
        // by a 0, so the QByteArray below ends there.
        char value[16] = {};
        QCOMPARE(::getxattr(path.constData(), "user.verbatrix", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
#endif
}

void TestSaveFaults::hardLinkOutsideTheListIsNotSplitUnasked_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("listed"); // what a.lng holds afterwards, "old" or "new"
    QTest::newRow("no one to ask: Save fails") << Answer::NoOneToAsk << QByteArray("old");
    QTest::newRow("the user declines: nothing is written") << Answer::No << QByteArray("old");
    QTest::newRow("the user agrees: the listed name gets the new file") << Answer::Yes << QByteArray("new");
}

void TestSaveFaults::hardLinkOutsideTheListIsNotSplitUnasked()
{
#ifndef Q_OS_UNIX
    QSKIP("hard links are made here with POSIX link()");
#else
    QFETCH(Answer, answer);
    QFETCH(QByteArray, listed);
    const QList<std::optional<QByteArray>> before = originals();
    QTemporaryDir folder;
    writeFiles(folder.path(), before);
    const QString outside = folder.filePath(QStringLiteral("elsewhere.lng"));
    // Both names now lead to the same file, though only a.lng is in the list given to Save.
    QVERIFY(::link(QFile::encodeName(folder.filePath(Names[0])).constData(), QFile::encodeName(outside).constData()) == 0);
    TranslationTable table;
    load(table, folder.path());
    table.setValue(0, 0, QStringLiteral("edited"));
    SaveOptions asked = options(Encoding::Ansi);
    asked.layout = SaveLayout::KeepLayout;
    // Left unset for NoOneToAsk, where Save has to fail instead of separating the names.
    if (answer != Answer::NoOneToAsk)
        asked.confirmBreakLinks = [answer](const QString &) { return answer == Answer::Yes; };
    const QString message = saveError(table, asked);
    // Both answers end without an error, a declined Save being cancelled; only the missing
    // callback gives a message.
    QCOMPARE(message.isEmpty(), answer != Answer::NoOneToAsk);
    // The number is the file's count of names: a.lng and elsewhere.lng.
    if (!message.isEmpty())
        QVERIFY2(message.endsWith(QStringLiteral("\na.lng (2 names)")), qPrintable(message));
    // Compares two truth values: a.lng must still hold its old bytes exactly when the row says
    // "old".
    QCOMPARE(fileBytes(folder.filePath(Names[0])) == *before[0], listed == "old");
    // Holds for all three answers: even when the user agrees, only the listed name gets the new
    // contents and the outside name keeps the old ones.
    QCOMPARE(fileBytes(outside), *before[0]);
#endif
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
