/*
 * Opens an English and a German sample file in the application's form and gives tests short ways
 * to work it by keys and to read back what it stores and paints. The constructor writes and opens
 * the files, so a test should check isReady() before anything else. goTo() sets the cell and focus
 * that press() then relies on, while the image helpers read single pixels of the painted grid.
 */
#pragma once

#include "test_window.h"

#include <check_marks.h>
#include <find_bar.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>

// German.lng: Open is translated, Exit unchanged, Files lacks the placeholder, Title is
// translated, Cancel is missing.
inline const QString english = QStringLiteral(
    "[Menu]\nOpen=Open\nExit=Exit\nFiles=%1 files\n[Dialog]\nTitle=Settings\nCancel=Cancel\n");
inline const QString german = QStringLiteral(
    "[Menu]\nOpen=Öffnen\nExit=Exit\nFiles=Dateien\n[Dialog]\nTitle=Einstellungen\n");

inline const QColor moneyGreen(0xC0, 0xDC, 0xC0);

enum Column { Section, Key, En, De };

// The real window over the two files, wide enough to show every column.
struct WorkflowWindow : TestWindow
{
    WorkflowWindow()
    {
        form.resize(1400, 500);
        // If the window does not show, no file is opened, the model lacks its rows and isReady()
        // reports it.
        if (show())
            form.openFiles({ write("English.lng", english), write("German.lng", german) });
    }
    // Five rows, not four: Cancel is in the English file only and still gets a row.
    bool isReady() const { return model()->rowCount() == 5 && dialogs.messages.isEmpty(); }

    // Reads the form's table and not the grid, so a test can tell what was stored from what is
    // displayed.
    Cell stored(const QString &key, int column) const
    {
        return form.kbmMemTable1.cell(rowOf(key), column);
    }
    QStringList keysInView() const
    {
        QStringList keys;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            keys << grid()->model()->index(row, Key).data().toString();
        return keys;
    }
    QString currentKey() const
    {
        return grid()->model()->index(grid()->currentIndex().row(), Key).data().toString();
    }
    void goTo(const QString &key, int column)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(cell(key, column)));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    QString status() const { return form.progressLabel()->text(); }
    // Ctrl+F from the grid, then the text typed into the find bar.
    void findByKeys(const QString &text)
    {
        goTo("Open", De);
        press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(form.findBar()->findEdit(), text);
    }

    // visualRect() counts from the viewport's corner, so it is the viewport that is grabbed and
    // not the whole grid with its headers. A position in the rectangle is the same position in the
    // image at a device pixel ratio of 1.
    QImage gridImage() const { return grid()->viewport()->grab().toImage(); }
    QRect rectOf(const QString &key, int column) const
    {
        return grid()->visualRect(gridIndex(cell(key, column)));
    }
    QColor backgroundOf(const QString &key, int column) const
    {
        const QRect rect = rectOf(key, column);
        // One pixel stands for the background, so the column has to be wider than 60 pixels and
        // the cell's text must not cover that point.
        return gridImage().pixelColor(rect.left() + 60, rect.center().y());
    }
    bool isMarked(const QString &key, int column) const
    {
        const QRect rect = rectOf(key, column);
        // QRect::right() is the last column inside the rectangle: for a cell at 100 that is 80
        // wide it is 179, and the pixel read is at 178, in the top right corner.
        return gridImage().pixelColor(rect.right() - 1, rect.top() + 1) == CheckMarks::markColor();
    }
};
