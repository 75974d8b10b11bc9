#include "cli_fixture.h"

#include "../spelling/tiny_dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// A copy of verbatrix-cli laid out as an install is (bin/ and its module folder), outside the
// build tree: it finds the modules it is given there, and names the one that is missing or
// broken when a command needs it. Every case also runs the build's own verbatrix-cli.
class tst_ProgramModules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsNeedOnlyTheirModules_data();
    void commandsNeedOnlyTheirModules();

private:
    TinyDictionary m_dictionaries { QStringLiteral("en_US") };
};

namespace {

const QString HistoryModule = QStringLiteral(VERBATRIX_HISTORY_MODULE);
const QString SpellingModule = QStringLiteral(VERBATRIX_SPELLING_MODULE);

// The copy, with the modules placed as `modules` says: "history" and "spelling" copy the
// module, "spelling is not a library" writes text in its place, "spelling is the history
// module" copies the wrong one under its name, "spelling is another build's" one whose table
// of functions has another version.
class InstalledCopy
{
public:
    explicit InstalledCopy(const QStringList &modules)
    {
        QVERIFY(QDir().mkpath(m_root.filePath("bin")));
        QVERIFY(QDir().mkpath(moduleFolder()));
        QVERIFY(QFile::copy(QStringLiteral(VERBATRIX_CLI), program()));
        for (const QString &module : modules) {
            if (module == u"history")
                QVERIFY(QFile::copy(HistoryModule, placeOf(HistoryModule)));
            else if (module == u"spelling")
                QVERIFY(QFile::copy(SpellingModule, placeOf(SpellingModule)));
            else if (module == u"spelling is the history module")
                QVERIFY(QFile::copy(HistoryModule, placeOf(SpellingModule)));
            else if (module == u"spelling is another build's")
                QVERIFY(QFile::copy(
                    QStringLiteral(VERBATRIX_OTHER_BUILD_MODULE), placeOf(SpellingModule)));
            else if (module == u"spelling is not a library") {
                QFile text(placeOf(SpellingModule));
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("not a library\n");
            }
        }
    }

    QString program() const { return m_root.filePath("bin/verbatrix-cli"); }
    QString moduleFolder() const
    {
        return QDir::cleanPath(
            m_root.filePath(QStringLiteral("bin/" VERBATRIX_MODULE_FOLDER_FROM_PROGRAMS)));
    }
    QString placeOf(const QString &module) const
    {
        return QDir(moduleFolder()).filePath(QFileInfo(module).fileName());
    }

private:
    QTemporaryDir m_root;
};

} // namespace

void tst_ProgramModules::initTestCase()
{
    qputenv("DICPATH", QFile::encodeName(m_dictionaries.folder()));
}

// `err` empty: the copy prints what the build's program prints. Otherwise what its standard
// error holds, MODULE standing for the module's file name, FOLDER for the copy's module folder.
void tst_ProgramModules::commandsNeedOnlyTheirModules_data()
{
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<bool>("inRepository");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    const QStringList both { "history", "spelling" };
    const QStringList check { "check", "--encoding", "utf-8", "en.lng", "de.lng" };
    const QStringList spelling = check + QStringList { "--spelling" };

    QTest::newRow("export needs no module")
        << QStringList() << true
        << QStringList { "export", "--encoding", "utf-8", "en.lng", "de.lng" } << 0 << "";
    QTest::newRow("check outside a repository needs no module")
        << QStringList() << false << check << 0 << "";
    QTest::newRow("the spelling check finds its module in the installed folder")
        << QStringList { "spelling" } << false << spelling << 0 << "";
    QTest::newRow("check in a repository finds the history module in the installed folder")
        << QStringList { "history" } << true << check << 0 << "";
    QTest::newRow("with both modules everything is as in the build")
        << both << true << spelling << 0 << "";
    QTest::newRow("the spelling check without its module names it and where it looked")
        << QStringList { "history" } << false << spelling << 2
        << "verbatrix-cli: Cannot find MODULE, which the spelling check needs (looked in FOLDER)\n";
    QTest::newRow("a module that does not load is named with the reason")
        << QStringList { "spelling is not a library" } << false << spelling << 2
        << "verbatrix-cli: Cannot load FOLDER/MODULE, which the spelling check needs: ";
    QTest::newRow("another library in the module's place is named")
        << QStringList { "spelling is the history module" } << false << spelling << 2
        << "verbatrix-cli: FOLDER/MODULE, which the spelling check needs, is not a module of this "
           "program\n";
    QTest::newRow("a module of another build is named")
        << QStringList { "spelling is another build's" } << false << spelling << 2
        << "verbatrix-cli: FOLDER/MODULE, which the spelling check needs, belongs to another build "
           "of the program\n";
    QTest::newRow("without the history module check warns and reports the rest")
        << QStringList { "spelling" } << true << check << 0
        << "warning: Cannot find MODULE, which reading the history of the files needs (looked in "
           "FOLDER); outdated translations are not reported\n";
}

void tst_ProgramModules::commandsNeedOnlyTheirModules()
{
    QFETCH(QStringList, modules);
    QFETCH(bool, inRepository);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);

    // A ".git" makes the history worth reading; an empty one is no repository, which the
    // history module reports.
    CliFixture files;
    const QString folder = QFileInfo(files.path("en.lng")).absolutePath();
    files.write("en.lng", "[S]\nk=Open the fiel\nn=%1 files\n");
    files.write("de.lng", "[S]\nk=Alle Dateien\nn=%1 Dateien\n");
    if (inRepository)
        QVERIFY(QDir(folder).mkdir(".git"));
    const InstalledCopy copy(modules);

    const Run build = runCli(folder, args);
    const Run installed = runProgram(copy.program(), folder, args);
    QCOMPARE(installed.status, status);
    if (err.isEmpty()) {
        QCOMPARE(installed.out, build.out);
        QCOMPARE(installed.err, build.err);
        QCOMPARE(installed.status, build.status);
        return;
    }
    const bool isSpelling = err.contains("spelling");
    const QString expected
        = QString(err)
              .replace("FOLDER", QDir::toNativeSeparators(copy.moduleFolder()))
              .replace("MODULE", QFileInfo(isSpelling ? SpellingModule : HistoryModule).fileName());
    QVERIFY2(installed.err.startsWith(expected), qPrintable(installed.err));
    if (status == 0)
        QCOMPARE(installed.out, build.out);
}

QTEST_GUILESS_MAIN(tst_ProgramModules)
#include "tst_program_modules.moc"
