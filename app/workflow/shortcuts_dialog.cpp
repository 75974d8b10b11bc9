/*
 * Fills a read-only table from the entries passed in, one row each in their order, and places it
 * between the version line and a Close button.
 */
#include "shortcuts_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

ShortcutsDialog::ShortcutsDialog(const QList<ShortcutEntry> &entries, QWidget *parent)
    : QDialog(parent)
    , m_versionLabel(new QLabel(this))
    , m_table(new QTableWidget(int(entries.size()), 2, this))
{
    setWindowTitle(tr("Shortcuts"));
    // Trimming drops the space left at the end when the application version is empty.
    m_versionLabel->setText(
        tr("Verbatrix %1").arg(QCoreApplication::applicationVersion()).trimmed());
    m_table->setHorizontalHeaderLabels({ tr("Keys"), tr("Does") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(keysText(entries.at(row).keys)));
        m_table->setItem(row, 1, new QTableWidgetItem(entries.at(row).description));
    }
    // Runs after the rows are filled, because the width is taken from the texts present at the
    // call.
    m_table->resizeColumnToContents(0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the box emits rejected() for it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(520, 420);
}
