/*
 * A status bar with two labels that change independently: list state and column progress overwrite
 * each other in the first, while the note stays until the next save or clearNote().
 */
#include "status_line.h"

#include <QLabel>
#include <QTime>

namespace {

// "1 file", "3 files".
QString counted(int count, const QString &one, const QString &many)
{
    // Zero takes the plural: 0 gives "0 files".
    return (count == 1 ? one : many).arg(count);
}

} // namespace

StatusLine::StatusLine(QWidget *parent)
    : QStatusBar(parent)
    , m_progress(new QLabel(this))
    , m_note(new QLabel(this))
{
    setSizeGripEnabled(false);
    m_progress->setObjectName(QStringLiteral("ProgressLabel"));
    m_note->setObjectName(QStringLiteral("NoteLabel"));
    // The stretch of 1 gives this label the spare width; the note, added as permanent, sits at the
    // right.
    addWidget(m_progress, 1);
    addPermanentWidget(m_note);
}

void StatusLine::showListState(int files)
{
    m_progress->setText(counted(files, tr("%1 file"), tr("%1 files"))
        + tr(" in the list, not loaded: Load (Ctrl+L) reads them"));
}

void StatusLine::showColumn(const QString &progress, int rows, int files)
{
    m_progress->setText(progress.isEmpty()
            ? counted(rows, tr("%1 row"), tr("%1 rows")) + QStringLiteral(", ")
                + counted(files, tr("%1 file"), tr("%1 files"))
            : progress);
}

void StatusLine::showSaved(int written, int files, const QTime &time)
{
    // The plural follows the total, not the number written: 1 and 9 give "1 of 9 files".
    m_note->setText(tr("Saved %1 of %2, %3")
                        .arg(QString::number(written), counted(files, tr("%1 file"), tr("%1 files")),
                            time.toString(QStringLiteral("HH:mm"))));
}

void StatusLine::clearNote()
{
    m_note->clear();
}
