#pragma once

#include <QStatusBar>

class QLabel;
class QTime;

// The line below the grid: on the left what the cursor's column stands at (a language's
// progress, or the table's size in the section and key columns, or the file list's state before
// a Load); on the right a note on the last command (what Save wrote).
class StatusLine : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    QLabel *progressLabel() const { return m_progress; }
    QLabel *noteLabel() const { return m_note; }

    // "3 files in the list, not loaded: Load (Ctrl+L) reads them".
    void showListState(int files);
    // The progress text of a language column, or "323 rows, 9 files" where it is empty.
    void showColumn(const QString &progress, int rows, int files);
    // "Saved 3 of 9 files, 14:02".
    void showSaved(int written, int files, const QTime &time);
    void clearNote();

private:
    QLabel *m_progress;
    QLabel *m_note;
};
