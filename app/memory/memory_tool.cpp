/*
 * Offers translations for the current cell from two memories, one built from the open table and
 * one from added files. The table's memory is built on a worker thread from a copy of the table,
 * while texts posted meanwhile wait in m_postedDuringBuild until takeBuild() adds them.
 * showSuggestions() sets the cell, updateShown() works out its list, and insertSuggestion() writes
 * the numbered entry through the edit history. The lists never wait for a build, but commands that
 * need the result do, through tableMemory(). Apart from the build itself, the work stays on this
 * object's thread.
 */
#include "memory_tool.h"

#include <edit_history.h>
#include <model_cells.h>
#include <reference_setting.h>
#include <translation_table.h>

#include <QAbstractItemModel>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMetaObject>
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
    // The sort must be stable, so that at equal scores the table's suggestions stay ahead of the
    // files'. Table scores 100, 80 and file scores 100, 90 give table 100, file 100, file 90,
    // table 80. Of a repeated target the best-scored one is therefore kept.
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
    // Relies on the origin starting with the file's path: "/a/de.ini [Main] Title" with the file
    // "/a/de.ini" becomes "de.ini [Main] Title".
    const QString origin = QFileInfo(suggestion.file).fileName() + suggestion.origin.mid(suggestion.file.size());
    // Target and origin go in with one arg() call, so a "%4" within the target text is left as it
    // is.
    QString text = QStringLiteral("Ctrl+%1  %2  %3  (%4")
                       .arg(number)
                       .arg(suggestion.score)
                       .arg(suggestion.target, origin);
    if (suggestion.score < 100)
        text += QStringLiteral(", for \"%1\"").arg(suggestion.source);
    return text + u')';
}

} // namespace

// What a worker builds the table's memory from, and what it builds.
struct MemoryTool::Build
{
    TranslationTable table; // a copy: the window's table changes meanwhile
    int reference = 0; // language
    std::unique_ptr<TranslationMemory> memory;
};

MemoryTool::MemoryTool(const TranslationTable *table, QAbstractItemModel *model,
    const ReferenceSetting *reference, EditHistory *history, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_model(model)
    , m_reference(reference)
    , m_history(history)
{
    // With one thread, a new build starts only after a dropped one has finished.
    m_pool.setMaxThreadCount(1);
    connect(model, &QAbstractItemModel::modelReset, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::columnsInserted, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &MemoryTool::forgetTable);
    connect(model, &QAbstractItemModel::dataChanged, this, &MemoryTool::addPostedTexts);
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, &MemoryTool::forgetTable);
}

MemoryTool::~MemoryTool()
{
    // Before the members go: the worker's result is delivered to this object.
    m_pool.waitForDone();
}

QListWidget *MemoryTool::createSuggestionList()
{
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("SuggestionList"));
    // Without focus, a click on the list leaves the keyboard with the cell being worked on.
    list->setFocusPolicy(Qt::NoFocus);
    list->setToolTip(tr("Ctrl+1 to Ctrl+5 type a suggestion into the cell"));
    m_lists.append(list);
    // The filter sees the list being shown, which is when suggestions put off while it was hidden
    // are worked out.
    list->installEventFilter(this);
    // The list is deleted by its owner, not here; without this, m_lists would keep a dangling
    // pointer.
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
    // The "::" reaches the free function, which this method's name hides. If it throws, the file's
    // name is not recorded.
    const QStringList warnings = ::addMemoryFile(m_fileMemory, file, withReference);
    m_fileNames.append(file);
    showSuggestions(m_shownIndex);
    return warnings;
}

void MemoryTool::forgetTable()
{
    m_tableMemory.reset();
    // A build still running reads the table as it was: its result is dropped.
    m_build.reset();
    m_postedDuringBuild.clear();
    showSuggestions(m_shownIndex);
}

void MemoryTool::startBuild()
{
    // Shared between this object and the worker, so that forgetTable() can let go of a build while
    // the worker still uses it.
    auto build = std::make_shared<Build>();
    const int reference = m_reference->referenceColumnIn(m_model);
    // Without a reference column or an open table the copy stays closed, and the worker delivers
    // an empty memory. That still counts as built, so readyTableMemory() does not start again and
    // again.
    if (reference >= 0 && m_table->isOpen()) {
        build->table = *m_table;
        build->reference = TranslationTable::languageOfField(reference);
    }
    m_build = build;
    m_pool.start([this, build] {
        auto memory = std::make_unique<TranslationMemory>();
        if (build->table.isOpen()) {
            addTable(*memory, build->table, build->reference);
            memory->buildIndex();
        }
        // The copy has been read, so it is freed here rather than when the result is taken.
        build->table = TranslationTable();
        build->memory = std::move(memory);
        // Dropped with this object, whose destructor waits for the worker first.
        QMetaObject::invokeMethod(
            this, [this, build] { takeBuild(build); }, Qt::QueuedConnection);
    });
}

void MemoryTool::takeBuild(const std::shared_ptr<Build> &build)
{
    if (build != m_build)
        return; // forgotten, or already taken by tableMemory()
    m_tableMemory = std::move(build->memory);
    m_build.reset();
    // The worker's copy dates from startBuild(), so it lacks these texts.
    for (const Segment &segment : std::as_const(m_postedDuringBuild))
        m_tableMemory->add(
            segment.source, segment.target, segment.language, segment.file, segment.where);
    m_postedDuringBuild.clear();
    if (!m_shownIsCurrent)
        updateShown(false);
}

const TranslationMemory *MemoryTool::readyTableMemory()
{
    // m_build stands for a build under way, so repeated calls start only one. The result is null
    // until takeBuild() has run.
    if (!m_tableMemory && !m_build)
        startBuild();
    return m_tableMemory.get();
}

const TranslationMemory &MemoryTool::tableMemory()
{
    if (!readyTableMemory()) {
        // Once the worker is done, its queued call has yet to be delivered, so the result is taken
        // directly; the later call finds m_build changed and returns. takeBuild() receives m_build
        // itself by reference, so it must not use its argument after resetting m_build.
        m_pool.waitForDone();
        takeBuild(m_build);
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
    if (!m_tableMemory && !m_build)
        return; // read with the table when the memory is built
    const int reference = m_reference->referenceColumnIn(m_model);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const Cell source = modelCell(m_model, row, reference);
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            // A text in the reference column is a source, not a translation, and columns that hold
            // no language give no segments.
            if (column == reference || !isLanguageColumn(m_model, column))
                continue;
            const Cell text = modelCell(m_model, row, column);
            if (!source || !text)
                continue;
            Segment segment { *source, *text, languageOfColumn(column),
                m_model->headerData(column, Qt::Horizontal).toString(),
                QStringLiteral("[%1] %2")
                    .arg(modelCell(m_model, row, SectionColumn).value_or(QString()),
                        modelCell(m_model, row, KeyColumn).value_or(QString())) };
            // During a build the memory does not exist yet, and the worker's must not be touched
            // from this thread, so the segment is queued.
            if (m_tableMemory)
                m_tableMemory->add(
                    segment.source, segment.target, segment.language, segment.file, segment.where);
            else
                m_postedDuringBuild.append(std::move(segment));
        }
    }
}

QList<Suggestion> MemoryTool::suggestions(const QModelIndex &index) const
{
    // Uses the table's memory only if it is already there, and neither starts a build nor waits
    // for one.
    return suggestions(index, m_tableMemory.get());
}

// A cell of a language other than the reference, in a row with a reference text.
bool MemoryTool::hasTableSuggestions(const QModelIndex &cell) const
{
    if (!cell.isValid() || cell.model() != m_model)
        return false;
    const int reference = m_reference->referenceColumnIn(m_model);
    if (cell.column() == reference || !isLanguageColumn(m_model, cell.column()))
        return false;
    const Cell source = modelCell(m_model, cell.row(), reference);
    return source && !source->isEmpty();
}

QList<Suggestion> MemoryTool::suggestions(
    const QModelIndex &index, const TranslationMemory *tableMemory) const
{
    const QModelIndex cell = bottomSourceIndex(index);
    if (!hasTableSuggestions(cell))
        return {};
    const QString source
        = modelCell(m_model, cell.row(), m_reference->referenceColumnIn(m_model)).value_or(QString());
    const QString language = languageOfColumn(cell.column());
    // One more of each, in case one of them is the cell's own text.
    const int wanted = SuggestionCount + 1;
    return merged(tableMemory ? tableMemory->suggestions(source, language, MinScore, wanted)
                              : QList<Suggestion>(),
        m_fileMemory.suggestions(source, language, MinScore, wanted), SuggestionCount,
        modelCell(m_model, cell.row(), cell.column()));
}

bool MemoryTool::isListShown() const
{
    return std::any_of(m_lists.cbegin(), m_lists.cend(),
        [](const QListWidget *list) { return list->isVisible(); });
}

void MemoryTool::updateShown(bool always)
{
    // Nothing is built or looked up for a list nobody sees, unless a command needs the
    // suggestions.
    if (!always && !isListShown())
        return;
    const bool wanted = hasTableSuggestions(bottomSourceIndex(m_shownIndex));
    // A cell that can have no suggestions needs no table memory. Otherwise `always` waits for the
    // build, while the lists make do with null until it is ready.
    const TranslationMemory *table = !wanted ? nullptr
        : always                            ? &tableMemory()
                                            : readyTableMemory();
    // Until the table's memory is built the list stays empty, rather than showing the memory
    // files' suggestions first and then others.
    m_shown = wanted && !table ? QList<Suggestion>() : suggestions(m_shownIndex, table);
    // Stays false while a build is awaited, which tells takeBuild() to fill the list when the
    // memory arrives.
    m_shownIsCurrent = !wanted || table;
    refreshList();
}

void MemoryTool::showSuggestions(const QModelIndex &index)
{
    m_shownIndex = index;
    // The former cell's suggestions go at once, so they can neither be shown nor inserted for the
    // new cell.
    m_shown.clear();
    m_shownIsCurrent = false;
    if (isListShown())
        updateShown(false);
    else
        refreshList();
}

bool MemoryTool::eventFilter(QObject *watched, QEvent *event)
{
    // The cast pointer is only compared with those in m_lists. The update is queued, so it runs
    // after the show event has been handled.
    if (event->type() == QEvent::Show && !m_shownIsCurrent
        && m_lists.contains(static_cast<QListWidget *>(watched)))
        QMetaObject::invokeMethod(this, [this] { updateShown(false); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void MemoryTool::refreshList()
{
    for (QListWidget *list : std::as_const(m_lists)) {
        list->clear();
        for (qsizetype i = 0; i < m_shown.size(); ++i) {
            // Numbers start at 1, in step with insertSuggestion(), which takes m_shown[number -
            // 1].
            auto *item = new QListWidgetItem(suggestionText(int(i) + 1, m_shown[i]), list);
            item->setToolTip(m_shown[i].origin);
        }
    }
}

bool MemoryTool::insertSuggestion(int number)
{
    // The list may be hidden or its build unfinished; this waits for the memory, and so must come
    // before the number is checked against m_shown.
    if (!m_shownIsCurrent)
        updateShown(true);
    // With three suggestions, Ctrl+4 does nothing and gives false.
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
    // Texts the loop writes can reach this same memory through addPostedTexts(), so later rows may
    // match them. The reference would dangle if forgetTable() ran before the loop ends.
    const TranslationMemory &memory = tableMemory();
    // The macro groups the filled cells in the history; nothing may return between here and
    // endMacro().
    m_history->beginMacro(tr("Fill exact matches"));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const Cell source = modelCell(m_model, row, reference);
        const Cell text = modelCell(m_model, row, column);
        // Only empty cells with a source text count as open. Of ten rows, four translated and one
        // without a source leave open at 5; if three get a match, filled is 3.
        if (!source || source->isEmpty() || (text && !text->isEmpty()))
            continue;
        ++result.open;
        QList<Suggestion> matches = memory.exactMatches(*source, language);
        // The memory files are asked only when the table has no exact match.
        if (matches.isEmpty())
            matches = m_fileMemory.exactMatches(*source, language);
        if (!matches.isEmpty() && m_history->setCell(m_model->index(row, column), matches.front().target))
            ++result.filled;
    }
    m_history->endMacro();
    // The shown cell may have just been filled, and its own text is no suggestion.
    showSuggestions(m_shownIndex);
    return result;
}
