/*
 * Runs saveLanguageFiles against real files in a LangFixture and checks the bytes on disk, the
 * returned SaveResult or the error message. Most tests follow one path: write small .lng files,
 * load them into a TranslationTable with one column per file, change the table if need be, save,
 * and read the files again. The helpers at the top fill in SaveOptions and turn a thrown Error
 * into a string. TableGenerator builds random tables from a seed for the two round-trip tests,
 * where Load must give back what Save wrote, both for the sorted layout and for the one that keeps
 * comments in place.
 */
#include "lang_fixture.h"

#include <save.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QRandomGenerator>

namespace {

// en.lng and de.lng, both holding `content`, loaded into the table.
void loadTwoLike(LangFixture &fixture, TranslationTable &table, const QByteArray &content)
{
    // The order of loading fixes the columns: en.lng becomes column 0 and de.lng column 1, which
    // the refusal tests rely on when they set values in column 1.
    fixture.write("en.lng", content);
    fixture.write("de.lng", content);
    fixture.load(table, { "en.lng", "de.lng" });
}

const QCollator &englishCollation()
{
    // One collator serves both Save and savableRows, so that tables compared after a round trip
    // are sorted by the same rules.
    static const QCollator collator { QLocale(QLocale::English) };
    return collator;
}

SaveResult save(TranslationTable &table, const LangFixture &fixture, Encoding encoding,
                std::function<bool(const QString &)> confirmLoss = nullptr,
                const QStringList &listItems = {})
{
    SaveOptions options;
    options.encoding = encoding;
    // Only the address is stored, so the fixture must outlive the options.
    options.codePage = &fixture.codePage();
    options.listItems = listItems;
    // When this is empty, Save does not ask about characters the encoding cannot hold but throws
    // an Error, as asksBeforeLosingCharacters checks.
    options.confirmLoss = std::move(confirmLoss);
    return saveLanguageFiles(table, options, englishCollation());
}

// overwriteChanged: answers yes when Save asks about files changed on disk since Load.
QString saveError(TranslationTable &table, const LangFixture &fixture, Encoding encoding,
                  bool overwriteChanged = false)
{
    SaveOptions options;
    options.encoding = encoding;
    options.codePage = &fixture.codePage();
    if (overwriteChanged)
        options.confirmOverwrite = [](const QString &) { return true; };
    try {
        saveLanguageFiles(table, options, englishCollation());
    } catch (const Error &error) {
        return error.message();
    }
    // An empty string means that Save went through, and tests that expect success compare with it.
    return {};
}

// One text in each encoding's form on disk.
QByteArray inEncoding(Encoding encoding, const QByteArray &ansi, const QByteArray &utf8,
                      const QString &text)
{
    // Unicode and Auto both leave the switch for the UTF-16 form after it.
    switch (encoding) {
    case Encoding::Ansi:
        return ansi;
    case Encoding::Utf8:
        return utf8;
    case Encoding::Unicode:
    case Encoding::Auto: // no file is written in it
        break;
    }
    return LangFixture::utf16(text);
}

// Random texts for the round trip, passing the layout check by construction.
class TableGenerator
{
public:
    // The same seed and ansiOnly give the same texts as long as the calls come in the same order,
    // so a failing row can be run again by its name. Adding or moving a draw changes every table
    // after it.
    TableGenerator(quint32 seed, bool ansiOnly) : m_random(seed), m_ansiOnly(ansiOnly) { }

    QString text(int maxLength)
    {
        // Full of characters that mean something in the layout: the equals sign, brackets,
        // semicolon, quotes and blanks. Line breaks and NUL are left out because Save refuses
        // them. Everything here fits windows-1252, while the texts in wide mostly do not.
        static const QString alphabet = QStringLiteral("aZ09 \t=;[]\"'#é€ÿ");
        static const QString wide = QStringLiteral("Жя日本\u00A0\u200B\U0001F600");
        QString result;
        // The upper bound of bounded is exclusive, so the + 1 makes maxLength itself possible.
        // Zero is possible too and gives an empty text.
        for (int i = m_random.bounded(maxLength + 1); i > 0; --i) {
            const bool useWide = !m_ansiOnly && m_random.bounded(4) == 0;
            const QString &from = useWide ? wide : alphabet;
            // Picks one UTF-16 unit, not one character, so the two halves of U+1F600 are drawn
            // separately and lengths count units.
            result += from[m_random.bounded(int(from.size()))];
        }
        return result;
    }

    QString name(bool isKey)
    {
        QString result = text(8);
        // Only the character that would end the name early is removed: the equals sign in a key,
        // the closing bracket in a section. A key may keep a bracket inside it and a section an
        // equals sign.
        result.remove(isKey ? u'=' : u']');
        // Repairs the beginnings that the layout refuses. The key text " ;a=" has become " ;a" and
        // turns into "n ;a". A section may begin with a bracket or a semicolon, so those are
        // tested for keys alone.
        if (result.isEmpty() || result.front() == u' ' || result.front() == u'\t'
            || (isKey && (result.front() == u'[' || result.front() == u';')))
            result.prepend(u'n');
        // Must come after the step above, which makes sure that there is a last character to look
        // at. "a " becomes "a n".
        if (result.back() == u' ' || result.back() == u'\t' || result.back().isHighSurrogate())
            result.append(u'n');
        return result;
    }

    void fill(TranslationTable &table, int languages, int rows)
    {
        QStringList names;
        for (int language = 0; language < languages; ++language)
            names << QStringLiteral("lang%1.lng").arg(language);
        // The columns are defined before the table is opened, and rows are added only after that.
        setLanguageFields(table, names);
        table.open();
        const QStringList sections { name(false), name(false), name(false) };
        for (int row = 0; row < rows; ++row) {
            const QString section = sections[m_random.bounded(int(sections.size()))];
            const QString key = name(true);
            // Save refuses a key given twice, so a repeated name is skipped and the table may end
            // up with fewer than the requested rows.
            if (table.find(section, key) >= 0)
                continue;
            const int index = table.appendRow(section, key);
            for (int language = 0; language < languages; ++language) {
                // About one cell in five stays absent. This differs from an empty text, which
                // text(12) can also return: Save leaves out the key of an absent cell but writes
                // "key=" for an empty one.
                if (m_random.bounded(5) > 0)
                    table.setValue(index, language, text(12));
            }
        }
    }

private:
    QRandomGenerator m_random;
    bool m_ansiOnly;
};

// The rows Save can bring back: those with a value somewhere, in sorted order.
QStringList savableRows(TranslationTable &table)
{
    // Goes from the last row to the first, so that removing a row does not shift those still to be
    // visited. The caller's table itself loses rows and is sorted.
    for (int row = table.rowCount() - 1; row >= 0; --row) {
        const QList<Cell> values = table.values(row);
        if (std::none_of(values.begin(), values.end(), [](const Cell &value) { return value.has_value(); }))
            table.removeRow(row);
    }
    table.sort(englishCollation());
    return describeRows(table);
}

} // namespace

class tst_Save : public QObject
{
    Q_OBJECT

private slots:
    // The tests with a _data slot get their rows from it. The round trips run once per encoding
    // and seed, the others once per named case.
    void writesSortedFilesByteExact_data();
    void writesSortedFilesByteExact();
    void writesLongSectionsOnceInEveryEncoding_data();
    void writesLongSectionsOnceInEveryEncoding();
    void convertsBetweenEveryPairOfEncodings_data();
    void convertsBetweenEveryPairOfEncodings();
    void keepsNamesAndValuesByteForByte_data();
    void keepsNamesAndValuesByteForByte();
    void addsAKeyOnTheNextSave();
    void emptyColumnLeavesOnlyTheMarkOrAnEmptyFile();
    void doesNothingBeforeTheFirstLoad();
    void leavesTheTableSorted();
    void sortsByTheCollatorGiven_data();
    void sortsByTheCollatorGiven();
    void refusesWhatTheLayoutCannotHold_data();
    void refusesWhatTheLayoutCannotHold();
    void refusesAKeyGivenTwice_data();
    void refusesAKeyGivenTwice();
    void asksBeforeLosingCharacters();
    void writesColumnsToTheFilesTheyCameFrom();
    void leavesUnreadableFilesAlone();
    void targetThatIsNoFileStopsSaveBeforeAnyFileIsWritten();
    void saveThenLoadGivesTheTableBack_data();
    void saveThenLoadGivesTheTableBack();
    void keepLayoutSaveThenLoadGivesTheTableBack_data();
    void keepLayoutSaveThenLoadGivesTheTableBack();
};

void tst_Save::writesSortedFilesByteExact_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("savedReference");
    QTest::addColumn<QString>("savedSecond");
    // Exit has no cell in the second column and is missing from that file, while "Open=" holds an
    // empty text and is written as such. Exit also moves before Open, as the output is sorted.
    QTest::newRow("absent cell leaves the key out, empty text is written")
            << "[Menu]\r\nOpen=Open\r\nExit=Exit" << "[Menu]\r\nOpen="
            << "[Menu]\r\nExit=Exit\r\nOpen=Open\r\n" << "[Menu]\r\nOpen=\r\n";
    // The order is by section first: z of section A comes before a of section Z.
    QTest::newRow("every section sorts before the keys of the next")
            << "[Z]\r\nb=1\r\na=2\r\n[A]\r\nz=3" << "[A]\r\ny=4"
            << "[A]\r\nz=3\r\n[Z]\r\na=2\r\nb=1\r\n" << "[A]\r\ny=4\r\n";
    // The blanks around "k = v " are trimmed by the reader, so the key comes back as "k=v".
    QTest::newRow("comments, blank lines and stray lines are not carried over")
            << "; comment\r\n\r\n[S]\r\nnoise\r\nk = v \r\n" << "[S]\r\nk=w"
            << "[S]\r\nk=v\r\n" << "[S]\r\nk=w\r\n";
    // The second file has no value for a, the first row of section A. Its section line must
    // therefore be written before b, not tied to the section's first row in the table.
    QTest::newRow("a file without a section's first keys opens it at its own first key")
            << "[A]\r\na=1\r\nb=2\r\n[B]\r\nc=3\r\nd=4" << "[B]\r\nd=x\r\n[A]\r\nb=y"
            << "[A]\r\na=1\r\nb=2\r\n[B]\r\nc=3\r\nd=4\r\n" << "[A]\r\nb=y\r\n[B]\r\nd=x\r\n";
    QTest::newRow("a file without a whole section goes on with the next one it has")
            << "[A]\r\na=1\r\n[B]\r\nb=2\r\n[C]\r\nc=3" << "[C]\r\nc=z\r\n[A]\r\na=x"
            << "[A]\r\na=1\r\n[B]\r\nb=2\r\n[C]\r\nc=3\r\n" << "[A]\r\na=x\r\n[C]\r\nc=z\r\n";
    // The literal is split after \x0C because a hex escape takes in all hex digits that follow it,
    // and the digits of the text would become part of the escape.
    QTest::newRow("tabs and other control characters below a line break are kept")
            << "[S]\r\nk=x\t\x0B\x0C" "0123456789\ty" << "[S]\r\nk=\x01\x02\x03\x04\x05\x06\x07\x08\x0E"
            << "[S]\r\nk=x\t\x0B\x0C" "0123456789\ty\r\n" << "[S]\r\nk=\x01\x02\x03\x04\x05\x06\x07\x08\x0E\r\n";
    // The reader takes off one pair of enclosing quotes, so a text with blanks at its edge or
    // quotes of its own needs an outer pair. Four double quotes stand for a value of two. In
    // "c=x=y" only the first equals sign separates, so the value x=y needs no quotes.
    QTest::newRow("values the reader would change are quoted")
            << "[S]\r\na=\" x\"\r\nb=\"'q'\"\r\nc=x=y" << "[S]\r\na=\"\"\"\""
            << "[S]\r\na=\" x\"\r\nb=\"'q'\"\r\nc=x=y\r\n" << "[S]\r\na=\"\"\"\"\r\n";
}

void tst_Save::writesSortedFilesByteExact()
{
    QFETCH(QString, reference);
    QFETCH(QString, second);
    QFETCH(QString, savedReference);
    QFETCH(QString, savedSecond);
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16(reference));
    fixture.write("ru.lng", LangFixture::utf16(second));
    TranslationTable table;
    fixture.load(table, { "en.lng", "ru.lng" });
    const SaveResult result = save(table, fixture, Encoding::Unicode);
    // Also fixes the form of the list: full paths in column order.
    QCOMPARE(result.written, (QStringList { fixture.path("en.lng"), fixture.path("ru.lng") }));
    QCOMPARE(fixture.read("en.lng"), LangFixture::utf16(savedReference));
    QCOMPARE(fixture.read("ru.lng"), LangFixture::utf16(savedSecond));
}

void tst_Save::writesLongSectionsOnceInEveryEncoding_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("asRead");
    QTest::newRow("ANSI") << int(Encoding::Ansi) << false;
    QTest::newRow("UNICODE") << int(Encoding::Unicode) << false;
    QTest::newRow("UTF-8") << int(Encoding::Utf8) << false;
    // The encoding here is that of the first file. The second is read without a byte-order mark
    // and must stay in ANSI.
    QTest::newRow("each file in the encoding it was read in, UNICODE and ANSI") << int(Encoding::Unicode) << true;
}

// Sections of thousands of keys, whose names the rewrite encodes in pieces of rows: each
// section line comes once per file, before the file's first key of it, whatever piece that
// key is in; files in UNICODE and in the code page written in one Save get the same keys.
void tst_Save::writesLongSectionsOnceInEveryEncoding()
{
    QFETCH(int, encoding);
    QFETCH(bool, asRead);
    // The second file starts each section at key 2500, so its section line depends on a row far
    // from where the section begins in the table.
    constexpr int Keys = 5000;
    QString reference;
    QString second;
    QString savedReference;
    QString savedSecond;
    // Already in sorted order, so the expected text can be built in the same pass as the input.
    for (const QString &section : { QStringLiteral("Men\u00FC"), QStringLiteral("Z") }) {
        reference += QStringLiteral("[%1]\r\n").arg(section);
        second += QStringLiteral("[%1]\r\n").arg(section);
        savedReference += QStringLiteral("[%1]\r\n").arg(section);
        bool secondOpened = false;
        for (int key = 0; key < Keys; ++key) {
            // The key number is padded to four digits, from 0000 to 4999, so that sorting by text
            // keeps the order of the loop. The number in the value needs no padding, since values
            // are not sorted.
            const QString line = QStringLiteral("k\u00E9%1=caf\u00E9 %2\r\n").arg(key, 4, 10, QChar(u'0')).arg(key);
            reference += line;
            savedReference += line;
            // The second file lacks the first half of each section, so that its section lines
            // come from a row in the middle of the table.
            if (key < Keys / 2)
                continue;
            second += line;
            if (!secondOpened)
                savedSecond += QStringLiteral("[%1]\r\n").arg(section);
            secondOpened = true;
            savedSecond += line;
        }
    }
    // toLatin1 can stand in for the code page here because ü and é have the same bytes, FC and E9,
    // in Latin-1 and windows-1252.
    const auto inFile = [&](Encoding fileEncoding, const QString &text) {
        return fileEncoding == Encoding::Unicode ? LangFixture::utf16(text) : text.toLatin1();
    };
    LangFixture fixture;
    const Encoding read = Encoding::Unicode; // a file without a byte-order mark reads as ANSI
    fixture.write("en.lng", inFile(asRead ? Encoding::Unicode : Encoding::Ansi, reference));
    fixture.write("de.lng", inFile(Encoding::Ansi, second));
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" }, read);
    SaveOptions options;
    options.encoding = Encoding(encoding);
    options.encodingAsRead = asRead;
    options.codePage = &fixture.codePage();
    saveLanguageFiles(table, options, englishCollation());
    // With encodingAsRead set, the chosen encoding does not apply to de.lng, which was read as
    // ANSI.
    const Encoding secondEncoding = asRead ? Encoding::Ansi : Encoding(encoding);
    // Replacing the whole "café" touches the values alone. The é in key names such as "ké0000"
    // stays the single byte E9.
    const auto written = [](Encoding fileEncoding, const QString &text) {
        // The names in windows-1252 and the values in UTF-8, for UTF-8.
        return fileEncoding == Encoding::Utf8
                ? text.toLatin1().replace("caf\xE9", "caf\xC3\xA9")
                : (fileEncoding == Encoding::Unicode ? LangFixture::utf16(text) : text.toLatin1());
    };
    QCOMPARE(fixture.read("en.lng"), written(Encoding(encoding), savedReference));
    QCOMPARE(fixture.read("de.lng"), written(secondEncoding, savedSecond));
}

void tst_Save::convertsBetweenEveryPairOfEncodings_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Three encodings each way give nine rows, including those where source and target are the
    // same.
    const Encoding encodings[] = { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 };
    for (const Encoding from : encodings) {
        for (const Encoding to : encodings) {
            const QString name = encodingName(from) + QStringLiteral(" to ") + encodingName(to);
            QTest::newRow(qPrintable(name)) << int(from) << int(to);
        }
    }
}

void tst_Save::convertsBetweenEveryPairOfEncodings()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // The same text in three forms. The UTF-8 form is mixed: ü and é in the names are single code
    // page bytes, and only the é of the value takes two bytes.
    const auto file = [](Encoding encoding) {
        return inEncoding(encoding, "[Men\xFC]\r\nK\xE9y=caf\xE9\r\n",
                          "[Men\xFC]\r\nK\xE9y=caf\xC3\xA9\r\n",
                          QStringLiteral("[Menü]\r\nKéy=café\r\n"));
    };
    LangFixture fixture;
    fixture.write("en.lng", file(Encoding(from)));
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding(from));
    save(table, fixture, Encoding(to));
    // Compared as hex so that a failure shows the differing bytes, which would not be readable as
    // text.
    QCOMPARE(fixture.read("en.lng").toHex(' '), file(Encoding(to)).toHex(' '));
}

void tst_Save::keepsNamesAndValuesByteForByte_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // The bytes 81, 8D, 8F, 90 and 9D have no character in windows-1252. They must still survive
    // decoding and encoding unchanged, or a plain Load and Save would damage names.
    QTest::newRow("undefined bytes in ANSI names and values")
            << int(Encoding::Ansi) << QByteArray("[\x81\x8D]\r\n\x8F\x90=\x9D\x81 \xFF\r\n");
    QTest::newRow("undefined bytes in UTF-8 names")
            << int(Encoding::Utf8) << QByteArray("[\x81\x8D]\r\n\x8F\x90\x9D=\xE2\x82\xAC\r\n");
    // The names hold UTF-8 bytes, yet names are read in the code page, so each byte becomes a
    // character of its own. Saving must turn these back into the same bytes. The value has the
    // same bytes as the key but is read as UTF-8.
    QTest::newRow("UTF-8 names of a file in the wrong code page")
            << int(Encoding::Utf8) << QByteArray("[\xD0\x9C\xD0\xB5]\r\n\xD0\x81=\xD0\x81\r\n");
}

void tst_Save::keepsNamesAndValuesByteForByte()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    LangFixture fixture;
    fixture.write("en.lng", bytes);
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding(encoding));
    save(table, fixture, Encoding(encoding));
    QCOMPARE(fixture.read("en.lng").toHex(' '), bytes.toHex(' '));
}

void tst_Save::addsAKeyOnTheNextSave()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[Menu]\r\nOpen=Open\r\nExit=Exit\r\n"));
    fixture.write("ru.lng", LangFixture::utf16("[Menu]\r\nOpen=Открыть\r\n"));
    TranslationTable table;
    fixture.load(table, { "en.lng", "ru.lng" });
    save(table, fixture, Encoding::Unicode);
    QCOMPARE(fixture.read("ru.lng"), LangFixture::utf16("[Menu]\r\nOpen=Открыть\r\n"));
    // The row exists because en.lng has the key, and only the cell in column 1 was absent. Giving
    // it a value is enough for the next Save to write the key.
    table.setValue(table.find("Menu", "Exit"), 1, QStringLiteral("Выход"));
    save(table, fixture, Encoding::Unicode);
    QCOMPARE(fixture.read("ru.lng"), LangFixture::utf16("[Menu]\r\nExit=Выход\r\nOpen=Открыть\r\n"));
    // Saving again without a change must leave the same bytes.
    save(table, fixture, Encoding::Unicode);
    QCOMPARE(fixture.read("ru.lng"), LangFixture::utf16("[Menu]\r\nExit=Выход\r\nOpen=Открыть\r\n"));
}

// Save never removes a file: the column of a file that exists and holds no value any more
// leaves an empty file (or the byte-order mark alone in UNICODE).
void tst_Save::emptyColumnLeavesOnlyTheMarkOrAnEmptyFile()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\nk=v\r\n"));
    TranslationTable table;
    // new.lng is not on disk, but it still gets a column, and the first Save makes the file.
    fixture.load(table, { "en.lng", "new.lng" });
    save(table, fixture, Encoding::Unicode);
    QCOMPARE(fixture.read("new.lng"), QByteArray("\xFF\xFE"));
    save(table, fixture, Encoding::Ansi);
    QCOMPARE(fixture.read("new.lng"), QByteArray(""));
    QCOMPARE(fixture.read("en.lng"), QByteArray("[S]\r\nk=v\r\n"));
    // Takes away the only value of en.lng. An empty text would have left "k=" in the file instead.
    table.setValue(0, 0, std::nullopt);
    save(table, fixture, Encoding::Utf8);
    QCOMPARE(fixture.read("en.lng"), QByteArray(""));
}

void tst_Save::doesNothingBeforeTheFirstLoad()
{
    LangFixture fixture;
    TranslationTable table;
    // The table knows the path of a file but has not been loaded, and Save must not take it for a
    // table without values and empty the file.
    table.setLanguageFile(0, fixture.path("en.lng"));
    fixture.write("en.lng", "untouched");
    const SaveResult result = save(table, fixture, Encoding::Unicode);
    QVERIFY(result.written.isEmpty());
    QCOMPARE(fixture.read("en.lng"), QByteArray("untouched"));
}

void tst_Save::leavesTheTableSorted()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[Z]\r\nz=1\r\n[A]\r\nb=2\r\na=3\r\n"));
    TranslationTable table;
    fixture.load(table, { "en.lng" });
    save(table, fixture, Encoding::Unicode);
    // Save sorts the table in memory too, not just its output, so row numbers kept from before a
    // Save may point to other rows afterwards.
    QCOMPARE(describeRows(table), (QStringList { "A/a: \"3\"", "A/b: \"2\"", "Z/z: \"1\"" }));
}

void tst_Save::sortsByTheCollatorGiven_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QByteArray>("saved");
    // Without numeric mode k10 comes before k2, because 1 is compared with 2.
    QTest::newRow("digits one by one, small letters first")
            << false << true << QByteArray("[S]\r\nk10=a\r\nk2=b\r\nx=c\r\nX=d\r\n");
    QTest::newRow("numbers by their value")
            << true << true << QByteArray("[S]\r\nk2=b\r\nk10=a\r\nx=c\r\nX=d\r\n");
    // With case ignored the collator finds X and x equal, and the exact text decides: X (0x58)
    // comes before x (0x78).
    QTest::newRow("case left aside, then the exact text")
            << false << false << QByteArray("[S]\r\nk10=a\r\nk2=b\r\nX=d\r\nx=c\r\n");
}

// The sorted order is found beside Save's checks, with a collator of its own: it must sort as
// the one given does.
void tst_Save::sortsByTheCollatorGiven()
{
    QFETCH(bool, numeric);
    QFETCH(bool, caseSensitive);
    QFETCH(QByteArray, saved);
    LangFixture fixture;
    // The file lists its keys in an order that matches none of the expected results, so a Save
    // that does not sort fails every row.
    fixture.write("en.lng", "[S]\r\nX=d\r\nx=c\r\nk2=b\r\nk10=a\r\n");
    TranslationTable table;
    fixture.load(table, { "en.lng" }, Encoding::Ansi);
    // A collator of its own, because the settings below must not reach the one shared through
    // englishCollation.
    QCollator collator { QLocale(QLocale::English) };
    collator.setNumericMode(numeric);
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    SaveOptions options;
    options.encoding = Encoding::Ansi;
    options.codePage = &fixture.codePage();
    saveLanguageFiles(table, options, collator);
    QCOMPARE(fixture.read("en.lng"), saved);
}

void tst_Save::refusesWhatTheLayoutCannotHold_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line break in a value") << "S" << "k" << "two\r\nlines" << "the value cannot";
    QTest::newRow("lone line feed in a value") << "S" << "k" << "a\nb" << "the value cannot";
    // The NUL is added as a QChar because a plain string literal would be taken to end at it.
    QTest::newRow("NUL in a value") << "S" << "k" << QStringLiteral("a") + QChar(0) << "the value cannot";
    // The line feed is at index 20, so a check that covers just the beginning of a value would
    // miss it.
    QTest::newRow("line feed deep in a long value") << "S" << "k" << "0123456789abcdefghij\nklmnop" << "the value cannot";
    QTest::newRow("carriage return ending a long value") << "S" << "k" << "0123456789abcdef\r" << "the value cannot";
    // The tab at index 10 is allowed and the NUL at index 17 is not: the search must go on past a
    // control character that the layout can hold.
    QTest::newRow("NUL after a tab in a long value")
            << "S" << "k" << QStringLiteral("0123456789\tabcdef") + QChar(0) + QStringLiteral("xyz") << "the value cannot";
    QTest::newRow("equals sign in a key") << "S" << "a=b" << "v" << "the key name cannot";
    QTest::newRow("key beginning with a bracket") << "S" << "[k" << "v" << "the key name cannot";
    QTest::newRow("key beginning with a semicolon") << "S" << ";k" << "v" << "the key name cannot";
    QTest::newRow("key ending with a space") << "S" << "k " << "v" << "the key name cannot";
    QTest::newRow("key beginning with a tab") << "S" << "\tk" << "v" << "the key name cannot";
    QTest::newRow("line break in a key") << "S" << "k\r" << "v" << "the key name cannot";
    QTest::newRow("closing bracket in a section") << "a]b" << "k" << "v" << "the section name cannot";
    QTest::newRow("section beginning with a space") << " S" << "k" << "v" << "the section name cannot";
    QTest::newRow("line break in a section") << "S\n" << "k" << "v" << "the section name cannot";
    // An empty key gets a message of its own, not the one about characters the layout cannot hold.
    QTest::newRow("row without a key") << "S" << "" << "v" << "Field 'key' must have a value";
}

void tst_Save::refusesWhatTheLayoutCannotHold()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    LangFixture fixture;
    const QByteArray before = LangFixture::utf16("[A]\r\nfine=1\r\n");
    TranslationTable table;
    loadTwoLike(fixture, table, before);
    // Only column 1 gets a value, so the error must name de.lng although en.lng is the first file.
    const int row = table.appendRow(section, key);
    table.setValue(row, 1, value);
    const QString message = saveError(table, fixture, Encoding::Unicode);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save \"de.lng\": [%1] %2: ").arg(section, key)),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // en.lng has nothing wrong in its column and is still untouched: one refused column stops the
    // Save for all files.
    QCOMPARE(fixture.read("en.lng"), before);
    QCOMPARE(fixture.read("de.lng"), before);
}

void tst_Save::refusesAKeyGivenTwice_data()
{
    // Rows appended after Load, as "section/key" with a value in de.lng unless marked "-".
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");
    // The placeholders are filled with section and key, row by row.
    const QString twice = QStringLiteral("Cannot save \"de.lng\": [%1] %2: the key is in the "
                                         "table more than once");
    QTest::newRow("a key given again far from its first row is named at its second")
        << QStringList { "A/x", "B/y", "A/z", "B/w", "A/x" } << twice.arg("A", "x");
    QTest::newRow("a key given three times is named at its second row")
        << QStringList { "C/k", "A/m", "C/k", "C/k" } << twice.arg("C", "k");
    QTest::newRow("the same key in two sections is no twin")
        << QStringList { "A/k", "B/k", "C/k" } << QString();
    QTest::newRow("keys that differ in case only are no twins")
        << QStringList { "A/key", "A/Key", "A/KEY" } << QString();
    // The second row has no value for de.lng, so it would write no line there and the key is
    // written once.
    QTest::newRow("a twin without a value in the column is no twin there")
        << QStringList { "A/k", "A/k-" } << QString();
    // The loaded row has the value 1 in de.lng and the appended one has v, so the file would get
    // the key twice.
    QTest::newRow("a twin of a row Load made is refused")
        << QStringList { "A/fine" } << twice.arg("A", "fine");
}

void tst_Save::refusesAKeyGivenTwice()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    LangFixture fixture;
    const QByteArray before = LangFixture::utf16("[A]\r\nfine=1\r\n");
    TranslationTable table;
    loadTwoLike(fixture, table, before);
    // Copied, not referenced, because the "-" mark is cut off below.
    for (QString row : rows) {
        const bool withValue = !row.endsWith(u'-');
        if (!withValue)
            row.chop(1);
        // Splits at the first slash: "A/x" gives the section A and the key x.
        const int index = table.appendRow(row.section(u'/', 0, 0), row.section(u'/', 1));
        if (withValue)
            table.setValue(index, 1, QStringLiteral("v"));
    }
    // The rows without an error must save, which rewrites de.lng, so the file is compared with its
    // old bytes only after a refusal.
    QCOMPARE(saveError(table, fixture, Encoding::Unicode), error);
    if (!error.isEmpty())
        QCOMPARE(fixture.read("de.lng"), before);
}

void tst_Save::asksBeforeLosingCharacters()
{
    LangFixture fixture;
    const QByteArray english = LangFixture::utf16("[S]\r\nk=Open\r\n");
    const QByteArray russian = LangFixture::utf16("[S]\r\nk=Открыть\r\nl=ok\r\n[Меню]\r\nm=x\r\n");
    fixture.write("en.lng", english);
    fixture.write("ru.lng", russian);
    TranslationTable table;
    fixture.load(table, { "en.lng", "ru.lng" });

    // Without a callback the loss becomes an error. The two texts in ru.lng are the value Открыть
    // and the section name Меню, neither of which fits the code page.
    const QString message = saveError(table, fixture, Encoding::Ansi);
    QVERIFY2(message.contains("ru.lng: 2 text(s)"), qPrintable(message));
    QVERIFY(!message.contains("en.lng"));
    QString asked;
    const SaveResult cancelled = save(table, fixture, Encoding::Ansi, [&](const QString &question) {
        asked = question;
        return false;
    });
    QVERIFY(cancelled.cancelled);
    // The question put to the callback and the error text are the same message.
    QCOMPARE(asked, message);
    QCOMPARE(fixture.read("en.lng"), english);
    QCOMPARE(fixture.read("ru.lng"), russian);

    // After a yes, each lost character is written as one question mark: seven for Открыть and four
    // for Меню. The table keeps the real text, so the UTF-8 check after this still finds the
    // section name, while the value fits UTF-8.
    save(table, fixture, Encoding::Ansi, [](const QString &) { return true; });
    QCOMPARE(fixture.read("ru.lng"), QByteArray("[S]\r\nk=???????\r\nl=ok\r\n[????]\r\nm=x\r\n"));
    // UTF-8 files keep their names in the code page too.
    QVERIFY(saveError(table, fixture, Encoding::Utf8).endsWith("ru.lng: 1 text(s)"));
}

// Removing or reordering list items after Load must not write one language into another
// language's file.
void tst_Save::writesColumnsToTheFilesTheyCameFrom()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\nk=English\r\n"));
    fixture.write("de.lng", LangFixture::utf16("[S]\r\nk=Deutsch\r\n"));
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" });
    // The list now begins with de.lng, which is column 1. Matching list items to columns by
    // position would put the English text into de.lng.
    const SaveResult result = save(table, fixture, Encoding::Unicode, nullptr, { "de.lng", "fr.lng" });
    QCOMPARE(result.warnings, QStringList { "fr.lng has no column yet (Load to make one); it was not saved" });
    QCOMPARE(fixture.read("en.lng"), LangFixture::utf16("[S]\r\nk=English\r\n"));
    QCOMPARE(fixture.read("de.lng"), LangFixture::utf16("[S]\r\nk=Deutsch\r\n"));
    QVERIFY(!QFile::exists(fixture.path("fr.lng")));
}

void tst_Save::leavesUnreadableFilesAlone()
{
    LangFixture fixture;
    fixture.write("en.lng", LangFixture::utf16("[S]\r\nk=English\r\n"));
    // A directory under the file's name is a simple way to make reading it fail.
    QDir(fixture.path("")).mkdir("de.lng");
    TranslationTable table;
    fixture.load(table, { "en.lng", "de.lng" });
    // Saving an unread column would replace the target with a file that lacks its texts, so it is
    // skipped with a warning while en.lng is written as usual.
    const SaveResult result = save(table, fixture, Encoding::Ansi);
    QCOMPARE(result.warnings, QStringList { "de.lng could not be read at Load; it was not saved" });
    QCOMPARE(result.written, QStringList { fixture.path("en.lng") });
    QVERIFY(QFileInfo(fixture.path("de.lng")).isDir());
}

void tst_Save::targetThatIsNoFileStopsSaveBeforeAnyFileIsWritten()
{
    LangFixture fixture;
    // z stands before y, and a sorted Save would swap them. If the bytes below are unchanged, the
    // file was not written.
    fixture.write("a.lng", LangFixture::utf16("[S]\r\nz=1\r\ny=2\r\n"));
    fixture.write("b.lng", LangFixture::utf16("[S]\r\nz=1\r\n"));
    fixture.write("c.lng", LangFixture::utf16("[S]\r\nz=1\r\ny=2\r\n"));
    TranslationTable table;
    fixture.load(table, { "a.lng", "b.lng", "c.lng" });
    // b.lng is swapped for a directory only after Load, so the table holds a proper column for it
    // and the problem comes up in Save itself.
    QFile::remove(fixture.path("b.lng"));
    QDir(fixture.path("")).mkdir("b.lng");

    const QString message = QStringLiteral("Unable to write to b.lng: it is not a regular file");
    // The last argument answers yes to overwriting changed files, so the refusal comes from the
    // kind of target and not from an unanswered question.
    QCOMPARE(saveError(table, fixture, Encoding::Unicode, true), message);
    QCOMPARE(fixture.read("a.lng"), LangFixture::utf16("[S]\r\nz=1\r\ny=2\r\n"));
    QVERIFY(QFileInfo(fixture.path("b.lng")).isDir());
    QCOMPARE(fixture.read("c.lng"), LangFixture::utf16("[S]\r\nz=1\r\ny=2\r\n"));
    QCOMPARE(saveError(table, fixture, Encoding::Ansi, true), message);
    // Lists plain files alone, so the directory b.lng is not in it. Two names mean that neither
    // attempt left an extra file behind.
    QCOMPARE(QDir(fixture.path("")).entryList(QDir::Files),
             (QStringList { "a.lng", "c.lng" }));
}

void tst_Save::saveThenLoadGivesTheTableBack_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("seed");
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
        // Forty seeds in three encodings make 120 tables. The seed is in the row's name, so one
        // table can be run again alone.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            const QString name = QStringLiteral("%1, table %2").arg(encodingName(encoding)).arg(seed);
            QTest::newRow(qPrintable(name)) << int(encoding) << int(seed);
        }
    }
}

void tst_Save::saveThenLoadGivesTheTableBack()
{
    QFETCH(int, encoding);
    QFETCH(int, seed);
    // Names in ANSI and UTF-8 files, and ANSI values, are limited to the code page.
    TableGenerator generator(quint32(seed), Encoding(encoding) != Encoding::Unicode);
    TranslationTable table;
    generator.fill(table, 3, 30);
    LangFixture fixture;
    for (int language = 0; language < table.languageCount(); ++language)
    {
        // Load normally records the path and the stamp. This table was filled by hand, so both are
        // set here before Save.
        table.setLanguageFile(language, fixture.path(table.fieldName(table.languageField(language))));
        table.setLanguageFileStamp(language, QByteArray()); // as Load records a missing file
    }
    // Taken before Save and without the rows that have no value in any language, since no file
    // could hold those.
    const QStringList before = savableRows(table);

    save(table, fixture, Encoding(encoding));
    TranslationTable loaded;
    const QStringList warnings = fixture.load(loaded, { "lang0.lng", "lang1.lng", "lang2.lng" },
                                              Encoding(encoding));
    QCOMPARE(warnings, QStringList());
    // Both sides go through savableRows, so they have the same order, and absent cells and empty
    // texts must match as well.
    QCOMPARE(savableRows(loaded), before);
}

void tst_Save::keepLayoutSaveThenLoadGivesTheTableBack_data()
{
    // Same columns and rows, so this test fetches the same encoding and seed.
    saveThenLoadGivesTheTableBack_data();
}

// The round-trip law of the keep-layout Save: of a table as loaded it writes nothing; of a
// changed table (values changed, removed, added, new keys and sections), Load then gives the
// table back. The files hold comments and blank lines between their keys.
void tst_Save::keepLayoutSaveThenLoadGivesTheTableBack()
{
    QFETCH(int, encoding);
    QFETCH(int, seed);
    const Encoding chosen = Encoding(encoding);
    TableGenerator generator(quint32(seed), chosen != Encoding::Unicode);
    TranslationTable table;
    generator.fill(table, 3, 30);
    LangFixture fixture;
    const QStringList names { "lang0.lng", "lang1.lng", "lang2.lng" };
    for (int language = 0; language < table.languageCount(); ++language) {
        table.setLanguageFile(language, fixture.path(names[language]));
        table.setLanguageFileStamp(language, QByteArray());
    }
    save(table, fixture, chosen);
    for (const QString &name : names) {
        // mid(2) drops the byte-order mark that utf16 puts first, since these lines go inside and
        // at the end of a file that already has one.
        const QByteArray line = chosen == Encoding::Unicode ? LangFixture::utf16("; note\r\n\r\n").mid(2)
                                                            : QByteArray("; note\r\n\r\n");
        QByteArray bytes = fixture.read(name);
        // Finds the end of the first line, which is a section line. The length 4 is given because
        // the UTF-16 form contains zero bytes, at which a plain literal would be cut short.
        const qsizetype second = bytes.indexOf(chosen == Encoding::Unicode ? QByteArray("\r\0\n\0", 4) : "\r\n");
        // Steps over the line break, four bytes in UTF-16 and two otherwise, so the note lands
        // between the section line and its first key. For "[S]\r\n" in ANSI the break is at 3 and
        // the note goes in at 5.
        bytes.insert(second + (chosen == Encoding::Unicode ? 4 : 2), line);
        fixture.write(name, bytes + line);
    }

    TranslationTable loaded;
    fixture.load(loaded, names, chosen);
    SaveOptions options;
    options.encoding = chosen;
    options.codePage = &fixture.codePage();
    options.layout = SaveLayout::KeepLayout;
    // Nothing has changed since Load, so no file may be written, though the notes are not part of
    // the table.
    QCOMPARE(saveLanguageFiles(loaded, options, englishCollation()).written, QStringList());

    QRandomGenerator random { quint32(seed) };
    for (int row = 0; row < loaded.rowCount(); ++row) {
        for (int language = 0; language < loaded.languageCount(); ++language) {
            // Of six equally likely draws one sets a new text, one removes the value and four
            // leave the cell alone, so changed and unchanged lines are mixed in each file.
            switch (random.bounded(6)) {
            case 0:
                loaded.setValue(row, language, generator.text(12));
                break;
            case 1:
                loaded.setValue(row, language, std::nullopt);
                break;
            }
        }
    }
    for (int added = 0; added < 5; ++added) {
        // A random name may already be in the table. Appending it blindly would make a second row
        // with the same key, which Save refuses.
        const int row = loaded.findOrAppendRow(generator.name(false), generator.name(true));
        loaded.setValue(row, random.bounded(3), generator.text(12));
    }
    saveLanguageFiles(loaded, options, englishCollation());
    for (const QString &name : names)
        QVERIFY2(fixture.read(name).contains(chosen == Encoding::Unicode ? LangFixture::utf16("; note").mid(2)
                                                                         : QByteArray("; note")),
                 "comments stay");
    // Taken after Save, because savableRows drops rows and sorts the table, and Save should meet
    // the rows in the order in which they were edited and added.
    const QStringList before = savableRows(loaded);
    TranslationTable again;
    fixture.load(again, names, chosen);
    QCOMPARE(savableRows(again), before);
}

// Makes a main function with a QCoreApplication, so no display is needed. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_Save)
#include "tst_save.moc"
