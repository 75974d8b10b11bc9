/*
 * Drives the translation grid with keys and mouse clicks in a real window and checks what reaches
 * the model, the table behind it, the message boxes and the screen. Most tests start from
 * LoadedWindow, which has two language files open, and ask isReady() before anything else. Edits
 * collect in one row at a time: leaving the row posts them, Escape takes them back, and a new row
 * left unchanged disappears. Grid columns run section, key, English, German, while value() of the
 * table counts languages alone, so grid column 3 is language 1 there. The painting tests grab
 * widgets into images and measure dark pixels.
 */
#include "test_window.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {

// A window with both sample files loaded. A constructor cannot fail a test by itself, so a window
// that did not show simply loads nothing, and isReady() then reports it through the row count.
struct LoadedWindow : TestWindow
{
    LoadedWindow()
    {
        if (show())
            form.openFiles(
                { write("English.lng", englishLines), write("German.lng", germanLines) });
    }
    // Both conditions matter: the two sample rows are there, and loading them raised no message
    // that would spoil the message counts of the tests.
    bool isReady() const { return model()->rowCount() == 2 && dialogs.messages.isEmpty(); }
    // Gives -1 for an empty model.
    int lastRow() const { return model()->rowCount() - 1; }
    // Appends a row the way a person does.
    void pressDownOnTheLastRow()
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(lastRow(), 2));
        // Down on the last row appends a row and keeps the column, so the current cell is then
        // column 2 of the new row.
        QTest::keyClick(grid(), Qt::Key_Down);
    }
    bool isNewRow(int row) const
    {
        // The model answers through the vertical header. The flag goes once the row is posted,
        // which tests use to tell a posted row from a pending one.
        return model()->headerData(row, Qt::Vertical, TranslationModel::NewRowRole).toBool();
    }
};

bool isDark(QRgb pixel)
{
    // The limit of 100 out of 255 leaves out light grey, such as the faint edges of smoothed
    // letters.
    return qGray(pixel) < 100;
}

// The rows from the topmost to the lowest dark pixel; 0 when there is none.
int inkHeight(const QImage &image)
{
    // -1 means no ink so far, since 0 is a valid row. With ink from row 12 to row 30 the result is
    // 30 - 12 + 1 = 19.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image.pixel(x, y))) {
                // Set by the first dark row only, while bottom moves down with each further one.
                top = top < 0 ? y : top;
                bottom = y;
                // One dark pixel settles the row; the rest of it need not be read.
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// The text painted in the font with room all round.
int freeInkHeight(const QString &text, const QFont &font)
{
    // The text starts at y = 60 of 200, so marks that rise above the line or hang below it still
    // land on the image.
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(10, 60, 580, 100), Qt::AlignLeft | Qt::AlignTop, text);
    // The painter has to finish with the image before its pixels are read.
    painter.end();
    return inkHeight(image);
}

} // namespace

class TestTranslationGrid : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void editsArePostedOnLeavingTheRow();
    void rowWithoutKeyIsRefused_data();
    void rowWithoutKeyIsRefused();
    void keyStillInTheEditorCountsOnLeaving_data();
    void keyStillInTheEditorCountsOnLeaving();
    void movingPastTheLastRowAppendsARow_data();
    void movingPastTheLastRowAppendsARow();
    void unchangedNewRowIsDropped_data();
    void unchangedNewRowIsDropped();
    void escapeCancelsTheRowsEdits();
    void tabMovesFromCellToCell();
    void deletingARowAsksFirst_data();
    void deletingARowAsksFirst();
    void columnsFollowTheFields();
    void rowsShowTallScriptsWhole_data();
    void rowsShowTallScriptsWhole();
    void tallerRowsReachTheScrollRangeAndFrozenNames();
    void indicatorMarksTheCurrentRow();
};

void TestTranslationGrid::typing_data()
{
    QTest::addColumn<QString>("key");
    // Counts grid columns: 0 section, 1 key, 2 English, 3 German.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // A Cell and not a QString, so that an empty text, Cell(""), can be told from an absent cell,
    // Cell().
    QTest::addColumn<Cell>("stored");

    QTest::newRow("typed text replaces a language text")
        << "Open" << 2 << "Open..." << Cell("Open...");
    QTest::newRow("typing into an absent cell gives it a text")
        << "Exit" << 3 << "Beenden" << Cell("Beenden");
    QTest::newRow("clearing a text leaves an empty text, not an absent cell")
        << "Open" << 3 << "" << Cell("");
    QTest::newRow("text outside Latin-1 is kept") << "Open" << 3 << "Открыть" << Cell("Открыть");
    QTest::newRow("the key can be edited") << "Exit" << 1 << "Quit" << Cell("Quit");
    QTest::newRow("the section can be edited") << "Exit" << 0 << "File" << Cell("File");
}

void TestTranslationGrid::typing()
{
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(Cell, stored);
    LoadedWindow window;
    QVERIFY(window.isReady());
    // Looked up before typing, because one case renames the key it is found by.
    const int row = window.rowOf(key);

    QVERIFY(window.type(window.model()->index(row, column), text));

    // cell() takes the grid's column number, unlike value(), which takes the number of the
    // language.
    QCOMPARE(window.form.kbmMemTable1.cell(row, column), stored);
    QVERIFY(window.form.isWindowModified());
}

void TestTranslationGrid::editsArePostedOnLeavingTheRow()
{
    LoadedWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.type(window.cell("Open", 3), QStringLiteral("Öffnen...")));
    // Closing the editor does not post: the row stays under edit until it is left, and editedRow()
    // goes to -1 only then.
    QCOMPARE(window.model()->editedRow(), 0);

    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.model()->editedRow(), -1);
    // Row 0, language 1, which is grid column 3.
    QCOMPARE(window.form.kbmMemTable1.value(0, 1), Cell(QStringLiteral("Öffnen...")));

    // F2 and Return without a change leave an absent cell absent.
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(window.cell("Exit", 3)));
    QTest::keyClick(window.grid(), Qt::Key_F2);
    QVERIFY(window.editor());
    QTest::keyClick(window.editor(), Qt::Key_Return);
    // The editor may close only after a turn of the event loop, so this waits before the table is
    // read.
    QTRY_VERIFY(!window.grid()->isEditing());
    QCOMPARE(window.form.kbmMemTable1.value(1, 1), Cell());
    QCOMPARE(window.model()->editedRow(), -1);
    QCOMPARE(window.dialogs.messages.size(), 0);
}

void TestTranslationGrid::rowWithoutKeyIsRefused_data()
{
    QTest::addColumn<bool>("byMouse"); // else by the Up key

    QTest::newRow("moving up from a row without key is refused") << false;
    QTest::newRow("clicking another row from a row without key is refused") << true;
}

void TestTranslationGrid::rowWithoutKeyIsRefused()
{
    QFETCH(bool, byMouse);
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.pressDownOnTheLastRow();
    const int added = window.lastRow();
    QCOMPARE(added, 2);
    // A text in a language column makes the new row a changed one. Left untouched, it would be
    // dropped without a message and nothing would be refused.
    QVERIFY(window.type(window.model()->index(added, 2), QStringLiteral("Help")));
    // The same step is used twice, first to be refused and then to succeed, so the key is the one
    // difference between the two.
    const auto leave = [&] {
        if (byMouse)
            QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {},
                window.grid()->visualRect(window.gridIndex(0, 2)).center());
        else
            QTest::keyClick(window.grid(), Qt::Key_Up);
    };

    leave();

    QCOMPARE(window.dialogs.messageTexts(),
        QStringList { QStringLiteral("Field 'key' must have a value") });
    QCOMPARE(window.dialogs.messages.first().icon, QMessageBox::Critical);
    QCOMPARE(window.grid()->currentIndex().row(), added);
    // A click can move the selection even when the current index stays. Both must still be on the
    // refused row, or the grid would highlight one row and edit another.
    QCOMPARE(window.grid()->selectionModel()->selectedIndexes(),
        QModelIndexList { window.grid()->currentIndex() });

    QVERIFY(window.type(window.model()->index(added, 1), QStringLiteral("Help")));
    leave();
    // Still the one message from the first try; the second leave raised none.
    QCOMPARE(window.dialogs.messages.size(), 1);
    // The click goes to row 0, while Up goes from row 2 to row 1.
    QCOMPARE(window.grid()->currentIndex().row(), byMouse ? 0 : added - 1);
    QCOMPARE(window.form.kbmMemTable1.row(added).key, QStringLiteral("Help"));
    QVERIFY(!window.isNewRow(added));
}

void TestTranslationGrid::keyStillInTheEditorCountsOnLeaving_data()
{
    QTest::addColumn<int>("key");
    // Rows expected afterwards: two loaded and the new one make 3, and Down past the last row adds
    // a fourth.
    QTest::addColumn<int>("rows");

    QTest::newRow("Up from an open editor posts what it holds") << int(Qt::Key_Up) << 3;
    QTest::newRow("Down from an open editor on the last row posts it and appends")
        << int(Qt::Key_Down) << 4;
}

void TestTranslationGrid::keyStillInTheEditorCountsOnLeaving()
{
    QFETCH(int, key);
    QFETCH(int, rows);
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.pressDownOnTheLastRow();
    QVERIFY(window.type(window.model()->index(2, 2), QStringLiteral("Help")));
    // The false leaves the editor open, so the key exists only in the editor at this point.
    QVERIFY(window.type(window.model()->index(2, 1), QStringLiteral("Help"), false));

    // The key press goes to the editor, not to the grid. It has to commit the text, close the
    // editor and leave the row, in that order.
    QTest::keyClick(window.editor(), Qt::Key(key));

    // Were the row posted before the editor's text was taken over, the missing key would raise a
    // message here.
    QCOMPARE(window.dialogs.messages.size(), 0);
    QCOMPARE(window.form.kbmMemTable1.row(2).key, QStringLiteral("Help"));
    QCOMPARE(window.model()->rowCount(), rows);
    QVERIFY(!window.isNewRow(2));
}

void TestTranslationGrid::movingPastTheLastRowAppendsARow_data()
{
    // Both cases start in column 3, the last one: Down keeps the column, Tab wraps to column 0.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedColumn");

    QTest::newRow("Down on the last row appends a row") << 3 << int(Qt::Key_Down) << 3;
    QTest::newRow("Tab on the last cell appends a row and goes to its first cell")
        << 3 << int(Qt::Key_Tab) << 0;
}

void TestTranslationGrid::movingPastTheLastRowAppendsARow()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, expectedColumn);
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(window.gridIndex(window.lastRow(), column));

    QTest::keyClick(window.grid(), Qt::Key(key));

    QCOMPARE(window.model()->rowCount(), 3);
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(2, expectedColumn));
    QVERIFY(window.isNewRow(2));
    // Section and key cannot be absent and start out empty; the language cells start absent, as no
    // file has a text for them yet.
    for (int field = 0; field < 4; ++field)
        QCOMPARE(
            window.model()->index(2, field).data(TranslationModel::StateRole).value<CellState>(),
            field < 2 ? CellState::Empty : CellState::Absent);
    // An appended row is no change until something is typed into it, so closing the window now
    // would lose nothing.
    QVERIFY(!window.form.isWindowModified());

    // A second Down stays on the new, still empty row.
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.model()->rowCount(), 3);
}

void TestTranslationGrid::unchangedNewRowIsDropped_data()
{
    QTest::addColumn<bool>("leaveTheGrid"); // else move up

    QTest::newRow("moving up from an unchanged new row drops it") << false;
    QTest::newRow("leaving the grid from an unchanged new row drops it") << true;
}

void TestTranslationGrid::unchangedNewRowIsDropped()
{
    QFETCH(bool, leaveTheGrid);
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.pressDownOnTheLastRow();
    QCOMPARE(window.model()->rowCount(), 3);

    // Focus moving to another control counts as leaving the row, just as a move inside the grid
    // does.
    if (leaveTheGrid)
        window.form.ListBox1->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(window.grid(), Qt::Key_Up);

    // Model and table are both counted, so that a row dropped from one and left in the other is
    // noticed.
    QCOMPARE(window.model()->rowCount(), 2);
    QCOMPARE(window.form.kbmMemTable1.rowCount(), 2);
    QVERIFY(!window.form.isWindowModified());
    QCOMPARE(window.dialogs.messages.size(), 0);
}

void TestTranslationGrid::escapeCancelsTheRowsEdits()
{
    LoadedWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.type(window.cell("Open", 3), QStringLiteral("Auf")));
    // The key is emptied too, so the row could not be posted now. Escape must still work, since it
    // restores the row without checking it.
    QVERIFY(window.type(window.cell("Open", 1), QStringLiteral("")));

    QTest::keyClick(window.grid(), Qt::Key_Escape);

    QCOMPARE(window.form.kbmMemTable1.row(0).key, QStringLiteral("Open"));
    QCOMPARE(window.form.kbmMemTable1.value(0, 1), Cell(QStringLiteral("Öffnen")));
    QVERIFY(!window.form.isWindowModified());

    // On a new row Escape drops it, even after it was typed into.
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.model()->rowCount(), 3);
    QVERIFY(window.type(window.model()->index(2, 2), QStringLiteral("Help")));
    QTest::keyClick(window.grid(), Qt::Key_Escape);
    QCOMPARE(window.model()->rowCount(), 2);
    QVERIFY(!window.form.isWindowModified());
}

void TestTranslationGrid::tabMovesFromCellToCell()
{
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(window.gridIndex(0, 2));

    QTest::keyClick(window.grid(), Qt::Key_Tab);
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(0, 3));
    QTest::keyClick(window.grid(), Qt::Key_Tab);
    // From the last cell of row 0 Tab wraps to the first cell of row 1, and Backtab goes the same
    // way back.
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(1, 0));
    QTest::keyClick(window.grid(), Qt::Key_Backtab);
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(0, 3));
    // Plain Tab stays inside the grid and must not hand the focus on.
    QCOMPARE(QApplication::focusWidget(), window.grid());

    // Ctrl+Tab leaves the grid for the next control.
    QTest::keyClick(window.grid(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window.form.Button5);
}

void TestTranslationGrid::deletingARowAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("keysLeft");

    QTest::newRow("OK deletes the current row") << QMessageBox::Ok << QStringList { "Exit" };
    QTest::newRow("Cancel keeps it") << QMessageBox::Cancel << QStringList { "Open", "Exit" };
}

void TestTranslationGrid::deletingARowAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, keysLeft);
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(window.gridIndex(window.cell("Open", 2)));
    // The answer is queued before the key press, because the question comes up and is answered
    // while keyClick() runs.
    window.dialogs.messageAnswers << answer;

    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);

    QCOMPARE(window.dialogs.messageTexts(), QStringList { QStringLiteral("Delete record?") });
    // The keys are gathered in table order, so the comparison also shows that the rows left kept
    // their order.
    QStringList keys;
    for (int row = 0; row < window.form.kbmMemTable1.rowCount(); ++row)
        keys << window.form.kbmMemTable1.row(row).key;
    QCOMPARE(keys, keysLeft);
    QCOMPARE(window.form.isWindowModified(), answer == QMessageBox::Ok);
}

void TestTranslationGrid::rowsShowTallScriptsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin with accents") << QStringLiteral("Ünïcode façade, gjpqy");
    QTest::newRow("Thai with marks above and below") << QStringLiteral("ปู่ ญี่ ฏุ ฐู");
    QTest::newRow("Devanagari with conjuncts and marks")
        << QStringLiteral("प्रोग्राम क्षत्रिय ढूँढें");
    QTest::newRow("Tibetan with stacked letters") << QStringLiteral("སྒྲིག་འཛུགས་བསྒྲུབས");
    QTest::newRow("Myanmar") << QStringLiteral("ဖိုင်ဖွင့်ပါ ကျွန်ုပ်");
    QTest::newRow("Arabic with its vowel marks") << QStringLiteral("مُحَمَّدٌ إِلَى");
}

// The cell shows as much of the text's height as the text painted without bounds: no mark is
// cut off at the bottom (or top) of its row, whether the text came with Load or was typed.
void TestTranslationGrid::rowsShowTallScriptsWhole()
{
    QFETCH(QString, text);
    // The first round loads the text from the file. The second loads "x" and sets the text through
    // the model, so the row has to grow for a text that arrives later.
    for (const bool typed : { false, true }) {
        TestWindow window;
        QVERIFY(window.show());
        window.form.openFiles({ window.write("English.lng", "[Menu]\nOpen=Open\n"),
            window.write("Other.lng", typed ? "[Menu]\nOpen=x\n" : "[Menu]\nOpen=" + text + "\n") });
        QCOMPARE(window.model()->rowCount(), 1);
        if (typed)
            QVERIFY(window.model()->setData(window.model()->index(0, 3), text));
        // A cell outside the viewport would be missing from the grabbed image.
        window.grid()->scrollTo(window.gridIndex(0, 3));
        // What a person sees: the grid as painted, the cell where it is then.
        const QImage painted = window.grid()->viewport()->grab().toImage();
        // Asked for after the grab, since painting a tall script can change the row height; a
        // rectangle taken earlier could cut the wrong part from the image.
        const QRect cell = window.grid()->visualRect(window.gridIndex(0, 3));
        const QImage shown = painted.copy(cell);
        const int expected = freeInkHeight(text, window.grid()->font());
        // One pixel of difference passes either way: of 20 expected, 19 shown is enough and 18 is
        // not.
        QVERIFY2(qAbs(inkHeight(shown) - expected) <= 1,
            qPrintable(QStringLiteral("%1 pixels of %2 shown, typed: %3")
                           .arg(inkHeight(shown)).arg(expected).arg(typed)));
    }
    // Latin texts leave the rows one line of the grid's font high, also when Load brings them
    // after texts that needed taller rows.
    TestWindow window;
    QVERIFY(window.show());
    window.form.openFiles({ window.write("English.lng", "[Menu]\nOpen=Open\n"),
        window.write("Other.lng", "[Menu]\nOpen=" + text + "\n") });
    // The grab paints the tall text and so lets the rows grow. Without it the second load would
    // have no taller rows to bring back.
    window.grid()->viewport()->grab();
    window.form.openFiles({ window.write("English.lng", englishLines),
        window.write("German.lng", germanLines) });
    QCOMPARE(window.model()->rowCount(), 2);
    // Painted again, so the height below is that of the new texts.
    window.grid()->viewport()->grab();
    QCOMPARE(window.grid()->rowHeight(0), QFontMetrics(window.grid()->font()).height() + 4);
}

// A tall script that comes into view makes every row taller at once: the grid can still be
// scrolled to its last row, whole, and the frozen names stand beside the rows they name.
void TestTranslationGrid::tallerRowsReachTheScrollRangeAndFrozenNames()
{
    // Enough rows that the last lies far below the first view, where a wrong row height adds up.
    constexpr int Rows = 300;
    QString english = QStringLiteral("[Menu]\n");
    QString other = english;
    for (int row = 0; row < Rows; ++row) {
        english += QStringLiteral("Key%1=Text\n").arg(row);
        other += QStringLiteral("Key%1=Latin\n").arg(row);
    }
    // Matches a single line: "Key10=Latin" does not contain "Key0=". So just row 0 needs the extra
    // height.
    other.replace(QStringLiteral("Key0=Latin"), QStringLiteral("Key0=སྒྲིག་འཛུགས་བསྒྲུབས"));
    TestWindow window;
    QVERIFY(window.show());
    window.form.openFiles(
        { window.write("English.lng", english), window.write("Other.lng", other) });
    QCOMPARE(window.model()->rowCount(), Rows);
    TranslationGrid *grid = window.grid();
    // Without frozen names the comparisons with frozenCells() would say nothing.
    QVERIFY(grid->namesFrozen());
    grid->viewport()->grab();
    const int height = grid->rowHeight(0);
    // Shows that the tall script did raise the row, as the checks below would also pass with rows
    // of the usual height.
    QVERIFY(height > QFontMetrics(grid->font()).height() + 4);
    // The last row has not been in view yet and must have the new height all the same, or the
    // scroll range would be too short.
    QCOMPARE(grid->rowHeight(Rows - 1), height);
    QCOMPARE(grid->frozenCells()->rowHeight(Rows - 1), height);

    // The maximum is read after the rows have grown; an earlier value would stop short of the end.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect last = grid->visualRect(window.gridIndex(Rows - 1, 3));
    // QRect::bottom() is top + height - 1, so in a viewport 400 pixels high a whole last row may
    // end at 399 but not at 400.
    QVERIFY2(last.top() >= 0 && last.bottom() < grid->viewport()->height(),
        qPrintable(QStringLiteral("last row at %1 to %2 of %3 pixels")
                       .arg(last.top()).arg(last.bottom()).arg(grid->viewport()->height())));
    QCOMPARE(grid->frozenCells()->visualRect(window.gridIndex(Rows - 1, 0)).top(), last.top());
}

void TestTranslationGrid::columnsFollowTheFields()
{
    LoadedWindow window;
    QVERIFY(window.isReady());
    const QHeaderView *titles = window.grid()->horizontalHeader();
    const QFontMetrics metrics(window.grid()->font());
    // Column widths are counted in digits of the grid's font: with a digit 8 pixels wide the
    // section column is 20 * 8 + 4 = 164.
    const int digit = metrics.horizontalAdvance(u'0');

    QCOMPARE(titles->count(), 4);
    QCOMPARE(titles->sectionSize(0), 20 * digit + 4);
    QCOMPARE(titles->sectionSize(1),
        qMax(10 * digit, metrics.horizontalAdvance(QStringLiteral("key"))) + 4);
    const QString german = window.path("German.lng");
    // The title of a language column is the file's path, so a long test folder can make the column
    // wider than its 50 digits.
    QCOMPARE(titles->sectionSize(3), qMax(50 * digit, metrics.horizontalAdvance(german)) + 4);
    QVERIFY(titles->sectionsMovable());
    QCOMPARE(titles->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(window.grid()->verticalHeader()->width(), TranslationGrid::IndicatorWidth);
    QCOMPARE(window.grid()->rowHeight(0), metrics.height() + 4);
    QVERIFY(window.grid()->showGrid());

    // A column dragged elsewhere and resized is put back when Load rebuilds the columns.
    window.grid()->horizontalHeader()->moveSection(3, 0);
    window.grid()->horizontalHeader()->resizeSection(2, 40);
    // Presses Load with the same files still named in the window. The header object stays, so
    // titles remains valid.
    QTest::mouseClick(window.form.Button2, Qt::LeftButton);
    // Column 3 was dragged to the first place and must be back at its own.
    QCOMPARE(titles->visualIndex(3), 3);
    QCOMPARE(titles->sectionSize(2),
        qMax(50 * digit, metrics.horizontalAdvance(window.path("English.lng"))) + 4);
}

void TestTranslationGrid::indicatorMarksTheCurrentRow()
{
    LoadedWindow window;
    QVERIFY(window.isReady());
    window.grid()->setCurrentIndex(window.gridIndex(1, 2));
    QHeaderView *indicator = window.grid()->verticalHeader();

    const QImage image = indicator->viewport()->grab().toImage();
    // The rows share one height, so row * rowHeight is the top of a row in the image.
    const int rowHeight = window.grid()->rowHeight(0);
    const auto darkPixels = [&](int row) {
        int count = 0;
        // With rows 20 pixels high, row 1 is read from y = 20 to 38: the last line is left out, as
        // are 2 pixels at each side, so that borders do not count as a mark.
        for (int y = row * rowHeight; y < (row + 1) * rowHeight - 1; ++y) {
            for (int x = 2; x < TranslationGrid::IndicatorWidth - 2; ++x)
                count += isDark(image.pixel(x, y));
        }
        return count;
    };
    // The row that is not current must have no mark at all; the current one needs more than a few
    // stray pixels.
    QCOMPARE(darkPixels(0), 0);
    QVERIFY(darkPixels(1) > 5);
}

QTEST_MAIN(TestTranslationGrid)
#include "tst_translationgrid.moc"
