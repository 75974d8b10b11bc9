/*
 * Compares a Load begun by TVerbatrixForm::startLoad(), before the window is shown, with the Load
 * the window runs itself. startLoad() gets paths, an encoding and a code page, and returns an
 * EarlyLoad that openFiles() takes over by move. Two tests run the same files through a plain and
 * an early window and compare what shown() makes of both, so the plain window gives the expected
 * value. Two more rewrite a file in between, to tell which reading the window holds. The rest ask
 * the EarlyLoad itself for its script sample and open no window.
 */
#include "test_window.h"

#include <early_load.h>

#include <QListWidget>
#include <QPushButton>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets Encoding be a column of the test data, since addColumn() and QFETCH pass values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(Encoding)

namespace {

// Writes the bytes exactly as given: without QIODevice::Text no line end is changed, and bytes
// that are not valid UTF-8 stay as they are. A failed open or a short write ends the whole run
// through qFatal(), so no test goes on with a half-written file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// What the window shows after a Load: the column titles, every cell with its state, whether
// each column came from its file and can be saved back, and the messages shown.
QStringList shown(const TestWindow &window)
{
    // Everything goes into one flat list of strings, so that a single QCOMPARE covers it and
    // reports the first line that differs.
    QStringList lines;
    const TranslationModel *model = window.model();
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    lines << titles.join(u'|');
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            // The state's number follows the text after a slash, so two cells that read the same
            // but differ in state still make the lists differ.
            const QModelIndex cell = model->index(row, column);
            cells << cell.data().toString() + u'/'
                    + QString::number(int(cell.data(TranslationModel::StateRole).value<CellState>()));
        }
        lines << cells.join(u'|');
    }
    const TranslationTable &table = window.form.kbmMemTable1;
    // isOpen() is part of the loop's condition, so a table that is not open adds no lines and is
    // not asked about its languages.
    for (int language = 0; table.isOpen() && language < table.languageCount(); ++language) {
        lines << QStringLiteral("%1 readable %2 stamped %3")
                     .arg(table.languageFile(language))
                     .arg(table.isLanguageFileReadable(language))
                     .arg(table.languageFileStamp(language).has_value());
    }
    for (const MessageSetup &message : window.dialogs.messages)
        lines << QString::number(int(message.icon)) + u' ' + message.text;
    return lines;
}

} // namespace

// Load begun before the window is made (TVerbatrixForm::startLoad()), as the program does with
// the files on its command line, and taken by the window's first Load.
class tst_EarlyLoad : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsWhatItsOwnLoadShows_data();
    void windowShowsWhatItsOwnLoadShows();
    void otherChoicesAreLoadedAgain_data();
    void otherChoicesAreLoadedAgain();
    void saveTellsAFileChangedSinceTheEarlyLoad();
    void onlyTheFirstLoadTakesIt();
    void sampleHoldsEachScriptOfTheFilesOnce_data();
    void sampleHoldsEachScriptOfTheFilesOnce();
    void sampleReadsNoNamedPipe();
    void sampleStopsWhenAsked();
};

void tst_EarlyLoad::windowShowsWhatItsOwnLoadShows_data()
{
    // The names are taken relative to the plain window's folder. The test makes all of them there
    // except Missing.lng, and folder.lng is made as a directory.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two files, the second lacking a key") << QStringList { "English.lng", "German.lng" };
    QTest::newRow("a file that is not there") << QStringList { "English.lng", "Missing.lng" };
    QTest::newRow("a file that cannot be read") << QStringList { "English.lng", "folder.lng" };
    QTest::newRow("a file giving a key twice") << QStringList { "Twice.lng", "German.lng" };
    QTest::newRow("the same file twice fails") << QStringList { "English.lng", "English.lng" };
    QTest::newRow("a reference that is not there") << QStringList { "Missing.lng", "German.lng" };
}

void tst_EarlyLoad::windowShowsWhatItsOwnLoadShows()
{
    QFETCH(QStringList, names);
    // Both windows open the same paths in this window's folder, so titles and messages that name a
    // file can be compared as they are.
    TestWindow plain;
    plain.write("English.lng", englishLines);
    // The key in [Extra] is added to German alone, so the comparison also covers a key that
    // English lacks.
    plain.write("German.lng", germanLines + "[Extra]\nOnly=Nur\n");
    plain.write("Twice.lng", "[Menu]\nOpen=Open\nOpen=Again\n");
    // A directory of that name exists but cannot be opened as a file, which sets this case apart
    // from a missing one.
    QDir(plain.folder.path()).mkdir("folder.lng");
    QStringList paths;
    for (const QString &name : names)
        paths << plain.path(name);
    QVERIFY(plain.show());
    plain.form.openFiles(paths);

    TestWindow early;
    // The encoding and code page must be those the window will load with. Other choices make it
    // load again, which otherChoicesAreLoadedAgain() covers.
    std::unique_ptr<EarlyLoad> started = TVerbatrixForm::startLoad(
        paths, TVerbatrixForm::DefaultEncoding, early.form.codePageName());
    QVERIFY(early.show());
    early.form.openFiles(paths, std::move(started));

    QCOMPARE(shown(early), shown(plain));
    // shown() leaves out the list box and the current row, so these are compared on their own.
    QCOMPARE(early.form.ListBox1->count(), plain.form.ListBox1->count());
    QCOMPARE(early.grid()->currentIndex().row(), plain.grid()->currentIndex().row());
}

void tst_EarlyLoad::otherChoicesAreLoadedAgain_data()
{
    // The two early columns go to startLoad(), the last two to both windows. What the plain window
    // reads with the last two is the expected result.
    QTest::addColumn<Encoding>("earlyEncoding");
    QTest::addColumn<QString>("earlyCodePage");
    QTest::addColumn<bool>("bothFiles");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("codePage");
    // de.lng holds "Öffnen" as UTF-8 and en.lng "Ö" in windows-1252 (D6), both without a
    // byte-order mark: each choice reads them differently.
    QTest::newRow("another encoding")
        << Encoding::Ansi << "windows-1252" << true << Encoding::Utf8 << "windows-1252";
    QTest::newRow("another code page")
        << Encoding::Ansi << "windows-1251" << true << Encoding::Ansi << "windows-1252";
    // Encoding and code page agree here, so only the shorter list of files tells the early Load
    // from the one wanted.
    QTest::newRow("other files")
        << Encoding::Utf8 << "windows-1252" << false << Encoding::Utf8 << "windows-1252";
}

void tst_EarlyLoad::otherChoicesAreLoadedAgain()
{
    QFETCH(Encoding, earlyEncoding);
    QFETCH(QString, earlyCodePage);
    QFETCH(bool, bothFiles);
    QFETCH(Encoding, encoding);
    QFETCH(QString, codePage);
    TestWindow plain;
    const QString reference = plain.path("en.lng");
    const QString translation = plain.path("de.lng");
    // The byte D6 before a line end is not valid UTF-8, is Ö in windows-1252 and the Cyrillic
    // letter U+0426 in windows-1251, so a wrong choice shows in the cell.
    writeBytes(reference, "[Menu]\r\nOpen=\xD6\r\n");
    // The literal is split after \x96 because a hex escape takes in as many hex digits as follow,
    // and the f of "ffnen" is one.
    writeBytes(translation, "[Menu]\r\nOpen=\xC3\x96""ffnen\r\n");
    const QStringList paths { reference, translation };
    plain.form.setEncoding(encoding);
    QVERIFY(plain.form.setCodePage(codePage));
    QVERIFY(plain.show());
    plain.form.openFiles(paths);

    TestWindow early;
    // mid(0, 1) leaves the reference alone, so in the "other files" case the early Load has never
    // seen de.lng.
    std::unique_ptr<EarlyLoad> started = TVerbatrixForm::startLoad(
        bothFiles ? paths : paths.mid(0, 1), earlyEncoding, earlyCodePage);
    // The window's choices are set after the early Load has begun, so they can differ from it by
    // the time openFiles() gets both.
    early.form.setEncoding(encoding);
    QVERIFY(early.form.setCodePage(codePage));
    QVERIFY(early.show());
    early.form.openFiles(paths, std::move(started));

    QCOMPARE(shown(early), shown(plain));
}

// The window's table is what the early Load read: Save must compare the files with that.
void tst_EarlyLoad::saveTellsAFileChangedSinceTheEarlyLoad()
{
    TestWindow window;
    const QString file = window.write("English.lng", "[Menu]\nOpen=Open\n");
    std::unique_ptr<EarlyLoad> started = TVerbatrixForm::startLoad(
        { file }, TVerbatrixForm::DefaultEncoding, window.form.codePageName());
    // The early Load must have read the old text before the file is rewritten. Without this wait
    // it might read the new text, and there would be no change left for Save to find.
    QTRY_VERIFY(started->isFinished());
    window.write("English.lng", "[Menu]\nOpen=Changed elsewhere\n");
    QVERIFY(window.show());
    window.form.openFiles({ file }, std::move(started));
    // Column 2 is the first language, after section and key. "Open" shows that the table came from
    // the early reading, as the file on disk already says something else.
    QCOMPARE(window.cell("Open", 2).data().toString(), QStringLiteral("Open"));
    // The answer is queued before the click, because the message is asked and answered while the
    // click is being handled.
    window.dialogs.messageAnswers << QMessageBox::Cancel;

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    QCOMPARE(window.dialogs.messages.size(), 1);
    QVERIFY(window.dialogs.messages.first().text.contains(QStringLiteral("English.lng")));
    // After Cancel the file must still hold the text written from elsewhere, not the window's.
    QCOMPARE(readLanguageFile(file), (QStringList { "[Menu]", "Open=Changed elsewhere" }));
}

// A Load the user starts later reads the files again.
void tst_EarlyLoad::onlyTheFirstLoadTakesIt()
{
    TestWindow window;
    const QString file = window.write("English.lng", "[Menu]\nOpen=Open\n");
    std::unique_ptr<EarlyLoad> started = TVerbatrixForm::startLoad(
        { file }, TVerbatrixForm::DefaultEncoding, window.form.codePageName());
    QVERIFY(window.show());
    window.form.openFiles({ file }, std::move(started));
    // The file changes only after openFiles() has returned, so "Read again" can reach the cell
    // only if the click on Button2 reads the file anew.
    window.write("English.lng", "[Menu]\nOpen=Read again\n");

    QTest::mouseClick(window.form.Button2, Qt::LeftButton);

    QCOMPARE(window.cell("Open", 2).data().toString(), QStringLiteral("Read again"));
    QCOMPARE(window.dialogs.messages.size(), 0);
}

void tst_EarlyLoad::sampleHoldsEachScriptOfTheFilesOnce_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QByteArray>("translation");
    QTest::addColumn<QString>("sample");
    // The bytes E2 80 A6 are the ellipsis U+2026. With the Latin letters around it, it makes a
    // reference that adds nothing to the sample.
    const QByteArray english = "[Menu]\r\nOpen=Open \xE2\x80\xA6\r\n";
    // The translation holds U+041E and U+0442, both Cyrillic, and only the first of them stands
    // for the script.
    QTest::newRow("UTF-8: Latin and punctuation are left out, Cyrillic once")
        << Encoding::Utf8 << english << QByteArray("[Menu]\r\nOpen=\xD0\x9E\xD1\x82\r\n")
        << QStringLiteral("\u041E");
    // Key a holds U+3042, U+4E2D and U+3044. The last is kana again and is left out, so U+D55C
    // from key b comes third.
    QTest::newRow("UTF-8: kana, Han and Hangul each once, in the order they come")
        << Encoding::Utf8 << english
        << QByteArray("[M]\r\na=\xE3\x81\x82\xE4\xB8\xAD\xE3\x81\x84\r\nb=\xED\x95\x9C\r\n")
        << QStringLiteral("\u3042\u4E2D\uD55C");
    // After the mark FF FE the bytes give U+03B1, an equals sign and U+05D0, so the text before
    // the sign is sampled too. The length 8 is passed because the zero byte would otherwise end
    // the array early.
    QTest::newRow("UTF-16 by its byte-order mark whatever the choice")
        << Encoding::Ansi << QByteArray("[Menu]\r\nOpen=Open\r\n")
        << QByteArray("\xFF\xFE\xB1\x03=\x00\xD0\x05", 8)
        << QStringLiteral("\u03B1\u05D0");
    // C0 is U+0410 in windows-1251, the code page the test passes for all its rows. Only the rows
    // that choose ANSI depend on it.
    QTest::newRow("ANSI in the code page")
        << Encoding::Ansi << QByteArray("[M]\r\na=\xC0\r\n") << QByteArray("[M]\r\na=b\r\n")
        << QStringLiteral("\u0410");
    QTest::newRow("Latin alone") << Encoding::Utf8 << english << english << QString();
}

void tst_EarlyLoad::sampleHoldsEachScriptOfTheFilesOnce()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, reference);
    QFETCH(QByteArray, translation);
    QFETCH(QString, sample);
    QTemporaryDir folder;
    const QString first = folder.filePath("en.lng");
    const QString second = folder.filePath("de.lng");
    writeBytes(first, reference);
    writeBytes(second, translation);

    // The third path is never written: a file that is not there must neither stop the sample nor
    // add to it.
    const std::unique_ptr<EarlyLoad> started = TVerbatrixForm::startLoad(
        { first, second, folder.filePath("missing.lng") }, encoding, "windows-1251");

    QCOMPARE(started->scriptSample(), sample);
}

// A named pipe without a writer would hang the window's thread, one with a writer would lose
// its bytes to the sample; Load does not read it either.
void tst_EarlyLoad::sampleReadsNoNamedPipe()
{
#ifdef Q_OS_UNIX
    QTemporaryDir folder;
    const QString reference = folder.filePath("en.lng");
    const QString pipe = folder.filePath("pipe.lng");
    writeBytes(reference, "[Menu]\r\nOpen=\xD0\x9E\r\n");
    // mkfifo() takes the file name as the system's own bytes, hence encodeName(). No one opens the
    // pipe for writing, so a plain blocking open for reading would wait forever.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);

    const std::unique_ptr<EarlyLoad> started
        = TVerbatrixForm::startLoad({ reference, pipe }, Encoding::Utf8, "windows-1252");

    QCOMPARE(started->scriptSample(), QStringLiteral("\u041E"));
    TranslationTable table;
    // The Load as a whole succeeds with the pipe as its second file: takeInto() returns a value,
    // the reference gives the one row, and language 1 is marked as not readable.
    const std::optional<QStringList> warnings = started->takeInto(table);
    QVERIFY(warnings);
    QCOMPARE(table.rowCount(), 1);
    QVERIFY(!table.isLanguageFileReadable(1));
#else
    QSKIP("named pipes are POSIX");
#endif
}

// The window stops sampling once Load is done: then the fonts load as the grid paints.
void tst_EarlyLoad::sampleStopsWhenAsked()
{
    QTemporaryDir folder;
    QStringList paths;
    // Three files with one script apiece: Cyrillic U+041E, Greek U+03B1 and Hebrew U+05D0. The
    // length of the sample thus tells how many files it took in.
    for (const QByteArray &text : { QByteArray("\xD0\x9E"), QByteArray("\xCE\xB1"), QByteArray("\xD7\x90") }) {
        paths << folder.filePath(QStringLiteral("%1.lng").arg(paths.size()));
        writeBytes(paths.last(), "[Menu]\r\nOpen=" + text + "\r\n");
    }
    const std::unique_ptr<EarlyLoad> started
        = TVerbatrixForm::startLoad(paths, Encoding::Utf8, "windows-1252");
    int asked = 0;

    // The function answers false twice and true the third time it is asked. The expected two
    // letters mean that it is asked once before each file, so the Hebrew of the third is not
    // reached.
    const QString sample = started->scriptSample([&] { return ++asked > 2; });

    QCOMPARE(sample, QStringLiteral("\u041E\u03B1"));
    // When the first answer is already true, the sample is empty, although the same EarlyLoad gave
    // two letters just before.
    QCOMPARE(started->scriptSample([] { return true; }), QString());
}

QTEST_MAIN(tst_EarlyLoad)
#include "tst_earlyload.moc"
