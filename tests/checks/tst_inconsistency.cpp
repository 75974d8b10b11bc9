/*
 * Checks that a reference text translated in more than one way is reported at each row involved,
 * with a message naming the rows that differ. findings_data() supplies small tables and the
 * messages expected for them. findings() builds a table from each, runs inconsistentTranslations()
 * with column 0 as reference and column 1 as translation, and compares the results as text. Each
 * table is checked in two kinds of text storage against one expected list.
 */
#include <inconsistency.h>

#include <QTest>

class tst_Inconsistency : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
};

namespace {

using Rows = QList<QList<Cell>>; // per row: key, reference, translation

} // namespace

void tst_Inconsistency::findings_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("expected");

    const QString differently = QStringLiteral("the same reference text is translated differently in ");
    QTest::newRow("two keys translate the same text differently, each names the other")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "Close", "Schließen" }, { "C", "Open", "Aufmachen" } }
        << QStringList { "A: " + differently + "[S] C", "C: " + differently + "[S] A" };
    QTest::newRow("the same translation everywhere is consistent")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "Open", "Öffnen" } } << QStringList {};
    QTest::newRow("the odd one out names the others, they name it")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "Open", "Öffnen" }, { "C", "Open", "Auf" } }
        << QStringList { "A: " + differently + "[S] C", "B: " + differently + "[S] C",
               "C: " + differently + "[S] A, [S] B" };
    QTest::newRow("interleaved translations each name the rows that differ, in row order")
        << Rows { { "A", "Open", "Auf" }, { "B", "Open", "Öffnen" }, { "X", "Close", "Zu" },
               { "C", "Open", "Auf" }, { "D", "Open", "Öffnen" }, { "Y", "Close", "Zu" } }
        << QStringList { "A: " + differently + "[S] B, [S] D", "B: " + differently + "[S] A, [S] C",
               "C: " + differently + "[S] B, [S] D", "D: " + differently + "[S] A, [S] C" };
    // Only A has a translation that counts: B is empty, C is absent and D repeats its reference. A
    // single row has nothing to differ from, so no finding is expected.
    QTest::newRow("empty, absent and untranslated texts are left to the other checks")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "Open", "" }, { "C", "Open", std::nullopt },
               { "D", "Open", "Open" } }
        << QStringList {};
    // A is left out for repeating its reference, and B and C agree, so the first text gives
    // nothing. D and E differ and name each other.
    QTest::newRow("untranslated texts beyond ASCII are left out, translations beyond it compared")
        << Rows { { "A", "Größe 😀", "Größe 😀" }, { "B", "Größe 😀", "Grösse 😀" },
               { "C", "Größe 😀", "Grösse 😀" }, { "D", "Ünter", "Unter" }, { "E", "Ünter", "Ünter!" } }
        << QStringList { "D: " + differently + "[S] E", "E: " + differently + "[S] D" };
    QTest::newRow("texts are compared whole, case and accelerators included")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "Open", "&Öffnen" } }
        << QStringList { "A: " + differently + "[S] B", "B: " + differently + "[S] A" };
    QTest::newRow("reference texts differing in case are different texts")
        << Rows { { "A", "Open", "Öffnen" }, { "B", "open", "öffnen" } } << QStringList {};
    QTest::newRow("keys without a reference text are not compared")
        << Rows { { "A", std::nullopt, "Öffnen" }, { "B", std::nullopt, "Auf" },
               { "C", "", "x" }, { "D", "", "y" } }
        << QStringList {};
    // Each key has four others that differ. The message names the first three in row order and
    // counts the remaining one.
    QTest::newRow("beyond three other keys the rest are counted")
        << Rows { { "A", "Open", "1" }, { "B", "Open", "2" }, { "C", "Open", "3" },
               { "D", "Open", "4" }, { "E", "Open", "5" } }
        << QStringList { "A: " + differently + "[S] B, [S] C, [S] D and 1 more",
               "B: " + differently + "[S] A, [S] C, [S] D and 1 more",
               "C: " + differently + "[S] A, [S] B, [S] D and 1 more",
               "D: " + differently + "[S] A, [S] B, [S] C and 1 more",
               "E: " + differently + "[S] A, [S] B, [S] C and 1 more" };

    // Many rows of one reference text are told apart differently from a few.
    Rows many;
    QStringList manyExpected;
    for (int i = 0; i < 40; ++i) {
        const QString key = QStringLiteral("K%1").arg(i, 2, 10, QChar(u'0'));
        // Rows 5 and 30 differ from the other 38. An odd row names K00, K01 and K02 and counts 38
        // - 3 = 35 more; each of the 38 names just K05 and K30.
        const bool odd = i == 5 || i == 30;
        many.append({ key, "Open", odd ? "Auf" : "Öffnen" });
        manyExpected << key + ": " + differently
                + (odd ? QStringLiteral("[S] K00, [S] K01, [S] K02 and 35 more")
                       : QStringLiteral("[S] K05, [S] K30"));
    }
    QTest::newRow("a text of many rows") << many << manyExpected;
}

void tst_Inconsistency::findings()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, expected);
    TranslationTable table;
    // A new table already has language column 0, which serves as the reference here; the added
    // field becomes column 1.
    table.addLanguageField(QStringLiteral("de.lng"));
    table.open();
    for (const QList<Cell> &cells : rows) {
        // The key is dereferenced, so a data row must have one. The two texts may be std::nullopt,
        // which is passed on as an absent cell.
        const int row = table.appendRow(QStringLiteral("S"), *cells[0]);
        table.setValue(row, 0, cells[1]);
        table.setValue(row, 1, cells[2]);
    }
    // The translations kept as UTF-8 (as check loads them) give the same findings.
    TextColumn utf8(table.rowCount(), TextStorage::Utf8);
    for (int row = 0; row < table.rowCount(); ++row)
        utf8.set(row, table.value(row, 1));
    TranslationTable utf8Table = table;
    utf8Table.setLanguageColumn(1, std::move(utf8));
    // Makes sure the copy really holds UTF-8; otherwise the loop below could check the same
    // storage twice and still pass.
    QCOMPARE(utf8Table.valueStorage(1), TextStorage::Utf8);
    for (const TranslationTable *checked : { &table, &utf8Table }) {
        QStringList found;
        for (const RowFinding &finding : inconsistentTranslations(*checked, 0, 1)) {
            QCOMPARE(finding.finding.check, Check::Inconsistent);
            // With the key in front of the message, the comparison also covers which row a finding
            // belongs to and the order of the findings.
            found << checked->row(finding.row).key + QStringLiteral(": ") + finding.finding.message;
        }
        QCOMPARE(found, expected);
    }
}

QTEST_GUILESS_MAIN(tst_Inconsistency)
#include "tst_inconsistency.moc"
