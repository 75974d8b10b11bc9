/*
 * Checks how strings and whole tables are written as JSON, at the level of bytes. Fixed cases
 * compare appendJsonString's output with exact literals, and seeded random texts go through Qt's
 * JSON parser and back. One test then moves a special character through every place of a long run,
 * to meet the edges of block copying. The last one writes the same table from two kinds of text
 * storage and expects identical bytes from writeTableJson.
 */
#include <table_json.h>
#include <translation_table.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

class tst_TableJson : public QObject
{
    Q_OBJECT

private slots:
    void stringLiteralsEscapeWhatJsonNeeds_data();
    void stringLiteralsEscapeWhatJsonNeeds();
    void stringLiteralsReadBackAsTheirText();
    void aCharacterAnywhereInALongRunIsWrittenAsAlone_data();
    void aCharacterAnywhereInALongRunIsWrittenAsAlone();
    void aColumnKeptAsUtf8IsWrittenAsItsUtf16Form_data();
    void aColumnKeptAsUtf8IsWrittenAsItsUtf16Form();
};

void tst_TableJson::stringLiteralsEscapeWhatJsonNeeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("literal");
    QTest::newRow("empty text") << QString() << QByteArray(R"("")");
    QTest::newRow("ASCII stands for itself") << QStringLiteral("Open file...") << QByteArray(R"("Open file...")");
    QTest::newRow("quote and backslash get a backslash")
            << QStringLiteral(R"(say "C:\")") << QByteArray(R"("say \"C:\\\"")");
    QTest::newRow("line breaks and tabs get letters") << QStringLiteral("a\nb\rc\td") << QByteArray(R"("a\nb\rc\td")");
    QTest::newRow("other controls are escaped in lower-case hex")
            << QString(QChar(0)) + QChar(0x1F) + QChar(0x7F) << QByteArray("\"\\u0000\\u001f\x7F\"");
    QTest::newRow("two- and three-byte characters are UTF-8")
            << QStringLiteral("é€Ж日本") << QByteArray("\"\xC3\xA9\xE2\x82\xAC\xD0\x96\xE6\x97\xA5\xE6\x9C\xAC\"");
    // The first and last code points of each length: U+0080 is C2 80, U+07FF is DF BF, U+0800 is
    // E0 A0 80 and U+FFFF is EF BF BF.
    QTest::newRow("edges of the two- and three-byte ranges")
            << QString(QChar(0x80)) + QChar(0x7FF) + QChar(0x800) + QChar(0xFFFF)
            << QByteArray("\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\"");
    // U+1F600 is D83D DE00 in UTF-16 and F0 9F 98 80 in UTF-8. The expected literal is split
    // before "b" because b is a hex digit and would otherwise be read as part of \x80.
    QTest::newRow("a surrogate pair is one four-byte sequence")
            << QStringLiteral("a\U0001F600b") << QByteArray("\"a\xF0\x9F\x98\x80" "b\"");
    // UTF-8 has no form for half a pair. The low half comes first and the high half last, so
    // neither has a partner beside it.
    QTest::newRow("unpaired surrogates are escaped so that they survive")
            << QString(QChar(0xDC01)) + u'x' + QChar(0xD83D) << QByteArray(R"("\udc01x\ud83d")");
    // The first high half is followed by another high half and is escaped alone. The second must
    // still be joined with the DE00 after it.
    QTest::newRow("two high surrogates, then a pair")
            << QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00) << QByteArray("\"\\ud83d\xF0\x9F\x98\x80\"");
}

void tst_TableJson::stringLiteralsEscapeWhatJsonNeeds()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, literal);
    // The buffer starts with a byte of its own to show that the literal is appended and what was
    // there stays.
    QByteArray out = "[";
    appendJsonString(out, text);
    QCOMPARE(out, "[" + literal);
}

// Any text without unpaired surrogates reads back through Qt's JSON reader as itself.
void tst_TableJson::stringLiteralsReadBackAsTheirText()
{
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator random(99);
    // About half of all characters are drawn from this list, so that escapes, characters of each
    // UTF-8 length and the two halves of a pair often stand side by side.
    const char16_t common[] = { u'"', u'\\', u'\n', 0x01, u'a', 0xE9, 0x416, 0x65E5, 0xD83D, 0xDE00 };
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int i = random.bounded(40); i > 0; --i)
            text += QChar(random.bounded(2) ? common[random.bounded(int(std::size(common)))]
                                            : char16_t(random.bounded(0x10000)));
        // A high half directly followed by a low one is skipped as a pair; a surrogate met in any
        // other place marks the text. D83D D83D DE00 is marked because of its first unit.
        bool unpaired = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else
                unpaired = unpaired || text[i].isSurrogate();
        }
        if (unpaired)
            continue;
        // The brackets make the string an array element, since a QJsonDocument holds an array or
        // an object at its top.
        QByteArray json = "[";
        appendJsonString(json, text);
        json += "]";
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().at(0).toString(), text);
    }
}

void tst_TableJson::aCharacterAnywhereInALongRunIsWrittenAsAlone_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("a quote") << QStringLiteral("\"");
    QTest::newRow("a backslash") << QStringLiteral("\\");
    QTest::newRow("a control below space") << QString(QChar(0x1F));
    QTest::newRow("a line break") << QStringLiteral("\n");
    QTest::newRow("DEL, which stands for itself") << QString(QChar(0x7F));
    QTest::newRow("the first character beyond ASCII") << QString(QChar(0x80));
    QTest::newRow("a character above U+00FF") << QString(QChar(0x100));
    QTest::newRow("a three-byte character") << QStringLiteral("日");
    // The low byte of U+8022 is 0x22, the code of a quote, and the unit is negative when taken as
    // a signed 16-bit number. Neither may lead to a wrong escape.
    QTest::newRow("a character from U+8000 up") << QString(QChar(0x8022));
    QTest::newRow("the last code unit") << QString(QChar(0xFFFF));
    QTest::newRow("a surrogate pair") << QStringLiteral("\U0001F600");
    // A low half is used because the character stands twice in a row at the last place, and two
    // low halves never form a pair.
    QTest::newRow("an unpaired surrogate") << QString(QChar(0xDC22));
}

// Runs of characters that stand for themselves are written in blocks: a character that does
// not, at any place before, in or after a block, is written as it is on its own.
void tst_TableJson::aCharacterAnywhereInALongRunIsWrittenAsAlone()
{
    QFETCH(QString, character);
    QByteArray alone;
    appendJsonString(alone, character);
    // Drops the surrounding quotes, which leaves the character's own bytes or escape.
    alone = alone.mid(1, alone.size() - 2);
    const QString run = QStringLiteral("abcdefghijklmnopqrstuvwx");
    for (qsizetype at = 0; at <= run.size(); ++at) {
        // The character is put in at each of the 25 places of the 24 letters and once more at the
        // end. The distance between the two copies thus shrinks from 24 letters to none.
        const QString text = run.first(at) + character + run.sliced(at) + character;
        QByteArray out;
        appendJsonString(out, text);
        const QByteArray expected = '"' + run.first(at).toLatin1() + alone + run.sliced(at).toLatin1() + alone + '"';
        QCOMPARE(out, expected);
    }
}

void tst_TableJson::aColumnKeptAsUtf8IsWrittenAsItsUtf16Form_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("a quote") << QStringLiteral("\"");
    QTest::newRow("a backslash") << QStringLiteral("\\");
    QTest::newRow("a control below space") << QString(QChar(0x01));
    QTest::newRow("a two-byte character") << QStringLiteral("é");
    QTest::newRow("a three-byte character") << QStringLiteral("日");
    QTest::newRow("a surrogate pair") << QStringLiteral("\U0001F600");
}

// A column kept as UTF-8 is copied sixteen bytes at a time, a text's last bytes too: whatever
// follows a text in the buffer (the next text, or the buffer's end) is no part of it. Every
// length up to three blocks, the character at every place, the last text at the very end of a
// buffer of its exact size.
void tst_TableJson::aColumnKeptAsUtf8IsWrittenAsItsUtf16Form()
{
    QFETCH(QString, character);
    const QStringList files { QStringLiteral("en.lng"), QStringLiteral("de.lng") };
    TranslationTable table;
    for (const QString &file : files)
        table.addLanguageField(file);
    table.open();
    // Must have at least 48 characters, as first() and sliced() below take up to that many.
    const QString run = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUV");
    for (qsizetype length = 0; length <= 48; ++length) {
        for (qsizetype at = 0; at <= length; ++at) {
            const QString text = run.first(at) + character + run.sliced(at, length - at);
            // Length and place together make each key unique. Lengths 0 to 48 with every place in
            // them give 1225 rows.
            const int row = table.appendRow(QStringLiteral("S"), QStringLiteral("k%1_%2").arg(length).arg(at));
            table.setValue(row, 0, Cell(text));
            // The second language holds the plain run, which for length 0 is an empty text.
            table.setValue(row, 1, Cell(run.first(length)));
        }
    }
    // The copy keeps the same rows and keys, so the two tables differ in nothing but how their
    // language columns are stored.
    TranslationTable utf8Table = table;
    for (int language = 0; language < 2; ++language) {
        TextColumn utf8(table.rowCount(), TextStorage::Utf8);
        for (int row = 0; row < table.rowCount(); ++row)
            utf8.set(row, table.value(row, language));
        // Comes after the last set, so that no spare room is left behind the last text.
        utf8.squeeze();
        utf8Table.setLanguageColumn(language, std::move(utf8));
    }
    // Without this check the comparison below could pass with both tables in the same storage.
    QCOMPARE(utf8Table.valueStorage(0), TextStorage::Utf8);
    const auto written = [&files](const TranslationTable &from) {
        QByteArray json;
        writeTableJson(from, files, [&json](const QByteArray &piece) { json += piece; });
        return json;
    };
    const QByteArray expected = written(table);
    // Makes sure that the expected output really holds the last row, so that two empty or cut-off
    // outputs cannot count as equal.
    QVERIFY(expected.contains(QStringLiteral("\"k48_48\", \"values\": [\"%1").arg(run.first(48)).toUtf8()));
    QCOMPARE(written(utf8Table), expected);
}

QTEST_GUILESS_MAIN(tst_TableJson)
#include "tst_tablejson.moc"
