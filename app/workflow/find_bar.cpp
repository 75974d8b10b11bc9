#include "find_bar.h"

#include "translation_filter_proxy.h"

#include <QCheckBox>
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
    layout->addWidget(m_closeButton);
    setFocusProxy(m_findEdit);

    connect(m_findEdit, &QLineEdit::textChanged, proxy, &TranslationFilterProxy::setFindText);
    connect(m_matchCase, &QCheckBox::toggled, proxy, [proxy](bool on) {
        proxy->setCaseSensitivity(on ? Qt::CaseSensitive : Qt::CaseInsensitive);
    });
    connect(m_needsWork, &QCheckBox::toggled, proxy, &TranslationFilterProxy::setNeedsWorkOnly);
    connect(m_closeButton, &QToolButton::clicked, this, &FindBar::closeBar);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeBar);
    hide();
}

void FindBar::openBar()
{
    show();
    m_findEdit->setFocus(Qt::ShortcutFocusReason);
    m_findEdit->selectAll();
}

void FindBar::closeBar()
{
    m_findEdit->clear();
    m_needsWork->setChecked(false);
    m_proxy->clearFilter();
    hide();
    emit closed();
}
