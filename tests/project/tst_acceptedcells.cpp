/*
 * Checks that an acceptance kept in AcceptedCells holds only while the file, the key, the
 * reference's text and the cell's own text are all what they were when it was given. One test puts
 * a table of queries to the same two stored exceptions; the other accepts, accepts again and
 * removes, and watches what becomes of the remaining cells. The helpers build exceptions and turn
 * texts into the optional views that the lookups take.
 */
#include <accepted_cells.h>

#include <QTest>

using Text = std::optional<QString>;

namespace {

// An absent text gives no view and an empty one a view of length 0, so the two stay apart. The
// view points into the string passed in, which must outlive it.
std::optional<QStringView> view(const Text &text)
{
    return text ? std::optional<QStringView>(*text) : std::nullopt;
}

// Puts the cell in the section "Buttons", so a query has to name that section to find it.
CellException exception(const QString &file, const QString &key, const Text &reference,
    const Text &text, const QString &reason = QString())
{
    return { file, QStringLiteral("Buttons"), key, reference, text, reason, {} };
}

} // namespace

class TestAcceptedCells : public QObject
{
    Q_OBJECT

private slots:
    void exceptionLapsesWhenATextChanges_data();
    void exceptionLapsesWhenATextChanges();
    void acceptReplacesAndRemoveLeavesTheOthers();
};

void TestAcceptedCells::exceptionLapsesWhenATextChanges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Text>("reference");
    QTest::addColumn<Text>("text");
    QTest::addColumn<bool>("accepted");
    // Accepted: /l/de.lng [Buttons] OK, reference "OK", text "OK"; /l/de.lng [Buttons] Gone,
    // reference "Gone", text absent.
    QTest::newRow("both texts as accepted") << "/l/de.lng"
                                            << "OK" << Text("OK") << Text("OK") << true;
    QTest::newRow("the reference's text changed") << "/l/de.lng"
                                                  << "OK" << Text("Okay") << Text("OK") << false;
    QTest::newRow("the cell's text changed") << "/l/de.lng"
                                             << "OK" << Text("OK") << Text("Ok") << false;
    QTest::newRow("the text changed only in case") << "/l/de.lng"
                                                   << "OK" << Text("OK") << Text("ok") << false;
    // Text("") is a text of length 0, while Text() in the next row is no text at all; an
    // acceptance of "OK" covers neither.
    QTest::newRow("the cell became empty") << "/l/de.lng"
                                           << "OK" << Text("OK") << Text("") << false;
    QTest::newRow("the cell became absent") << "/l/de.lng"
                                            << "OK" << Text("OK") << Text() << false;
    QTest::newRow("the reference lost the key") << "/l/de.lng"
                                                << "OK" << Text() << Text("OK") << false;
    QTest::newRow("an absent cell accepted is still absent")
        << "/l/de.lng"
        << "Gone" << Text("Gone") << Text() << true;
    QTest::newRow("an absent cell accepted got a text")
        << "/l/de.lng"
        << "Gone" << Text("Gone") << Text("Weg") << false;
    // Both texts match what was accepted for de.lng, so only the file can turn this query down.
    QTest::newRow("the same cell of another file") << "/l/fr.lng"
                                                   << "OK" << Text("OK") << Text("OK") << false;
    QTest::newRow("another key of the file") << "/l/de.lng"
                                             << "Cancel" << Text("OK") << Text("OK") << false;
}

void TestAcceptedCells::exceptionLapsesWhenATextChanges()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(Text, reference);
    QFETCH(Text, text);
    QFETCH(bool, accepted);
    const AcceptedCells cells({ exception("/l/de.lng", "OK", Text("OK"), Text("OK")),
        exception("/l/de.lng", "Gone", Text("Gone"), Text()) });
    QCOMPARE(cells.isAccepted(file, "Buttons", key, view(reference), view(text)), accepted);
}

void TestAcceptedCells::acceptReplacesAndRemoveLeavesTheOthers()
{
    AcceptedCells cells;
    QVERIFY(cells.isEmpty());
    cells.accept(exception("/de.lng", "A", Text("a"), Text("a")));
    cells.accept(exception("/de.lng", "B", Text("b"), Text("b")));
    cells.accept(exception("/de.lng", "C", Text("c"), Text("c")));
    // Same file, section and key as the first call: it takes that entry's place at index 0 instead
    // of adding a fourth.
    cells.accept(exception("/de.lng", "A", Text("a2"), Text("a2"), "accepted again"));
    QCOMPARE(cells.exceptions().size(), 3);
    QCOMPARE(cells.exceptions()[0].reason, QString("accepted again"));
    QVERIFY(!cells.isAccepted("/de.lng", "Buttons", "A", u"a", u"a"));
    QVERIFY(cells.isAccepted("/de.lng", "Buttons", "A", u"a2", u"a2"));

    QVERIFY(cells.remove("/de.lng", "Buttons", "A"));
    // remove tells whether there was anything to remove, so the second call gives false.
    QVERIFY(!cells.remove("/de.lng", "Buttons", "A"));
    QVERIFY(!cells.find("/de.lng", "Buttons", "A"));
    // A stood in front of B and C; both must still be found once it is gone.
    QVERIFY(cells.isAccepted("/de.lng", "Buttons", "B", u"b", u"b"));
    QVERIFY(cells.isAccepted("/de.lng", "Buttons", "C", u"c", u"c"));
    QCOMPARE(cells.exceptions().size(), 2);
}

QTEST_GUILESS_MAIN(TestAcceptedCells)
#include "tst_acceptedcells.moc"
