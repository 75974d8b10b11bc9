/*
 * Passes the user's find text, case choice and "Needs work only" choice to the filter proxy, and
 * takes Escape for itself while it is shown. The controls act on the proxy through signals, and
 * closeBar() resets them along with the filter. An event filter on the whole application, in place
 * between showEvent() and hideEvent(), keeps editors from claiming Escape first.
 */
#include "find_bar.h"

#include "translation_filter_proxy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

FindBar::FindBar(TranslationFilterProxy *proxy, QWidget *parent)
    : QWidget(parent)
    , m_proxy(proxy)
    , m_findEdit(new QLineEdit(this))
    , m_matchCase(new QCheckBox(tr("Match case"), this))
    , m_needsWork(new QCheckBox(tr("Needs work only"), this))
    , m_scope(new QComboBox(this))
    , m_closeButton(new QToolButton(this))
{
    m_findEdit->setPlaceholderText(tr("Find in sections, keys and texts"));
    m_findEdit->setClearButtonEnabled(true);
    m_closeButton->setText(tr("Close"));
    m_closeButton->setToolTip(tr("Close the find bar and show every row (Esc)"));
    m_closeButton->setAutoRaise(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_findEdit, 1);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_needsWork);
    layout->addWidget(m_scope);
    layout->addWidget(m_closeButton);
    setFocusProxy(m_findEdit);

    connect(m_findEdit, &QLineEdit::textChanged, proxy, &TranslationFilterProxy::setFindText);
    connect(m_matchCase, &QCheckBox::toggled, proxy, [proxy](bool on) {
        proxy->setCaseSensitivity(on ? Qt::CaseSensitive : Qt::CaseInsensitive);
    });
    // The order must match the Scope enum, since applyNeedsWork() compares the index with it.
    m_scope->addItems({ tr("in this column"), tr("in any column") });
    m_scope->setToolTip(tr("Which cells of a row \"Needs work only\" looks at"));
    connect(m_needsWork, &QCheckBox::toggled, this, &FindBar::applyNeedsWork);
    // activated() reports a choice by the user, even of the entry already set, so choosing the
    // scope again picks up a new current column.
    connect(m_scope, &QComboBox::activated, this, &FindBar::applyNeedsWork);
    connect(m_closeButton, &QToolButton::clicked, this, &FindBar::closeBar);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Wherever the focus is in the window: the bar is what Escape closes first.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeBar);
    hide();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Editors claim Escape for themselves (a cell editor cancels its edit with it); while the
    // bar is open, the bar's shortcut comes first everywhere in its window.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Swallowed before the editor can accept it, which leaves the key to the shortcut. Other
        // windows, such as dialogs, keep their Escape.
        if (widget && widget->window() == window() && isVisible())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void FindBar::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void FindBar::applyNeedsWork()
{
    const bool thisColumn = m_scope->currentIndex() == ThisColumn && m_currentColumn;
    // With column 3 current, "in this column" passes 3; -1 stands for any column. It is set before
    // the switch, which then finds the right column.
    m_proxy->setNeedsWorkColumn(thisColumn ? m_currentColumn() : -1);
    m_proxy->setNeedsWorkOnly(m_needsWork->isChecked());
}

void FindBar::openBar()
{
    show();
    m_findEdit->setFocus(Qt::ShortcutFocusReason);
    m_findEdit->selectAll();
}

void FindBar::closeBar()
{
    // Clearing the text and the box already reaches the proxy through their signals; the match
    // case box is left as it is.
    m_findEdit->clear();
    m_needsWork->setChecked(false);
    m_proxy->clearFilter();
    hide();
    emit closed();
}
