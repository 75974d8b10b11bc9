#include <cell_texts.h>

#include <QTest>

class tst_CellTexts : public QObject
{
    Q_OBJECT

private slots:
    void readsTheColumnsTexts_data();
    void readsTheColumnsTexts();
};

namespace {

// Texts of one to four bytes a character in UTF-8, a leading U+FEFF (a character of the text,
// no byte-order mark), empty and absent cells, and one longer than the others together.
QList<Cell> sampleTexts()
{
    return { QStringLiteral("Open"), QStringLiteral("\u00D6ffnen"), std::nullopt, QString(),
        QStringLiteral("\u6253\u5F00 \U0001F600"), QStringLiteral("\uFEFFnot a mark"),
        QStringLiteral("x").repeated(300) + QStringLiteral("\u00E9"), QStringLiteral("a\nb") };
}

// A table of one later language holding the texts, kept as the storage says.
void fill(TranslationTable &table, const QList<Cell> &texts, TextStorage storage)
{
    table.addLanguageField(QStringLiteral("de.lng"));
    table.open();
    TextColumn column(int(texts.size()), storage);
    for (qsizetype row = 0; row < texts.size(); ++row) {
        table.appendRow(QStringLiteral("S"), QString::number(row));
        column.set(int(row), texts[row]);
    }
    table.setLanguageColumn(1, std::move(column));
}

std::optional<QString> copied(std::optional<QStringView> view)
{
    return view ? std::optional(view->toString()) : std::nullopt;
}

} // namespace

void tst_CellTexts::readsTheColumnsTexts_data()
{
    QTest::addColumn<TextStorage>("storage");
    QTest::newRow("a column kept as UTF-8 is decoded cell by cell") << TextStorage::Utf8;
    QTest::newRow("a column kept as UTF-16 gives the table's own views") << TextStorage::Utf16;
}

// Blocks of rows and single rows read in turn give each cell's text; a row read on its own
// leaves the block read before it valid.
void tst_CellTexts::readsTheColumnsTexts()
{
    QFETCH(TextStorage, storage);
    const QList<Cell> texts = sampleTexts();
    TranslationTable table;
    fill(table, texts, storage);
    QCOMPARE(table.valueStorage(1), storage);
    CellTexts cells(table, 1);

    cells.readRows(0, int(texts.size()));
    const std::optional<QStringView> alone = cells.readOne(6);
    QCOMPARE(copied(alone), texts[6]);
    for (qsizetype row = 0; row < texts.size(); ++row)
        QCOMPARE(copied(cells.view(int(row))), texts[row]);
    QCOMPARE(copied(cells.readOne(2)), std::nullopt);
    QCOMPARE(copied(cells.readOne(3)), QString());
    QCOMPARE(copied(alone), texts[6]); // readOne() reuses its room only for the next readOne()

    // A smaller block after a larger one, single rows one after the other.
    cells.readRows(4, 6);
    QCOMPARE(copied(cells.view(0)), texts[4]);
    QCOMPARE(copied(cells.view(1)), texts[5]);
    for (const int row : { 7, 2, 6, 0, 4, 3, 1 })
        QCOMPARE(copied(cells.readOne(row)), texts[row]);
    cells.readRows(0, 0);
}

QTEST_GUILESS_MAIN(tst_CellTexts)
#include "tst_celltexts.moc"
