#include "memory_tool.h"

#include <edit_history.h>
#include <model_cells.h>
#include <reference_setting.h>
#include <translation_table.h>

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>

#include <algorithm>

namespace {

// The table's suggestions first, then the files', best score first, each target text once.
// The best `limit` suggestions of both lists, each target once; the cell's own text is no
// suggestion (the table's memory holds it, and typing it in would change nothing).
QList<Suggestion> merged(QList<Suggestion> suggestions, const QList<Suggestion> &more, int limit,
    const Cell &current)
{
    suggestions += more;
    std::stable_sort(suggestions.begin(), suggestions.end(),
        [](const Suggestion &a, const Suggestion &b) { return a.score > b.score; });
    QList<Suggestion> kept;
    QSet<QString> targets;
    if (current)
        targets.insert(*current);
    for (const Suggestion &suggestion : std::as_const(suggestions)) {
        if (kept.size() < limit && !targets.contains(suggestion.target)) {
            targets.insert(suggestion.target);
            kept.append(suggestion);
        }
    }
    return kept;
}

// The origin with its file's name alone (the whole path is in the tooltip); a similar match
// names its source text.
QString suggestionText(int number, const Suggestion &suggestion)
{
    const QString origin = QFileInfo(suggestion.file).fileName() + suggestion.origin.mid(suggestion.file.size());
    QString text = QStringLiteral("Ctrl+%1  %2  %3  (%4")
                       .arg(number)
                       .arg(suggestion.score)
                       .arg(suggestion.target, origin);
    if (suggestion.score < 100)
        text += QStringLiteral(", for \"%1\"").arg(suggestion.source);
    return text + u')';
}

} // namespace

MemoryTool::MemoryTool(const TranslationTable *table, QAbstractItemModel *model,
    const ReferenceSetting *reference, EditHistory *history, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_model(model)
    , m_reference(reference)
    , m_history(history)
{
    connect(model, &QAbstractItemModel::modelReset, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::columnsInserted, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::dataChanged, this, &MemoryTool::addPostedTexts);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &MemoryTool::forgetTable);
}

QListWidget *MemoryTool::createSuggestionList()
{
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("SuggestionList"));
    list->setFocusPolicy(Qt::NoFocus);
    list->setToolTip(tr("Ctrl+1 to Ctrl+5 type a suggestion into the cell"));
    m_lists.append(list);
    connect(list, &QObject::destroyed, this, [this, list] { m_lists.removeAll(list); });
    connect(list, &QListWidget::itemActivated, this,
        [this, list](QListWidgetItem *item) { insertSuggestion(list->row(item) + 1); });
    refreshList();
    return list;
}

QStringList MemoryTool::addMemoryFile(const QString &file, const MemoryFileOptions &options)
{
    MemoryFileOptions withReference = options;
    if (withReference.sourceLanguage.isEmpty())
        withReference.sourceLanguage
            = languageOfColumn(m_reference->referenceColumnIn(m_model));
    const QStringList warnings = ::addMemoryFile(m_fileMemory, file, withReference);
    m_fileNames.append(file);
    showSuggestions(m_shownIndex);
    return warnings;
}

void MemoryTool::forgetTable()
{
    m_tableMemory.reset();
    showSuggestions(m_shownIndex);
}

const TranslationMemory &MemoryTool::tableMemory() const
{
    if (!m_tableMemory) {
        m_tableMemory = std::make_unique<TranslationMemory>();
        const int reference = m_reference->referenceColumnIn(m_model);
        if (reference >= 0 && m_table->isOpen())
            addTable(*m_tableMemory, *m_table, TranslationTable::languageOfField(reference));
    }
    return *m_tableMemory;
}

QString MemoryTool::languageOfColumn(int column) const
{
    return languageOfFile(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
}

// Texts posted into the table since it was read become segments at once; the reference's
// changes wait for the next reading.
void MemoryTool::addPostedTexts(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_tableMemory)
        return;
    const int reference = m_reference->referenceColumnIn(m_model);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const Cell source = modelCell(m_model, row, reference);
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            if (column == reference || !isLanguageColumn(m_model, column))
                continue;
            const Cell text = modelCell(m_model, row, column);
            if (source && text)
                m_tableMemory->add(*source, *text, languageOfColumn(column),
                    m_model->headerData(column, Qt::Horizontal).toString(),
                    QStringLiteral("[%1] %2")
                        .arg(modelCell(m_model, row, SectionColumn).value_or(QString()),
                            modelCell(m_model, row, KeyColumn).value_or(QString())));
        }
    }
}

QList<Suggestion> MemoryTool::suggestions(const QModelIndex &index) const
{
    const QModelIndex cell = bottomSourceIndex(index);
    if (!cell.isValid() || cell.model() != m_model)
        return {};
    const int reference = m_reference->referenceColumnIn(m_model);
    if (cell.column() == reference || !isLanguageColumn(m_model, cell.column()))
        return {};
    const Cell source = modelCell(m_model, cell.row(), reference);
    if (!source || source->isEmpty())
        return {};
    const QString language = languageOfColumn(cell.column());
    // One more of each, in case one of them is the cell's own text.
    const int wanted = SuggestionCount + 1;
    return merged(tableMemory().suggestions(*source, language, MinScore, wanted),
        m_fileMemory.suggestions(*source, language, MinScore, wanted), SuggestionCount,
        modelCell(m_model, cell.row(), cell.column()));
}

void MemoryTool::showSuggestions(const QModelIndex &index)
{
    m_shownIndex = index;
    m_shown = suggestions(index);
    refreshList();
}

void MemoryTool::refreshList()
{
    for (QListWidget *list : std::as_const(m_lists)) {
        list->clear();
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            auto *item = new QListWidgetItem(suggestionText(int(i) + 1, m_shown[i]), list);
            item->setToolTip(m_shown[i].origin);
        }
    }
}

bool MemoryTool::insertSuggestion(int number)
{
    if (number < 1 || number > m_shown.size() || !m_shownIndex.isValid())
        return false;
    return m_history->setCell(m_shownIndex, m_shown[number - 1].target);
}

MemoryTool::Filled MemoryTool::fillExactMatches(int column)
{
    Filled result;
    const int reference = m_reference->referenceColumnIn(m_model);
    if (column == reference || !isLanguageColumn(m_model, column))
        return result;
    const QString language = languageOfColumn(column);
    const TranslationMemory &memory = tableMemory();
    m_history->beginMacro(tr("Fill exact matches"));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const Cell source = modelCell(m_model, row, reference);
        const Cell text = modelCell(m_model, row, column);
        if (!source || source->isEmpty() || (text && !text->isEmpty()))
            continue;
        ++result.open;
        QList<Suggestion> matches = memory.exactMatches(*source, language);
        if (matches.isEmpty())
            matches = m_fileMemory.exactMatches(*source, language);
        if (!matches.isEmpty() && m_history->setCell(m_model->index(row, column), matches.front().target))
            ++result.filled;
    }
    m_history->endMacro();
    showSuggestions(m_shownIndex);
    return result;
}
