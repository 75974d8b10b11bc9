/*
 * Checks that wordDifference() reports two texts as unchanged, removed and added pieces in the
 * right order. A table supplies both texts and the expected pieces, and written() turns the result
 * into marked strings, so a failure shows readable lists. A separate case compares two long texts
 * without a table.
 */
#include <word_difference.h>

#include <QTest>

// Pieces written as "=same", "-removed", "+added".
static QStringList written(const QList<WordPiece> &pieces)
{
    // The kind's number picks the mark, so this relies on the unchanged kind, Removed and Added
    // being numbered 0, 1 and 2.
    QStringList out;
    for (const WordPiece &piece : pieces)
        out << QString(QStringLiteral("=-+")[int(piece.kind)]) + piece.text;
    return out;
}

class tst_WordDifference : public QObject
{
    Q_OBJECT

private slots:
    void comparesWordByWord_data();
    void comparesWordByWord();
    void longTextsAreOnePieceEach();
};

void tst_WordDifference::comparesWordByWord_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("pieces");
    // A word is compared with its trailing blank: "Open" and "Open " differ, so nothing is shared
    // here.
    QTest::newRow("a word added at the end") << "Open" << "Open file"
                                             << QStringList { "-Open", "+Open file" };
    QTest::newRow("a word added in the middle")
        << "Open the file" << "Open the new file" << QStringList { "=Open the ", "+new ", "=file" };
    QTest::newRow("a word replaced")
        << "Save all files" << "Save some files" << QStringList { "=Save ", "-all ", "+some ", "=files" };
    QTest::newRow("equal texts are one piece") << "Quit now" << "Quit now" << QStringList { "=Quit now" };
    QTest::newRow("an empty old text") << "" << "New text" << QStringList { "+New text" };
    QTest::newRow("an empty new text") << "Old text" << "" << QStringList { "-Old text" };
    QTest::newRow("blanks go with the word before them")
        << "a  b" << "a b" << QStringList { "-a  ", "+a ", "=b" };
}

void tst_WordDifference::comparesWordByWord()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, pieces);
    const QList<WordPiece> difference = wordDifference(before, after);
    QCOMPARE(written(difference), pieces);
    // Unchanged and removed pieces joined must give the old text, unchanged and added ones the new
    // text, so no character is lost or doubled.
    QString old;
    QString now;
    for (const WordPiece &piece : difference) {
        if (piece.kind != WordPiece::Added)
            old += piece.text;
        if (piece.kind != WordPiece::Removed)
            now += piece.text;
    }
    QCOMPARE(old, before);
    QCOMPARE(now, after);
}

void tst_WordDifference::longTextsAreOnePieceEach()
{
    const QString before = QStringLiteral("word ").repeated(2000);
    const QString after = QStringLiteral("other ").repeated(2000);
    QCOMPARE(wordDifference(before, after),
        (QList<WordPiece> { { WordPiece::Removed, before }, { WordPiece::Added, after } }));
}

QTEST_GUILESS_MAIN(tst_WordDifference)
#include "tst_worddifference.moc"
