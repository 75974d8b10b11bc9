/*
 * Tests looking up translations in a TranslationMemory, both exactly and by likeness. Fixed cases
 * run mostly against the small memory that menuMemory builds, with targets reducing a result to
 * scores and target texts so that content and order are compared together. The last test fills a
 * memory with random texts and requires suggestions to give the same answer as suggestionsByScan.
 */
#include <translation_memory.h>

#include <QRandomGenerator>
#include <QTest>

class tst_TranslationMemory : public QObject
{
    Q_OBJECT

private slots:
    void exactMatchesOfTheLanguage();
    // Qt Test pairs this with its test by name and calls it first to fill the table, so its place
    // in the list does not matter.
    void exactMatchesOfTheLanguage_data();
    void segmentsNotTaken_data();
    void segmentsNotTaken();
    void suggestionsBestFirst();
    void suggestionsBelowTheScoreLeftOut();
    void segmentsAddedAfterALookupAreFound();
    void indexAgreesWithAScan_data();
    void indexAgreesWithAScan();
};

namespace {

QStringList targets(const QList<Suggestion> &suggestions)
{
    QStringList texts;
    for (const Suggestion &suggestion : suggestions)
        texts << QStringLiteral("%1 %2").arg(suggestion.score).arg(suggestion.target);
    return texts;
}

TranslationMemory menuMemory()
{
    TranslationMemory memory;
    memory.add(u"Open", u"Öffnen", u"de", u"de.lng", u"[Menu] Open");
    memory.add(u"Open", u"Ouvrir", u"fr", u"fr.lng", u"[Menu] Open");
    // Same source and target as the first segment, but from another region and file: a lookup for
    // de must still list Öffnen once.
    memory.add(u"Open", u"Öffnen", u"de_AT", u"old/de_AT.lng", u"[File] Open");
    // No key is given, so the origin is the file name alone; with a key it is the file, a space
    // and the key.
    memory.add(u"Open", u"Aufmachen", u"de-CH", u"ch.tmx");
    memory.add(u"Open file", u"Datei öffnen", u"de", u"de.lng", u"[Menu] OpenFile");
    memory.add(u"Open files", u"Dateien öffnen", u"de", u"de.lng", u"[Menu] OpenFiles");
    memory.add(u"Close file", u"Datei schließen", u"de", u"de.lng", u"[Menu] CloseFile");
    return memory;
}

} // namespace

void tst_TranslationMemory::exactMatchesOfTheLanguage_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a language takes its regions, each target once")
        << "Open" << "de" << QStringList { "100 Öffnen", "100 Aufmachen" };
    QTest::newRow("a region takes its language but not another region")
        << "Open" << "de-AT" << QStringList { "100 Öffnen" };
    QTest::newRow("codes match whatever their case and separator")
        << "Open" << "DE_at" << QStringList { "100 Öffnen" };
    QTest::newRow("another language has its own") << "Open" << "fr" << QStringList { "100 Ouvrir" };
    QTest::newRow("a language without segments has none") << "Open" << "es" << QStringList {};
    QTest::newRow("a similar source is no exact match") << "Open file." << "de" << QStringList {};
    QTest::newRow("case matters for an exact match") << "open" << "de" << QStringList {};
    QTest::newRow("a language that only begins like another is not it")
        << "Open" << "d" << QStringList {};
}

void tst_TranslationMemory::exactMatchesOfTheLanguage()
{
    QFETCH(QString, source);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    const TranslationMemory memory = menuMemory();
    QCOMPARE(targets(memory.exactMatches(source, language)), expected);
}

void tst_TranslationMemory::segmentsNotTaken_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");

    QTest::newRow("an empty target is no translation") << "Open" << "";
    QTest::newRow("a target that is still the source is no translation") << "Open" << "Open";
}

void tst_TranslationMemory::segmentsNotTaken()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    TranslationMemory memory;
    memory.add(source, target, u"de", u"de.lng");
    // add itself drops the pair, so it is not counted, and even a minimum score of 0 cannot bring
    // it up as a suggestion.
    QCOMPARE(memory.segmentCount(), 0);
    QVERIFY(memory.exactMatches(source, u"de").isEmpty());
    QVERIFY(memory.suggestions(source, u"de", 0, 5).isEmpty());
}

void tst_TranslationMemory::suggestionsBestFirst()
{
    const TranslationMemory memory = menuMemory();
    // With case and accelerator set aside, "Open files" is one change in 10 characters (90) and
    // "Close file" four in 10 (60). Plain "Open" lacks 5 of 9 characters and scores 44, below the
    // minimum of 50.
    const QList<Suggestion> found = memory.suggestions(u"Open &file", u"de", 50, 5);
    QCOMPARE(targets(found),
        (QStringList { "99 Datei öffnen", "90 Dateien öffnen", "60 Datei schließen" }));
    QCOMPARE(found[0].source, QStringLiteral("Open file"));
    QCOMPARE(found[0].origin, QStringLiteral("de.lng [Menu] OpenFile"));
    QCOMPARE(targets(memory.suggestions(u"Open &file", u"de", 50, 2)),
        (QStringList { "99 Datei öffnen", "90 Dateien öffnen" }));
    const QList<Suggestion> withoutKey = memory.suggestions(u"Open", u"de-CH", 100, 5);
    QCOMPARE(targets(withoutKey), (QStringList { "100 Öffnen", "100 Aufmachen" }));
    QCOMPARE(withoutKey[1].origin, QStringLiteral("ch.tmx"));
}

void tst_TranslationMemory::suggestionsBelowTheScoreLeftOut()
{
    const TranslationMemory memory = menuMemory();
    // 91 lies just above the 90 that "Open files" scores, so only the identical source is left.
    QCOMPARE(targets(memory.suggestions(u"Open file", u"de", 91, 5)),
        (QStringList { "100 Datei öffnen" }));
    QCOMPARE(targets(memory.suggestions(u"Print the whole document", u"de", 50, 5)),
        QStringList {});
}

void tst_TranslationMemory::segmentsAddedAfterALookupAreFound()
{
    TranslationMemory memory = menuMemory();
    // This lookup comes before the add, so whatever the memory prepares for a lookup has to take
    // in later segments too. The empty result shows that none of the older segments reaches 70.
    QCOMPARE(memory.suggestions(u"Save file", u"de", 70, 5).size(), 0);
    memory.add(u"Save file", u"Datei speichern", u"de", u"de.lng");
    QCOMPARE(targets(memory.suggestions(u"Save file", u"de", 70, 5)),
        (QStringList { "100 Datei speichern" }));
    QCOMPARE(targets(memory.exactMatches(u"Save file", u"de")),
        (QStringList { "100 Datei speichern" }));
}

void tst_TranslationMemory::indexAgreesWithAScan_data()
{
    QTest::addColumn<int>("minScore");
    QTest::addColumn<int>("seed");

    for (const int minScore : { 0, 30, 50, 70, 85, 95, 100 }) {
        for (const int seed : { 1, 2, 3 })
            QTest::addRow("score %d, seed %d", minScore, seed) << minScore << seed;
    }
}

// Texts of few letters, so that random texts come close to each other and to the queries,
// with placeholders, accelerators and case among them; queries are changed copies of the
// texts and new ones.
void tst_TranslationMemory::indexAgreesWithAScan()
{
    QFETCH(int, minScore);
    QFETCH(int, seed);
    // A fixed seed gives the same sequence on each run, so a failing row can be repeated.
    QRandomGenerator random { quint32(seed) };
    const QStringList pieces { "a", "b", "A", "ab", " ", "&", "%1", "{0}", "é", "." };
    const auto randomText = [&](int longest) {
        QString text;
        // bounded leaves out its upper end, so the + 1 allows the full length, and 0 gives an
        // empty text. The length counts pieces, not characters: %1 adds two.
        const int length = int(random.bounded(longest + 1));
        for (int i = 0; i < length; ++i)
            text += pieces[int(random.bounded(int(pieces.size())))];
        return text;
    };
    TranslationMemory memory;
    QStringList sources;
    for (int i = 0; i < 400; ++i) {
        sources << randomText(i % 3 == 0 ? 3 : 14);
        // The targets all differ, so none is folded away as a repeat, and no piece holds a t, so a
        // target cannot equal its source and be refused. Every fourth segment is French and must
        // stay out of the German results.
        memory.add(sources.last(), QStringLiteral("t%1").arg(i), i % 4 ? u"de" : u"fr", u"m.tmx");
    }
    for (int query = 0; query < 150; ++query) {
        QString text = query % 2 ? randomText(14) : sources[int(random.bounded(400))];
        // Even queries copy a stored text, and every second one of these, unless empty, gets a b
        // at a random place, which may also break up a placeholder such as %1.
        if (query % 4 == 0 && !text.isEmpty())
            text[int(random.bounded(int(text.size())))] = u'b';
        // 1000 is above the 400 segments added, so the limit cuts neither list.
        const QList<Suggestion> indexed = memory.suggestions(text, u"de", minScore, 1000);
        const QList<Suggestion> scanned = memory.suggestionsByScan(text, u"de", minScore, 1000);
        QCOMPARE(targets(indexed), targets(scanned));
    }
}

QTEST_GUILESS_MAIN(tst_TranslationMemory)
#include "tst_translationmemory.moc"
