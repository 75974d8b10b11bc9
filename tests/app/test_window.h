#pragma once

#include "language_files.h"
#include "scripted_dialogs.h"

#include <main_window.h>
#include <status_line.h>
#include <translation_grid.h>
#include <translation_model.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// The real window with scripted dialogs and a folder of its own for language files.
struct TestWindow
{
    ScriptedDialogs dialogs;
    TVerbatrixForm form { dialogs };
    QTemporaryDir folder;

    TestWindow() { form.setCodePage(QStringLiteral("windows-1252")); }

    // Shown, active, and laid out at the design size.
    bool show()
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    QString path(const QString &name) const
    {
        return QDir::toNativeSeparators(folder.filePath(name));
    }

    QString write(const QString &name, const QString &lines)
    {
        return writeLanguageFile(path(name), lines);
    }

    // Writes the files' lines as 0.lng, 1.lng, ... and loads them.
    void openWritten(const QStringList &files)
    {
        QStringList paths;
        for (int i = 0; i < files.size(); ++i)
            paths << write(QStringLiteral("%1.lng").arg(i), files[i]);
        form.openFiles(paths);
    }

    TranslationGrid *grid() const { return form.TntDBGrid1; }
    TranslationModel *model() const { return form.DataSource1; }

    // The row of the table with this key, or -1.
    int rowOf(const QString &key) const
    {
        for (int row = 0; row < form.kbmMemTable1.rowCount(); ++row) {
            if (form.kbmMemTable1.row(row).key == key)
                return row;
        }
        return -1;
    }

    QModelIndex cell(const QString &key, int column) const
    {
        return model()->index(rowOf(key), column);
    }

    // The grid shows the model through proxies: this is the grid's index of a model cell.
    QModelIndex gridIndex(int row, int column) const
    {
        return form.gridIndex(model()->index(row, column));
    }
    QModelIndex gridIndex(const QModelIndex &modelIndex) const
    {
        return modelIndex.model() == model() ? form.gridIndex(modelIndex) : modelIndex;
    }

    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    // Types into the cell the way a person does: a first key opens the editor with that key
    // (F2 opens it on the old text, all selected), Return closes it unless the editor is to
    // stay open. An empty text clears the cell.
    bool type(const QModelIndex &index, const QString &text, bool close = true)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(index));
        const bool startsTyping = !text.isEmpty() && text.at(0).unicode() < 0x80;
        if (startsTyping)
            QTest::keyClick(grid(), text.at(0).toLatin1());
        else
            QTest::keyClick(grid(), Qt::Key_F2);
        QLineEdit *lineEdit = editor();
        if (!lineEdit)
            return false;
        if (!startsTyping)
            QTest::keyClick(lineEdit, Qt::Key_Delete);
        const QString rest = startsTyping ? text.mid(1) : text;
        if (rest == QString::fromLatin1(rest.toLatin1()))
            QTest::keyClicks(lineEdit, rest);
        else
            lineEdit->insert(rest);
        if (!close)
            return true;
        QTest::keyClick(lineEdit, Qt::Key_Return);
        // The editor is closed by a queued call.
        return QTest::qWaitFor([this] { return !grid()->isEditing(); });
    }
};
