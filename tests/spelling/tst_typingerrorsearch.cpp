/*
 * These tests check the search for words one typing error away, from the tables up to a loaded
 * dictionary. TypingErrorTables::read() turns affix bytes into tables, and
 * typingErrorSuggestions() makes candidates from them in a fixed order and asks a callback whether
 * each is a word. The order tests pass a set of known words as that callback, so they need no
 * files. The last two tests write .aff and .dic files, load them through SpellDictionary in
 * TypingErrors mode and compare the complete list, where order counts.
 */
#include "tiny_dictionary.h"

#include <spell_dictionary.h>
#include <typing_error_search.h>
#include <typing_error_tables.h>

#include <QSet>
#include <QTest>

class tst_TypingErrorSearch : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTables_data();
    void readsTheTables();
    void suggestsInOrderOfLikelihood_data();
    void suggestsInOrderOfLikelihood();
    void longWordsTryTheFrequentLettersOnly_data();
    void longWordsTryTheFrequentLettersOnly();
    void findsTypingErrorsInANuspellDictionary_data();
    void findsTypingErrorsInANuspellDictionary();
    void offersNoWordMarkedNoSuggest_data();
    void offersNoWordMarkedNoSuggest();
};

namespace {

// The tables as one line each: "REP from>to|...", "MAP group|...", "KEY row|...", "TRY letters",
// "BREAK entry|...".
QStringList described(const TypingErrorTables &tables)
{
    // Anchors such as ^ are part of the text and show up in the line, so a lost anchor makes the
    // comparison fail.
    QStringList replacements;
    for (const auto &[from, to] : tables.replacements)
        replacements << from + u'>' + to;
    QStringList groups;
    for (const QStringList &group : tables.similarLetters)
        groups << group.join(u',');
    // The label stays when a table is empty, so a missing REP table reads "REP " and a failed row
    // names the table that differs.
    return { QStringLiteral("REP ") + replacements.join(u'|'),
        QStringLiteral("MAP ") + groups.join(u'|'),
        QStringLiteral("KEY ") + tables.keyboardRows.join(u'|'),
        QStringLiteral("TRY ") + tables.tryLetters,
        QStringLiteral("BREAK ") + tables.breaks.join(u'|') };
}

// The tables the order test searches with: every kind of candidate has a row of its own.
const QByteArray SearchAff = "SET UTF-8\n"
                             "TRY eaoltnsrE'-.\n"
                             "KEY qwertyuiop|asdfghjkl|zxcvbnm\n"
                             "REP 3\n"
                             "REP ph f\n"
                             "REP ^k c\n"
                             "REP alot a_lot\n"
                             "MAP 1\n"
                             "MAP eéE\n";

} // namespace

void tst_TypingErrorSearch::readsTheTables_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QStringList>("tables");

    const QString qwerty = QStringLiteral("KEY qwertyuiop|asdfghjkl|zxcvbnm");
    const QString hyphens = QStringLiteral("BREAK -|^-|-$");
    // Without KEY and BREAK lines the defaults apply, while REP, MAP and TRY have none and stay
    // empty.
    QTest::newRow("a file without tables gets Hunspell's keyboard and hyphens") << QByteArray(
        "SET UTF-8\nSFX S Y 1\n") << QStringList { "REP ", "MAP ", qwerty, "TRY ", hyphens };
    // A REP line separates its fields by spaces, so a space inside the replacement has to be
    // written as an underscore: a_lot is read as "a lot".
    QTest::newRow("REP entries keep their anchors, an underscore becomes a space")
        << QByteArray("SET UTF-8\nREP 3\nREP ph f\nREP ^k c\nREP alot a_lot\n")
        << QStringList { "REP ph>f|^k>c|alot>a lot", "MAP ", qwerty, "TRY ", hyphens };
    // A table in the file takes the place of the default and is not added to it: of the three
    // default breaks only the one listed again is left. The CRLF ends must not get into the last
    // field of a line.
    QTest::newRow("KEY and TRY lines and a BREAK table replace the defaults")
        << QByteArray(
               "SET UTF-8\r\nKEY azerty|qsdf\r\nTRY esnA\r\nBREAK 2\r\nBREAK -\r\nBREAK ^'\r\n")
        << QStringList { "REP ", "MAP ", "KEY azerty|qsdf", "TRY esnA", "BREAK -|^'" };
    // BREAK 0 is not the same as no BREAK line: it switches the default hyphens off.
    QTest::newRow("an empty BREAK table splits nowhere") << QByteArray(
        "SET UTF-8\nBREAK 0\n") << QStringList { "REP ", "MAP ", qwerty, "TRY ", "BREAK " };
    QTest::newRow("capitals of other members leave a MAP group, groups of one go")
        << QByteArray("SET UTF-8\nMAP 3\nMAP aàâAÀÂ\nMAP bB\nMAP cçCÇ\n")
        << QStringList { "REP ", "MAP a,à,â|c,ç", qwerty, "TRY ", hyphens };
    QTest::newRow("a capital whose small letter is not in the group stays")
        << QByteArray("SET UTF-8\nMAP 1\nMAP eÉE\n")
        << QStringList { "REP ", "MAP e,É", qwerty, "TRY ", hyphens };
    // The group has three members, ß, ss and SS. The last goes as the capital form of the second,
    // so the rule for capitals holds for strings as well as for single letters.
    QTest::newRow("strings in parentheses are members too")
        << QByteArray("SET UTF-8\nMAP 1\nMAP ß(ss)(SS)\n")
        << QStringList { "REP ", "MAP ß,ss", qwerty, "TRY ", hyphens };
    // The byte A4 is the euro sign in ISO 8859-15 but the general currency sign in Latin-1, so
    // this row fails if the two encodings are mixed up. 45 is the letter E, which goes because e
    // is in the group.
    QTest::newRow("a single-byte file is read in its encoding")
        << QByteArray("SET ISO8859-15\nTRY e\xe9\xa4\nMAP 1\nMAP e\xe9\x45\n")
        << QStringList { "REP ", "MAP e,é", qwerty, "TRY eé€", hyphens };
    // Latin-1 gives every byte a letter, so reading cannot fail: E9 becomes é.
    QTest::newRow("an encoding unknown here is read as Latin-1")
        << QByteArray("SET X-NO-SUCH\nTRY ab\xe9\n")
        << QStringList { "REP ", "MAP ", qwerty, "TRY abé", hyphens };
    // "REP ph" names no replacement and "MAP " no letters. Neither leaves an empty entry behind,
    // whatever the count line announced.
    QTest::newRow("REP and MAP lines without a value are left out")
        << QByteArray("SET UTF-8\nREP 2\nREP ph\nMAP 1\nMAP \n")
        << QStringList { "REP ", "MAP ", qwerty, "TRY ", hyphens };
}

void tst_TypingErrorSearch::readsTheTables()
{
    QFETCH(QByteArray, aff);
    QFETCH(QStringList, tables);
    QCOMPARE(described(TypingErrorTables::read(aff)), tables);
}

void tst_TypingErrorSearch::suggestsInOrderOfLikelihood_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("dictionary");
    QTest::addColumn<QStringList>("suggestions");

    QTest::newRow("a REP replacement")
        << "phile" << QStringList { "file" } << QStringList { "file" };
    // The rule ^k turns the first k of kak into c. The last k would give kac, which is known here
    // but must not be offered.
    QTest::newRow("a REP replacement tied to the start is made there only")
        << "kak" << QStringList { "cak", "kac" } << QStringList { "cak" };
    // "a lot" is itself no entry of the word list. It counts as correct because a and lot both
    // are, and lot comes after it as the word with its first letter dropped.
    QTest::newRow("a REP replacement with a space needs both words")
        << "alot" << QStringList { "a", "lot" } << QStringList { "a lot", "lot" };
    QTest::newRow("a MAP letter") << "cafe" << QStringList { "café" } << QStringList { "café" };
    // The first and the fifth letter both change from e to é, so the MAP search has to combine
    // exchanges and not stop at one.
    QTest::newRow("two MAP letters at once")
        << "elevee" << QStringList { "élevée" } << QStringList { "élevée" };
    QTest::newRow("two neighbouring letters swapped")
        << "fiel" << QStringList { "file" } << QStringList { "file" };
    // The TRY letters of the test hold no i, but i stands beside o in the row qwertyuiop, so only
    // the keyboard table can give window.
    QTest::newRow("a letter's neighbour on the keyboard, which TRY lacks")
        << "wondow" << QStringList { "window" } << QStringList { "window" };
    QTest::newRow("a letter dropped")
        << "fille" << QStringList { "file" } << QStringList { "file" };
    QTest::newRow("a TRY letter inserted")
        << "fil" << QStringList { "fila" } << QStringList { "fila" };
    // The neighbours of o on the keyboard are i and p, so t can come only from the TRY letters.
    QTest::newRow("a letter replaced by a TRY letter")
        << "fiso" << QStringList { "fist" } << QStringList { "fist" };
    QTest::newRow("an apostrophe of the TRY letters inserted")
        << "dont" << QStringList { "don't" } << QStringList { "don't" };
    // Swaps give feil and then file, from left to right. Dropping letters gives fel next, which
    // makes three, so fil and fiell are known but never reached.
    QTest::newRow("the kinds come in their order, the search stops at three")
        << "fiel" << QStringList { "fil", "fel", "file", "feil", "fiell" }
        << QStringList { "feil", "file", "fel" };
    // The REP rule ph to f gives fiel, the MAP group gives phiél, and only then does swapping the
    // first two letters give hpiel. The order in the word list plays no part.
    QTest::newRow("REP and MAP come before swapped letters")
        << "phiel" << QStringList { "hpiel", "fiel", "phiél" }
        << QStringList { "fiel", "phiél", "hpiel" };
    // grzähler with its g replaced by e is erzähler, offered as Erzähler. The small form is known
    // too but does not appear beside it.
    QTest::newRow("a capitalised word is searched in small letters, its candidates capitalised")
        << "Grzähler" << QStringList { "Erzähler", "erzähler" } << QStringList { "Erzähler" };
    // Inserting e before rzähler and capitalising the result gives Erzähler. Keeping the old
    // capital in place would give ERzähler.
    QTest::newRow("a capitalised word keeps its capital where a letter goes before it")
        << "Rzähler" << QStringList { "Erzähler" } << QStringList { "Erzähler" };
    // E is among the TRY letters, so dtolE and dEola would also be one replacement away. Both are
    // known here, and still only Etola may come out.
    QTest::newRow("a capital TRY letter takes the first position only")
        << "dtola" << QStringList { "Etola", "dtolE", "dEola" } << QStringList { "Etola" };
    // Both e and E are TRY letters, and each gives a known word. The small form comes first and
    // uses up the capital one.
    QTest::newRow("a word found with a small first letter is not offered with a capital too")
        << "ntola" << QStringList { "etola", "Etola" } << QStringList { "etola" };
    // As it stands, OSdexo gives OSdexa by its last letter. Sodexo needs the other spelling:
    // osdexo with its first two letters swapped is sodexo, which is then capitalised.
    QTest::newRow("a word of mixed case is searched capitalised after as it stands")
        << "OSdexo" << QStringList { "Sodexo", "OSdexa" } << QStringList { "OSdexa", "Sodexo" };
    QTest::newRow("a word in capitals gets candidates in capitals")
        << "FIEL" << QStringList { "FILE", "file" } << QStringList { "FILE" };
    // The rule is written as ph to f, so PHILE has to be matched in small letters and the result
    // put back into capitals before it is looked up as FILE.
    QTest::newRow("a word in capitals gets REP replacements in small letters")
        << "PHILE" << QStringList { "FILE" } << QStringList { "FILE" };
    // The hyphen is a TRY letter, so alo-tus and a-lotus are both one insertion away. They are in
    // the word list and must still be left out.
    QTest::newRow("a hyphen the word lacks is no suggestion, though both words are known")
        << "alotus" << QStringList { "alo", "tus", "alo-tus", "a-lotus" } << QStringList {};
    QTest::newRow("a full stop the word lacks at its end is no suggestion")
        << "fiel" << QStringList { "fiel." } << QStringList {};
    QTest::newRow("a hyphen the word has stays")
        << "e-mial" << QStringList { "e-mail" } << QStringList { "e-mail" };
    // This letter takes two UTF-16 units. Swapping single units would tear it apart, so the pair
    // has to change places with b as a whole.
    QTest::newRow("a letter beyond the Basic Multilingual Plane moves whole")
        << QString::fromUtf8("b\xF0\x9D\x92\x9C")
        << QStringList { QString::fromUtf8("\xF0\x9D\x92\x9C"
                                           "b") }
        << QStringList { QString::fromUtf8("\xF0\x9D\x92\x9C"
                                           "b") };
    // A letter of two UTF-16 units, neither capital nor small.
    const QString ideograph = QString::fromUtf8("\xF0\xA0\x80\x80");
    // The dropped i lies behind a letter of two units, so a position counted in letters is one
    // less than the position in the string. Mixing the two would drop the wrong unit.
    QTest::newRow("a letter after one beyond the Basic Multilingual Plane is dropped at its place")
        << ideograph + "fiile" << QStringList { ideograph + "file" }
        << QStringList { ideograph + "file" };
    // The e has to go between the pairs. An insertion at every unit would also split a pair and
    // make invalid text.
    QTest::newRow("a TRY letter goes between two letters beyond the Basic Multilingual Plane")
        << ideograph + ideograph << QStringList { ideograph + "e" + ideograph }
        << QStringList { ideograph + "e" + ideograph };
    QTest::newRow("a letter beyond the Basic Multilingual Plane is replaced by a TRY letter")
        << "fi" + ideograph + "e" << QStringList { "file" } << QStringList { "file" };
    // Half a pair on its own is not valid UTF-16. It has to be handled as one letter, which can be
    // dropped to give fil without taking the l that follows.
    const QString loneSurrogate = QStringLiteral("fi") + QChar(0xD800) + QStringLiteral("l");
    QTest::newRow("a lone surrogate is a letter of its own")
        << loneSurrogate << QStringList { "fil" } << QStringList { "fil" };
    // Dropping the only letter leaves the empty string, which the callback would accept here. The
    // search must not offer it.
    QTest::newRow("a word of one letter gets no empty word")
        << "x" << QStringList { "", "a" } << QStringList { "a" };
    QTest::newRow("a word with no word one typing error away gets no suggestion")
        << "xyzzyq" << QStringList { "file", "window" } << QStringList {};
}

void tst_TypingErrorSearch::suggestsInOrderOfLikelihood()
{
    QFETCH(QString, word);
    QFETCH(QStringList, dictionary);
    QFETCH(QStringList, suggestions);
    const QSet<QString> known(dictionary.cbegin(), dictionary.cend());
    // Keeps every candidate in the order the callback is asked, repeats included, for the checks
    // after the search.
    QStringList lookedUp;
    const auto isCorrect = [&](const QString &candidate) {
        lookedUp << candidate;
        return known.contains(candidate);
    };
    // The limit of three ends the search early, so a row with more known words also shows which
    // kinds of error come first.
    QCOMPARE(typingErrorSuggestions(word, TypingErrorTables::read(SearchAff), isCorrect, 3),
        suggestions);
    // Different errors can lead to the same candidate: dropping either l of fille gives file. Each
    // may be looked up once only, since a lookup in a real dictionary costs time, and the misspelt
    // word itself is not asked about at all.
    const QSet<QString> distinct(lookedUp.cbegin(), lookedUp.cend());
    QCOMPARE(distinct.size(), lookedUp.size());
    QVERIFY(!lookedUp.contains(word));
}

void tst_TypingErrorSearch::longWordsTryTheFrequentLettersOnly_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("dictionary");
    QTest::addColumn<QStringList>("suggestions");

    // Nineteen b and one z make exactly 20 letters, the length at which the list of TRY letters is
    // cut.
    const QString longWord = QString(19, u'b') + u'z';
    // The candidates follow the order of the TRY letters, not that of the word list: c is the
    // third letter and y the twenty-fifth.
    QTest::newRow("a short word tries every TRY letter")
        << "bz" << QStringList { "byz", "bcz" } << QStringList { "bcz", "byz" };
    // The first 20 small letters run from a to t, so c is still tried and y is not. The capital Y
    // stands last in the TRY line and is tried all the same, at the front of the word.
    QTest::newRow("a word of 20 letters tries the first 20 small ones, and every capital")
        << longWord
        << QStringList { longWord.chopped(1) + "yz", longWord.chopped(1) + "cz", "Y" + longWord }
        << QStringList { longWord.chopped(1) + "cz", "Y" + longWord };
}

void tst_TypingErrorSearch::longWordsTryTheFrequentLettersOnly()
{
    QFETCH(QString, word);
    QFETCH(QStringList, dictionary);
    QFETCH(QStringList, suggestions);
    const QSet<QString> known(dictionary.cbegin(), dictionary.cend());
    const auto tables = TypingErrorTables::read("SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyzY\n");
    QCOMPARE(typingErrorSuggestions(
                 word, tables, [&](const QString &w) { return known.contains(w); }, 3),
        suggestions);
}

void tst_TypingErrorSearch::findsTypingErrorsInANuspellDictionary_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("suggestions");

    QTest::newRow("accents missing on two letters") << "elevee" << QStringList { "élevée" };
    QTest::newRow("a capital word with accents missing") << "Elevee" << QStringList { "Élevée" };
    QTest::newRow("a word in capitals with an accent missing") << "CAFE" << QStringList { "CAFÉ" };
    // Only table is in the word list. Swapping the e and l of tabels gives tables, which the
    // dictionary accepts through the suffix flag S.
    QTest::newRow("a word with an affix of the dictionary") << "tabels" << QStringList { "tables" };
    QTest::newRow("no word near") << "zzzzzz" << QStringList {};
}

void tst_TypingErrorSearch::findsTypingErrorsInANuspellDictionary()
{
    QFETCH(QString, word);
    QFETCH(QStringList, suggestions);
    TinyDictionary files;
    files.writeFile(QStringLiteral("fr_XX.aff"),
        "SET UTF-8\nTRY esiantrulodcpm\nMAP 3\nMAP eéèEÉÈ\nMAP aàA\nMAP cC\n"
        "SFX S Y 1\nSFX S 0 s .\n");
    // The first line is the number of entries. Both files must be written before load(), which is
    // given the .aff path only.
    files.writeFile(QStringLiteral("fr_XX.dic"), "3\nélevée\ncafé\ntable/S\n");
    const SpellDictionary dictionary = SpellDictionary::load(
        files.affPath(QStringLiteral("fr_XX")), SuggestionSearch::TypingErrors);
    QCOMPARE(dictionary.suggestions(word), suggestions);
    // A limit of zero gives an empty list, even for words that have suggestions.
    QCOMPARE(dictionary.suggestions(word, 0), QStringList {});
}

void tst_TypingErrorSearch::offersNoWordMarkedNoSuggest_data()
{
    QTest::addColumn<QByteArray>("aff"); // after the SET and TRY lines
    QTest::addColumn<QByteArray>("dic"); // after the count line
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("suggestions");

    // "darn" is one typing error from "xarn" as "barn" is, and is tried first.
    const QByteArray suffix = "SFX S Y 1\nSFX S 0 s .\n";
    QTest::newRow("a word marked NOSUGGEST is left out, its neighbour offered")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/!\nbarn\n") << "xarn" << QStringList { "barn" };
    // This row shows that darn is found at all and comes before barn, because d stands before b in
    // the TRY line. Without it the other rows could pass for the wrong reason.
    QTest::newRow("without the mark both are offered")
        << suffix << QByteArray("darn\nbarn\n") << "xarn" << QStringList { "darn", "barn" };
    QTest::newRow("an affixed form of a marked word is left out")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/S!\nbarn/S\n") << "xarns" << QStringList { "barns" };
    QTest::newRow("a capitalised word is left out as well")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/!\nbarn\n") << "Xarn" << QStringList { "Barn" };
    // A second entry without the flag is enough to make the word itself fit to offer, though the
    // first entry still carries the mark.
    QTest::newRow("a word the list also gives without the mark is offered")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/!\ndarn\nbarn\n") << "xarn"
        << QStringList { "darn", "barn" };
    // The unmarked entry has no suffix flag, so darns can be built only from the marked one and
    // stays out.
    QTest::newRow("the affixed forms of its marked entry are still left out")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/S!\ndarn\nbarn/S\n") << "xarns"
        << QStringList { "barns" };
    QTest::newRow("capitalised, such a word is offered too")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/!\ndarn\nbarn\n") << "Xarn"
        << QStringList { "Darn", "Barn" };
    // The NOSUGGEST line comes before the line that says flags are two characters long, so its
    // value cannot be given its final meaning until FLAG has been read.
    QTest::newRow("long flags, NOSUGGEST named before FLAG")
        << QByteArray("NOSUGGEST --\nFLAG long\nSFX Sx Y 1\nSFX Sx 0 s .\n")
        << QByteArray("darn/Sx--\nbarn/Sx\n") << "xarns" << QStringList { "barns" };
    // S--S is made of the flags S- and -S. The characters -- do stand in the middle, but across
    // the two flags, so darn is not marked.
    QTest::newRow("a long flag is two letters, not any two in a row")
        << QByteArray("FLAG long\nNOSUGGEST --\nSFX S- Y 1\nSFX S- 0 s .\n")
        << QByteArray("darn/S--S\nbarn/S-\n") << "xarns" << QStringList { "darns", "barns" };
    // 9990 begins with 999 but is another flag, so numbers must be compared whole and not as text.
    QTest::newRow("numbered flags")
        << QByteArray("FLAG num\nNOSUGGEST 999\nSFX 12 Y 1\nSFX 12 0 s .\n")
        << QByteArray("darn/12,999\nbarn/12,9990\n") << "xarns" << QStringList { "barns" };
    // The two flags begin with the same byte, C3, and differ only in the second. Comparing single
    // bytes would take barn for marked.
    QTest::newRow("UTF-8 flags")
        << QByteArray("FLAG UTF-8\nNOSUGGEST \xC3\xB1\nSFX \xC3\xA9 Y 1\nSFX \xC3\xA9 0 s .\n")
        << QByteArray("darn/\xC3\xA9\xC3\xB1\nbarn/\xC3\xA9\n") << "xarns" << QStringList { "barns" };
    // With AF lines the number after the slash is a position in the alias list, counted from 1:
    // darn/1 stands for S! and barn/2 for S.
    QTest::newRow("flags by AF alias")
        << QByteArray("NOSUGGEST !\nAF 2\nAF S! # 1\nAF S # 2\n") + suffix
        << QByteArray("darn/1\nbarn/2\n") << "xarns" << QStringList { "barns" };
    // The flags end at the tab. Were the fields after it or the carriage return read as flags, the
    // words would get flags they do not have.
    QTest::newRow("a word list with CRLF line ends and fields after the flags")
        << "NOSUGGEST !\n" + suffix << QByteArray("darn/S!\tpo:verb\r\nbarn/S\tpo:noun\r\n")
        << "xarns" << QStringList { "barns" };
}

// The dictionary asks never to offer them; they stay correct words.
void tst_TypingErrorSearch::offersNoWordMarkedNoSuggest()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(QString, word);
    QFETCH(QStringList, suggestions);
    TinyDictionary files;
    files.writeFile(QStringLiteral("en_XX.aff"), "SET UTF-8\nTRY dbx\n" + aff);
    // Every entry in the rows ends with a newline, so counting newlines gives the number of
    // entries for the first line.
    files.writeFile(QStringLiteral("en_XX.dic"), QByteArray::number(dic.count('\n')) + '\n' + dic);
    const SpellDictionary dictionary = SpellDictionary::load(
        files.affPath(QStringLiteral("en_XX")), SuggestionSearch::TypingErrors);
    QCOMPARE(dictionary.suggestions(word), suggestions);
    // The rows use either the bare words or the forms in s, so the ending of the misspelt word
    // tells which form of darn must still pass as correct.
    QVERIFY(dictionary.isCorrect(word.endsWith(u's') ? u"darns" : u"darn"));
}

QTEST_GUILESS_MAIN(tst_TypingErrorSearch)
#include "tst_typingerrorsearch.moc"
