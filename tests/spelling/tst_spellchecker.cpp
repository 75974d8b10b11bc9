/*
 * Checks spell checking from the dictionary files up to the list of misspelt words: loading,
 * looking up, suggesting, finding a dictionary for a language code and keeping the user's words.
 * Most tests work on a tiny dictionary written into a temporary folder, which initTestCase loads
 * once and later tests share. Tests that need their own search mode or broken files load
 * separately. The last two use the Hunspell dictionaries installed on the system and skip
 * themselves when there is none.
 */
#include "described_words.h"
#include "tiny_dictionary.h"

#include <dictionary_folders.h>
#include <spell_checker.h>
#include <spell_dictionary.h>
#include <user_words.h>
#include <verbatrix_error.h>

#include <QTest>

class tst_SpellChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsMisspeltWords_data();
    void findsMisspeltWords();
    void looksUpEachWordWhole_data();
    void looksUpEachWordWhole();
    void suggestsReplacements_data();
    void suggestsReplacements();
    void loadFailsWithTheReason_data();
    void loadFailsWithTheReason();
    void findsTheDictionaryOfALanguage_data();
    void findsTheDictionaryOfALanguage();
    void userWordsSurviveWritingAndReading();
    void absentUserWordListIsEmpty();
    void checksGermanWithTheSystemDictionary();
    void suggestsTypingErrorsWithTheSystemDictionaries_data();
    void suggestsTypingErrorsWithTheSystemDictionaries();

private:
    // The temporary folder lives as long as the test object. Tests that add files to it must use
    // names other than xx_YY, which suggestsReplacements loads again.
    TinyDictionary m_files;
    std::shared_ptr<const SpellDictionary> m_dictionary;
};

void tst_SpellChecker::initTestCase()
{
    // Qt Test runs initTestCase before the other tests, so they can rely on m_dictionary being
    // set. Its name is the file name without folder and suffix.
    m_dictionary = std::make_shared<const SpellDictionary>(SpellDictionary::load(m_files.affPath()));
    QCOMPARE(m_dictionary->name(), "xx_YY");
}

// Expected words are written as described() prints them: "fiel@9+4" starts at index 9 of the text,
// counted from 0, and covers 4 characters there.
void tst_SpellChecker::findsMisspeltWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("userWords");
    QTest::addColumn<QStringList>("misspelt");

    QTest::newRow("a text of known words passes")
        << "Open the file" << "" << QStringList {} << QStringList {};
    QTest::newRow("unknown words are found where they stand")
        << "Opne the fiel" << "" << QStringList {} << QStringList { "Opne@0+4", "fiel@9+4" };
    // FILES is not listed in capitals, and neither is its plural: it passes only if the capitals
    // are matched with "files", which the suffix rule makes from "file".
    QTest::newRow("a capital at the start and a whole word in capitals pass")
        << "Print FILES" << "" << QStringList {} << QStringList {};
    QTest::newRow("a word made by the dictionary's suffix passes")
        << "print the files" << "" << QStringList {} << QStringList {};
    QTest::newRow("an apostrophe word of the dictionary passes")
        << "don't save" << "" << QStringList {} << QStringList {};
    QTest::newRow("an accelerator inside a word does not make it wrong")
        << "Sa&ve the fi&le" << "" << QStringList {} << QStringList {};
    // The word is looked up as "Saev", 4 letters, but its length is 5 because the & between them
    // belongs to the stretch of text to mark.
    QTest::newRow("a misspelling with an accelerator spans the mark")
        << "Sa&ev" << "" << QStringList {} << QStringList { "Saev@0+5" };
    // "mail" is in the dictionary and passes. "adress" stands at 7, after "e-mail-", so positions
    // count from the start of the text and not of the compound.
    QTest::newRow("compound parts are checked one by one")
        << "e-mail-adress" << "" << QStringList {} << QStringList { "e@0+1", "adress@7+6" };
    QTest::newRow("placeholders and words with digits pass")
        << "%1 files of %s {count} MP3" << "" << QStringList {} << QStringList {};
    QTest::newRow("a word of the row's reference text passes")
        << "Open Verbatrix" << "About Verbatrix" << QStringList {} << QStringList {};
    QTest::newRow("a reference word passes whatever its case")
        << "VERBATRIX window" << "Verbatrix window" << QStringList {} << QStringList {};
    QTest::newRow("part of a reference word is no reference word")
        << "Verba window" << "Verbatrix window" << QStringList {} << QStringList { "Verba@0+5" };
    // With an empty reference no word is excused, so "Verbatrix", which passes two rows earlier as
    // a reference word, is now reported.
    QTest::newRow("in the reference column every unknown word is found")
        << "About Verbatrix" << "" << QStringList {} << QStringList { "About@0+5", "Verbatrix@6+9" };
    QTest::newRow("a user word passes whatever its case")
        << "Open Qt" << "" << QStringList { "qt" } << QStringList {};
    QTest::newRow("other unknown words stay found beside user words")
        << "Qt Creatr" << "" << QStringList { "Qt" } << QStringList { "Creatr@3+6" };
}

void tst_SpellChecker::findsMisspeltWords()
{
    QFETCH(QString, text);
    QFETCH(QString, reference);
    QFETCH(QStringList, userWords);
    QFETCH(QStringList, misspelt);
    UserWords words;
    for (const QString &word : userWords)
        words.add(word);
    // Each row gets a new checker, so the first call below cannot draw on words remembered from
    // another row. The user words are declared before it and so outlive it.
    SpellChecker checker(m_dictionary, words);
    QCOMPARE(described(checker.misspellings(text, reference)), misspelt);
    // Looked up a second time, from what the checker remembers.
    QCOMPARE(described(checker.misspellings(text, reference)), misspelt);
}

// The order within a row matters. In the first row, leftovers of the long word would make "in"
// unknown, and a leftover n would turn "i" into the known word "in".
void tst_SpellChecker::looksUpEachWordWhole_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<bool>>("correct");

    // Looked up one after the other on one thread, whose buffer for the words' UTF-8 is kept.
    QTest::newRow("a short word after a long one is looked up alone")
        << QStringList { "speicherndateienwindowaddress", "in", "i" }
        << QList<bool> { false, true, false };
    // The ö takes two bytes in UTF-8, so "öffnen" has 6 letters but 7 bytes. "offnen" must fail,
    // which shows that the accent is not dropped.
    QTest::newRow("letters beyond ASCII are looked up in UTF-8")
        << QStringList { "öffnen", "Dateien", "offnen" } << QList<bool> { true, true, false };
    // A low surrogate without its partner has no UTF-8 form. The word must not pass as "file" by
    // losing that character.
    QTest::newRow("a lone surrogate makes a word unknown, the next word is looked up as usual")
        << QStringList { QStringLiteral("file") + QChar(0xDC00), "file" } << QList<bool> { false, true };
    // The four bytes are one letter, which QString holds as a pair of surrogates, so the word is 5
    // QChars long.
    QTest::newRow("a letter beyond the Basic Multilingual Plane makes a word unknown")
        << QStringList { QString::fromUtf8("fil\xF0\x9D\x92\x9C"), "files" }
        << QList<bool> { false, true };
}

void tst_SpellChecker::looksUpEachWordWhole()
{
    QFETCH(QStringList, words);
    QFETCH(QList<bool>, correct);
    QList<bool> found;
    // Asks the dictionary directly, as a SpellChecker would add its own memory of earlier words
    // between the test and the lookup.
    for (const QString &word : words)
        found << m_dictionary->isCorrect(word);
    QCOMPARE(found, correct);
}

void tst_SpellChecker::suggestsReplacements_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("expected");

    QTest::newRow("swapped letters") << "fiel" << int(SuggestionSearch::Full) << "file";
    QTest::newRow("swapped letters, typing errors only")
        << "fiel" << int(SuggestionSearch::TypingErrors) << "file";
    QTest::newRow("a missing letter") << "windw" << int(SuggestionSearch::TypingErrors) << "window";
    QTest::newRow("a capital word gets capital suggestions")
        << "Opne" << int(SuggestionSearch::Full) << "Open";
    // "adrzzess" needs a d added and both z removed to become "address", so no single edit reaches
    // it. The row therefore uses the full search.
    QTest::newRow("several wrong letters, found by the n-gram search")
        << "adrzzess" << int(SuggestionSearch::Full) << "address";
}

void tst_SpellChecker::suggestsReplacements()
{
    QFETCH(QString, word);
    QFETCH(int, search);
    QFETCH(QString, expected);
    // The kind of search is chosen when a dictionary is loaded, so each row loads its own instead
    // of using m_dictionary.
    const SpellDictionary dictionary
        = SpellDictionary::load(m_files.affPath(), SuggestionSearch(search));
    const QStringList suggestions = dictionary.suggestions(word);
    QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(u',')));
    // Without a limit given, at most three suggestions come back. With a limit of 1 there must be
    // exactly one, so an empty list fails as well.
    QVERIFY(suggestions.size() <= 3);
    QCOMPARE(dictionary.suggestions(word, 1).size(), 1);
}

void tst_SpellChecker::loadFailsWithTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<QString>("message");

    QTest::newRow("no .aff file") << "absent" << QByteArray() << QByteArray()
                                  << "Cannot read the dictionary";
    // The message has to name the missing file, not the .aff file that was passed to load().
    QTest::newRow("an .aff file without its .dic") << "lonely" << QByteArray("SET UTF-8\n")
                                                   << QByteArray() << "lonely.dic";
    // A .dic file starts with its number of words, as the 16 in TinyDic does. Here the first line
    // is text.
    QTest::newRow("a .dic file that is not a word list")
        << "broken" << QByteArray("SET UTF-8\n") << QByteArray("no count here\n")
        << "Cannot load the dictionary";
}

void tst_SpellChecker::loadFailsWithTheReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(QString, message);
    // Empty bytes in a row mean that the file is not created at all, not that it is created empty.
    if (!aff.isEmpty())
        m_files.writeFile(name + QStringLiteral(".aff"), aff);
    if (!dic.isEmpty())
        m_files.writeFile(name + QStringLiteral(".dic"), dic);
    try {
        SpellDictionary::load(m_files.affPath(name));
        // Reached only if load() returns without throwing. Only Error is caught below, so an
        // exception of another type does not count as the expected failure.
        QFAIL("loaded");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void tst_SpellChecker::findsTheDictionaryOfALanguage_data()
{
    QTest::addColumn<QStringList>("installed"); // folder/name, folder 0 searched first
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("found");

    QTest::newRow("a code with a region names the dictionary")
        << QStringList { "0/pt_PT", "0/pt_BR" } << "pt-BR" << "0/pt_BR";
    // All three regions are installed, so "de" has to choose: de_DE wins although de_AT comes
    // first by name.
    QTest::newRow("a language alone takes its likely region")
        << QStringList { "0/de_AT", "0/de_DE", "0/de_CH" } << "de" << "0/de_DE";
    QTest::newRow("a dictionary named after the language alone")
        << QStringList { "0/fr_CA", "0/fr" } << "fr" << "0/fr";
    QTest::newRow("a region not installed falls back to the language")
        << QStringList { "0/de" } << "de-AT" << "0/de";
    QTest::newRow("else any region of the language")
        << QStringList { "0/xx_YY" } << "xx" << "0/xx_YY";
    QTest::newRow("an earlier folder wins")
        << QStringList { "1/de_DE", "0/de_DE" } << "de" << "0/de_DE";
    // The quality of the name counts before the folder: de_DE in folder 1 beats de_AT in folder 0.
    // Folder order decides only between equally good names, as in the row above.
    QTest::newRow("a better name in a later folder wins over the first folder")
        << QStringList { "0/de_AT", "1/de_DE" } << "de" << "1/de_DE";
    QTest::newRow("no dictionary of the language")
        << QStringList { "0/de_DE" } << "fr" << "";
    QTest::newRow("a file name that tells no language") << QStringList { "0/de_DE" } << "" << "";
}

void tst_SpellChecker::findsTheDictionaryOfALanguage()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, code);
    QFETCH(QString, found);
    QTemporaryDir dir;
    // Opening a QFile for writing creates the file but not its folder, so both folders must exist
    // first, even where a row installs nothing in one of them.
    QDir(dir.path()).mkpath(QStringLiteral("0"));
    QDir(dir.path()).mkpath(QStringLiteral("1"));
    for (const QString &name : installed) {
        for (const char *extension : { ".aff", ".dic" }) {
            QFile file(dir.filePath(name + QLatin1String(extension)));
            // The files stay empty, so findDictionary() has to decide by names alone and cannot
            // depend on reading a word list.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // An .aff without its .dic is no dictionary.
    QFile lonely(dir.filePath(QStringLiteral("0/%1.aff").arg(code.section(u'-', 0, 0) + "_ZZ")));
    // For the code "fr" with only de_DE installed, this leaves 0/fr_ZZ.aff behind. It would match
    // as any region of the language, yet the expected answer is still empty.
    QVERIFY(lonely.open(QIODevice::WriteOnly));
    const QStringList folders { dir.filePath(QStringLiteral("0")), dir.filePath(QStringLiteral("1")) };
    // An empty "found" stands for no dictionary and must stay an empty string. Adding the suffix
    // to it would make a path to a file called ".aff".
    const QString expected = found.isEmpty() ? QString() : dir.filePath(found + QStringLiteral(".aff"));
    QCOMPARE(findDictionary(code, folders), expected);
}

void tst_SpellChecker::userWordsSurviveWritingAndReading()
{
    QTemporaryDir dir;
    // The word list lies in the folder of the language file, under a name that does not contain
    // "English".
    const QString path = UserWords::pathFor(dir.filePath(QStringLiteral("English.lng")));
    QCOMPARE(path, dir.filePath(QStringLiteral("verbatrix-words.txt")));
    UserWords words;
    QVERIFY(words.add(QStringLiteral("Verbatrix")));
    QVERIFY(words.add(QStringLiteral("Größe")));
    // add() returns false for a word already present in another case, and the first spelling is
    // the one kept.
    QVERIFY(!words.add(QStringLiteral("VERBATRIX")));
    words.write(path);
    const UserWords read = UserWords::read(path);
    // The words were added in the other order, so the list comes back sorted and not in order of
    // entry.
    QCOMPARE(read.words(), QStringList({ "Größe", "Verbatrix" }));
    QVERIFY(read.contains(u"verbatrix"));
    // The capital form of ß is often written SS, which changes the length of the word. Matching
    // either spelling is enough here, so the test does not settle how ß is compared.
    QVERIFY(read.contains(u"GRÖSSE") || read.contains(u"größe"));
    QVERIFY(!read.contains(u"Verba"));
}

void tst_SpellChecker::absentUserWordListIsEmpty()
{
    QTemporaryDir dir;
    // The new folder holds no such file. read() must answer with an empty list and not throw, as
    // SpellDictionary::load does for an absent file.
    QVERIFY(UserWords::read(dir.filePath(QStringLiteral("verbatrix-words.txt"))).isEmpty());
}

void tst_SpellChecker::checksGermanWithTheSystemDictionary()
{
    const QString aff = findDictionary(QStringLiteral("de"));
    // QSKIP leaves the test function, so nothing below runs without a dictionary path.
    if (aff.isEmpty())
        QSKIP("No German Hunspell dictionary installed (Debian: hunspell-de-de)");
    auto dictionary = std::make_shared<const SpellDictionary>(
        SpellDictionary::load(aff, SuggestionSearch::TypingErrors));
    SpellChecker checker(dictionary);
    // The accelerator before Ö, the placeholder %1 and the punctuation must all be left out of the
    // words for this sentence to pass.
    QCOMPARE(described(checker.misspellings(
                 u"&Öffnen Sie die Dateien, um %1 Einträge zu übernehmen.",
                 u"&Open the files to take over %1 entries.")),
        QStringList {});
    const QList<Word> misspelt
        = checker.misspellings(u"Alle Dateein speichern", u"Save all files");
    QCOMPARE(described(misspelt), QStringList { "Dateein@5+7" });
    // Reading entry 0 is fine because the comparison above leaves the function unless there is
    // exactly one word. "Dateein" becomes "Dateien" by swapping e and i.
    QVERIFY(dictionary->suggestions(misspelt[0].text).contains(u"Dateien"));
}

void tst_SpellChecker::suggestsTypingErrorsWithTheSystemDictionaries_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    // Two letters differ here, each e against é, so a search that corrects a single letter would
    // not find the word.
    QTest::newRow("French accents missing on two letters") << "fr" << "evenement" << "événement";
    QTest::newRow("a French circumflex missing") << "fr" << "fenetre" << "fenêtre";
    // The suggestion must keep the capital of the word typed, as "Opne" does with the tiny
    // dictionary.
    QTest::newRow("a capital French word with its accent missing")
        << "fr" << "Selectionnez" << "Sélectionnez";
    QTest::newRow("a capital French word with a letter wrong") << "fr" << "Fichiors" << "Fichiers";
    QTest::newRow("English letters swapped") << "en" << "recieve" << "receive";
}

void tst_SpellChecker::suggestsTypingErrorsWithTheSystemDictionaries()
{
    QFETCH(QString, language);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    const QString aff = findDictionary(language);
    // In a test with data rows this skips the current row only, so the English row still runs
    // where French is not installed.
    if (aff.isEmpty())
        QSKIP("No Hunspell dictionary of the language installed (Debian: hunspell-fr, hunspell-en-us)");
    const SpellDictionary dictionary = SpellDictionary::load(aff, SuggestionSearch::TypingErrors);
    const QStringList suggestions = dictionary.suggestions(word);
    QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(u',')));
}

QTEST_GUILESS_MAIN(tst_SpellChecker)
#include "tst_spellchecker.moc"
