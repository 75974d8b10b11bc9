/*
 * Runs the check command on small language files and compares its error output, findings and exit
 * status with the expected text. The dictionaries' folder is put into the environment once, before
 * the first test, so that the runs can find en_US, de_DE and zz_ZZ there. Most tests take their
 * cases from the _data function of the same name, which Qt Test calls first and whose columns
 * QFETCH reads by name. Each case writes its files through a new CliFixture and passes the file
 * names as arguments, the reference first. The last two tests build their input themselves.
 */
#include "cli_fixture.h"

#include "../spelling/tiny_dictionary.h"

#include <QTest>

// check --spelling, with the tiny dictionary installed as en_US and de_DE in the folder
// $DICPATH names, which is searched before the system's.
class tst_CheckSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsMisspeltWords_data();
    void reportsMisspeltWords();
    void filesWithoutDictionaryAreWarnedOfOnce_data();
    void filesWithoutDictionaryAreWarnedOfOnce();
    void wrongDictionaryOptionsExitWithTwo_data();
    void wrongDictionaryOptionsExitWithTwo();
    void aFileThatCannotBeReadIsReportedBeforeTheDictionaries();
    void repeatedMisspellingsAreEachReportedInOrder();

private:
    // Made with en_US before any test runs; initTestCase() adds the other languages to the same
    // folder. It is a member because reportsMisspeltWords() needs the folder's path again for its
    // "DICT" arguments.
    TinyDictionary m_dictionaries { QStringLiteral("en_US") };
};

// Qt Test calls this once before the first test function, so each run of the program comes after
// DICPATH is set.
void tst_CheckSpelling::initTestCase()
{
    m_dictionaries.addCopy(QStringLiteral("de_DE"));
    // A language that no test file is named after: a finding that names zz_ZZ can only come from a
    // --dictionary option.
    m_dictionaries.addCopy(QStringLiteral("zz_ZZ"));
    // Changes this test process's own environment, which started programs inherit by default.
    // encodeName() gives the path in the encoding the system uses for file names.
    qputenv("DICPATH", QFile::encodeName(m_dictionaries.folder()));
}

// en.lng and de.lng (UTF-16, CRLF), and verbatrix-words.txt beside them when `words` is given;
// "DICT" in an argument stands for the tiny dictionary's folder.
void tst_CheckSpelling::reportsMisspeltWords_data()
{
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");

    // Both files hold a misspelt word, so the empty output shows that the option is what starts
    // the check.
    QTest::newRow("without --spelling no word is looked up")
        << "[S]\r\nk=Opne\r\n" << "[S]\r\nk=Dateein\r\n" << "" << QStringList {} << "";
    QTest::newRow("the reference and the later file, each at the key's line, with suggestions")
        << "[S]\r\na=Open\r\nk=Opne the fiel\r\n" << "[S]\r\nk=Alle Dateein\r\n\r\na=Datei\r\n"
        << "" << QStringList { "--spelling" }
        << "en.lng:3: warning: [S] k: spelling: 'Opne' is not in the en_US dictionary; suggestions: Open\n"
           "en.lng:3: warning: [S] k: spelling: 'fiel' is not in the en_US dictionary; suggestions: file\n"
           "de.lng:2: warning: [S] k: spelling: 'Dateein' is not in the de_DE dictionary; suggestions: Dateien\n";
    QTest::newRow("several suggestions stand in the order of their typing errors")
        << "[S]\r\nk=Open if\r\n" << "[S]\r\nk=Datei\r\n" << "" << QStringList { "--spelling" }
        << "en.lng:2: warning: [S] k: spelling: 'if' is not in the en_US dictionary; suggestions: of, in\n";
    // Without suggestions the message ends after the dictionary's name, with no empty ";
    // suggestions:" part.
    QTest::newRow("a word with no suggestion")
        << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Qqqqqq\r\n" << "" << QStringList { "--spelling" }
        << "de.lng:2: warning: [S] k: spelling: 'Qqqqqq' is not in the de_DE dictionary\n";
    QTest::newRow("spelling findings stand among the other findings of their line")
        << "[S]\r\nk=%1 files.\r\n" << "[S]\r\nk=Dateein\r\n" << "" << QStringList { "--spelling" }
        << "de.lng:2: error: [S] k: placeholders: the reference has %1, this text has none\n"
           "de.lng:2: warning: [S] k: punctuation: the reference ends with '.', this text with none of . : ! ? \u2026\n"
           "de.lng:2: warning: [S] k: spelling: 'Dateein' is not in the de_DE dictionary; suggestions: Dateien\n";
    QTest::newRow("an inconsistent translation's finding follows the misspelt words of its line")
        << "[S]\r\na=Open.\r\nk=Open.\r\n" << "[S]\r\na=Datei.\r\nk=Dateein\r\n" << ""
        << QStringList { "--spelling" }
        << "de.lng:2: warning: [S] a: inconsistent: the same reference text is translated differently in [S] k\n"
           "de.lng:3: warning: [S] k: punctuation: the reference ends with '.', this text with none of . : ! ? \u2026\n"
           "de.lng:3: warning: [S] k: spelling: 'Dateein' is not in the de_DE dictionary; suggestions: Dateien\n"
           "de.lng:3: warning: [S] k: inconsistent: the same reference text is translated differently in [S] a\n";
    // "Verbatrix" is reported in en.lng, yet passes in de.lng because the reference text of the
    // same key k contains it.
    QTest::newRow("words of the row's reference text pass in later files only")
        << "[S]\r\nk=Open Verbatrix\r\n" << "[S]\r\nk=Verbatrix öffnen\r\n" << ""
        << QStringList { "--spelling" }
        << "en.lng:2: warning: [S] k: spelling: 'Verbatrix' is not in the en_US dictionary\n";
    // The list has "verbatrix" in lower case and the texts have "Verbatrix", so a lower-case entry
    // must also accept the capitalised word.
    QTest::newRow("the user's word list beside the reference holds for every file")
        << "[S]\r\nk=Open Verbatrix\r\n" << "[S]\r\nk=Verbatrix Qqqqqq\r\n" << "verbatrix\nQqqqqq\n"
        << QStringList { "--spelling" } << "";
    QTest::newRow("--disable spelling switches it off")
        << "[S]\r\nk=Opne\r\n" << "[S]\r\nk=Dateein\r\n" << ""
        << QStringList { "--spelling", "--disable", "spelling" } << "";
    // "Dateein" in de.lng goes unreported while "Opne" in en.lng still is: the file name after the
    // colon limits what is disabled.
    QTest::newRow("--disable spelling:FILE switches it off for that file")
        << "[S]\r\nk=Opne\r\n" << "[S]\r\nk=Dateein\r\n" << ""
        << QStringList { "--spelling", "--disable", "spelling:de.lng" }
        << "en.lng:2: warning: [S] k: spelling: 'Opne' is not in the en_US dictionary; suggestions: Open\n";
    // --spelling is not given here. That de.lng is checked shows that --dictionary turns the check
    // on, and de.lng still gets its dictionary from its own name.
    QTest::newRow("--dictionary off leaves a file out, and implies --spelling")
        << "[S]\r\nk=Opne\r\n" << "[S]\r\nk=Dateein\r\n" << ""
        << QStringList { "--dictionary", "en.lng=off" }
        << "de.lng:2: warning: [S] k: spelling: 'Dateein' is not in the de_DE dictionary; suggestions: Dateien\n";
    // The option is written with a hyphen, zz-ZZ, while the finding names the dictionary zz_ZZ.
    QTest::newRow("--dictionary names a language")
        << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Dateein\r\n" << ""
        << QStringList { "--dictionary", "de.lng=zz-ZZ" }
        << "de.lng:2: warning: [S] k: spelling: 'Dateein' is not in the zz_ZZ dictionary; suggestions: Dateien\n";
    // With a path given, the finding names the dictionary by the file's name without folder and
    // suffix.
    QTest::newRow("--dictionary names a dictionary file")
        << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Dateein\r\n" << ""
        << QStringList { "--spelling", "--dictionary", "de.lng=DICT/zz_ZZ.dic" }
        << "de.lng:2: warning: [S] k: spelling: 'Dateein' is not in the zz_ZZ dictionary; suggestions: Dateien\n";
}

void tst_CheckSpelling::reportsMisspeltWords()
{
    QFETCH(QString, en);
    QFETCH(QString, de);
    QFETCH(QString, words);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write("de.lng", utf16(de));
    // An empty column means that no word list file is written at all, rather than an empty one.
    if (!words.isEmpty())
        cli.write("verbatrix-words.txt", words.toUtf8());
    // The match is case-sensitive, so "--dictionary" itself is left as it is.
    args.replaceInStrings(QStringLiteral("DICT"), m_dictionaries.folder());
    const Run run = cli.run(QStringList { "check" } + args + QStringList { "en.lng", "de.lng" });
    // A failed QCOMPARE leaves the function. Checking the error output first shows the program's
    // own message when a run goes wrong, instead of a difference in the findings.
    QCOMPARE(run.err, QString());
    QCOMPARE(QString::fromUtf8(run.out), out);
    // The status follows from the expected text: warnings alone leave it at 0, one error makes it
    // 1.
    QCOMPARE(run.status, out.contains(": error: ") ? 1 : 0);
}

void tst_CheckSpelling::filesWithoutDictionaryAreWarnedOfOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");

    QTest::newRow("a language without dictionary")
        << "yo.lng" << QStringList {}
        << "warning: yo.lng is not spell-checked: no dictionary for yo is installed "
           "(--dictionary yo.lng=LANG names one)\n";
    QTest::newRow("a file name that tells no language")
        << "Messages.lng" << QStringList {}
        << "warning: Messages.lng is not spell-checked: its name tells no language "
           "(--dictionary Messages.lng=LANG names one)\n";
    // Only the start of the message is given, since the test compares with startsWith(); the rest
    // of the line is left open.
    QTest::newRow("a dictionary file that does not exist")
        << "de.lng" << QStringList { "--dictionary", "de.lng=absent.aff" }
        << "warning: de.lng is not spell-checked: Cannot read the dictionary ";
}

// Even with --strict: a missing dictionary is no finding.
void tst_CheckSpelling::filesWithoutDictionaryAreWarnedOfOnce()
{
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\na=Open\r\nb=Save\r\n"));
    // Two keys with a nonsense word each: a file that was checked after all would give findings,
    // and a warning given per key would come twice.
    cli.write(file, utf16("[S]\r\na=Qqqqqq\r\nb=Zzzzzz\r\n"));
    const Run run = cli.run(QStringList { "check", "--spelling", "--strict" } + args
                            + QStringList { "en.lng", file });
    QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
    // Exactly one line break means one warning for the file, however many texts it has.
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 0);
}

void tst_CheckSpelling::wrongDictionaryOptionsExitWithTwo_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("no language") << "de.lng" << "--dictionary takes FILE=LANG, not \"de.lng\"";
    QTest::newRow("an empty language") << "de.lng=" << "--dictionary takes FILE=LANG, not \"de.lng=\"";
    // The value is well formed, but fr.lng is not among the files on the command line, which are
    // en.lng and de.lng.
    QTest::newRow("a file not checked")
        << "fr.lng=fr" << "--dictionary names fr.lng, which is not one of the files";
}

void tst_CheckSpelling::wrongDictionaryOptionsExitWithTwo()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=Open\r\n"));
    cli.write("de.lng", utf16("[S]\r\nk=Datei\r\n"));
    const Run run = cli.run({ "check", "--dictionary", value, "en.lng", "de.lng" });
    // The message is followed by the hint at the command's help, as for other usage errors.
    QCOMPARE(run.err, "verbatrix-cli: " + message + "\nTry 'verbatrix-cli check --help'.\n");
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
}

// The dictionaries start loading before the files do; what is wrong with them is still
// reported only once the files are read.
void tst_CheckSpelling::aFileThatCannotBeReadIsReportedBeforeTheDictionaries()
{
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=Open\r\n"));
    cli.write("de.lng", utf16("[S]\r\nk=Datei\r\n"));
    // Two things are wrong here: fr.lng is not one of the files, and absent.lng does not exist.
    // The exact comparison below allows only the message about the missing file.
    const Run run = cli.run(
        { "check", "--dictionary", "fr.lng=fr", "--spelling", "en.lng", "de.lng", "absent.lng" });
    QCOMPARE(run.err, QStringLiteral("verbatrix-cli: absent.lng: no such file\n"));
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
}

// A word of letters only, different for each number and far from every word of the tiny
// dictionary, so that it has no suggestions.
static QString wordWithoutSuggestions(int number)
{
    QString word = QStringLiteral("Qxz");
    // Writes the number in base 26 with the lowest digit first: 0 gives "Qxzaaa", 27 gives
    // "Qxzbba". Three digits keep 26 * 26 * 26 = 17576 numbers apart; the largest used below is
    // 2499 + 7 = 2506.
    for (int digit = 0; digit < 3; ++digit, number /= 26)
        word += QChar(u'a' + number % 26);
    return word;
}

// Many more keys than the checker takes at a time: the words that come back in many keys and
// in both files ("Opne" twice in one text), and the words seen once, stand at each place they
// occur, in the order of the files and their lines, each with its dictionary's suggestions.
void tst_CheckSpelling::repeatedMisspellingsAreEachReportedInOrder()
{
    constexpr int Keys = 2500;
    QString en = QStringLiteral("[S]\r\n");
    QString de = en;
    QString enOut;
    QString deOut;
    const auto finding = [](const QString &file, int key, const QString &word, const QString &dictionary,
                             const QString &suggestion) {
        return QStringLiteral("%1:%2: warning: [S] k%3: spelling: '%4' is not in the %5 dictionary%6\n")
            .arg(file)
            .arg(key + 2)
            .arg(key)
            .arg(word, dictionary,
                suggestion.isEmpty() ? QString() : QStringLiteral("; suggestions: ") + suggestion);
    };
    for (int key = 0; key < Keys; ++key) {
        const QString own = wordWithoutSuggestions(key);
        // The shift by 7 brings a word back in the other file under another key: de.lng's k0 has
        // the word of en.lng's k7. Under the same key it would be part of the row's reference text
        // and pass.
        const QString later = wordWithoutSuggestions(key + 7);
        en += QStringLiteral("k%1=Opne the fiel %2 Opne\r\n").arg(key).arg(own);
        // "fiel" is in the reference text of the same key, so it passes here and deOut has no line
        // for it.
        de += QStringLiteral("k%1=Dateein %2 fiel\r\n").arg(key).arg(later);
        // The findings follow the words' places in the text, so the second "Opne" comes last,
        // after the key's own word.
        enOut += finding("en.lng", key, "Opne", "en_US", "Open") + finding("en.lng", key, "fiel", "en_US", "file")
            + finding("en.lng", key, own, "en_US", {}) + finding("en.lng", key, "Opne", "en_US", "Open");
        deOut += finding("de.lng", key, "Dateein", "de_DE", "Dateien")
            + finding("de.lng", key, later, "de_DE", {});
    }
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write("de.lng", utf16(de));
    const Run run = cli.run({ "check", "--spelling", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    // All findings of en.lng come before those of de.lng, four and two for each key: 10000 and
    // 5000 lines.
    QCOMPARE(QString::fromUtf8(run.out), enOut + deOut);
    QCOMPARE(run.status, 0);
}

QTEST_GUILESS_MAIN(tst_CheckSpelling)
#include "tst_check_spelling.moc"
