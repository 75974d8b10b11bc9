/*
 * Holds one flag, kept equal in both directions with the toggles it makes, and turns that flag,
 * the wish of a single Save or the answer to the question into a SaveLayout.
 */
#include "save_layout_choice.h"

#include <QCheckBox>

SaveLayoutChoice::SaveLayoutChoice(QObject *parent)
    : QObject(parent)
{
}

QCheckBox *SaveLayoutChoice::createToggle(QWidget *parent)
{
    auto *toggle = new QCheckBox(tr("Keep layout"), parent);
    toggle->setObjectName(QStringLiteral("KeepLayoutToggle"));
    toggle->setToolTip(tr("Save writes only what changed, keeping each file's comments, order "
                          "and line breaks (Ctrl+Shift+S saves so once)"));
    toggle->setChecked(m_keepsLayout);
    connect(toggle, &QCheckBox::toggled, this, &SaveLayoutChoice::setKeepsLayout);
    connect(this, &SaveLayoutChoice::keepsLayoutChanged, toggle, &QCheckBox::setChecked);
    return toggle;
}

void SaveLayoutChoice::setKeepsLayout(bool keeps)
{
    // A second toggle switched by the signal reports back with the value already stored and ends
    // here.
    if (keeps == m_keepsLayout)
        return;
    m_keepsLayout = keeps;
    emit keepsLayoutChanged(keeps);
}

SaveLayout SaveLayoutChoice::layoutFor(bool keepingLayout) const
{
    // The argument can only add to the toggle: true keeps layout with the toggle off, false still
    // follows the toggle.
    return keepingLayout || m_keepsLayout ? SaveLayout::KeepLayout : SaveLayout::Sorted;
}

QString SaveLayoutChoice::questionText(const QString &saveQuestion)
{
    return saveQuestion
            + tr("\n\nKeep layout writes only what changed and keeps everything else of each "
                 "file as it is.");
}

std::optional<SaveLayout> SaveLayoutChoice::layoutOf(QMessageBox::StandardButton answer)
{
    switch (answer) {
    case KeepLayoutButton:
        return SaveLayout::KeepLayout;
    case RewriteSortedButton:
        return SaveLayout::Sorted;
    default:
        return std::nullopt;
    }
}
