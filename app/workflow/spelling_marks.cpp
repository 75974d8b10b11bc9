/*
 * Keeps the misspelt words of a model's language columns, found by passes on a thread pool.
 * checkAll() copies a column's texts on the window's thread and starts a pass, whose result
 * returns as a queued call to storeColumn(), so workers do not write the result tables.
 * forgetAll() raises m_generation, and a pass carrying an older number is dropped on arrival.
 * Structural changes of the model clear the results beforehand and start new passes afterwards, at
 * once or after a paint; edits outside the reference column go through checkRows().
 */
#include "spelling_marks.h"

#include "model_cells.h"
#include "reference_setting.h"
#include "window_dictionaries.h"

#include <spell_checker.h>

#include <QAbstractItemModel>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace {

// What a worker needs of one column: its texts and the reference's, copied on the window's
// thread (the copies share the text data), and the checker.
struct ColumnPass
{
    int column = 0;
    QList<QString> texts;
    QList<QString> references; // empty ones for the reference column itself
    std::shared_ptr<const SpellDictionary> dictionary;
    UserWords userWords;
};

// Runs on a worker thread with a checker of its own and reads just the pass, not the model. Rows
// without misspellings get no entry.
QHash<int, QList<QString>> misspeltWords(const ColumnPass &pass)
{
    SpellChecker checker(pass.dictionary, pass.userWords);
    QHash<int, QList<QString>> found;
    for (int row = 0; row < pass.texts.size(); ++row) {
        QList<QString> words;
        for (const Word &word : checker.misspellings(pass.texts[row], pass.references[row]))
            words << word.text;
        if (!words.isEmpty())
            found.insert(row, words);
    }
    return found;
}

} // namespace

SpellingMarks::SpellingMarks(QAbstractItemModel *model, const ReferenceSetting *reference,
    WindowDictionaries *dictionaries, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_reference(reference)
    , m_dictionaries(dictionaries)
{
    // At most two columns are checked at a time; passes for further ones wait in the pool's queue.
    m_pool.setMaxThreadCount(2);
    // What was found no longer fits the rows once they change; it is forgotten before the
    // progress counts them again.
    const auto forget = [this] { forgetAll(); };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, forget);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, forget);
    // A pass waiting for the paint looks at what changed meanwhile too.
    const auto again = [this] {
        if (!m_waitingForPaint)
            checkAll();
    };
    const auto afterPaint = [this] { checkAllAfterPaint(); };
    connect(model, &QAbstractItemModel::modelReset, this, afterPaint);
    connect(model, &QAbstractItemModel::layoutChanged, this, afterPaint);
    connect(model, &QAbstractItemModel::rowsInserted, this, afterPaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, afterPaint);
    connect(model, &QAbstractItemModel::columnsInserted, this, afterPaint);
    connect(model, &QAbstractItemModel::columnsRemoved, this, afterPaint);
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            // With the reference in column 2, a change across columns 1 to 3 covers it and checks
            // everything again, while one in column 4 checks just its rows. Without a reference
            // the value is -1, which lies outside the range of valid indexes.
            const int reference = m_reference->referenceColumnIn(m_model);
            if (reference >= topLeft.column() && reference <= bottomRight.column())
                checkAll(); // a changed reference text changes which words of its row pass
            else
                checkRows(topLeft.row(), bottomRight.row());
        });
    connect(reference, &ReferenceSetting::referenceColumnChanged, this, again);
    connect(dictionaries, &WindowDictionaries::dictionaryLoaded, this, again);
    connect(dictionaries, &WindowDictionaries::userWordsChanged, this, again);
    checkAll();
}

SpellingMarks::~SpellingMarks()
{
    m_pool.waitForDone();
}

void SpellingMarks::startAfterPaintOf(QWidget *widget)
{
    m_painted = widget;
    widget->installEventFilter(this);
    m_startAfterPaint.setSingleShot(true);
    m_startAfterPaint.setInterval(StartDelayMs);
    // checkAll() may have run in the meantime, say after an edit of the reference, and cleared the
    // flag; the timer then has nothing left to start.
    connect(&m_startAfterPaint, &QTimer::timeout, this, [this] {
        if (m_waitingForPaint)
            checkAll();
    });
}

void SpellingMarks::checkAllAfterPaint()
{
    // A hidden widget gets no paint event, so waiting for one would hold the passes back until it
    // is shown.
    if (!m_painted || !m_painted->isVisible()) {
        checkAll();
        return;
    }
    forgetAll();
    m_waitingForPaint = true;
}

bool SpellingMarks::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint starts the delay and later ones do not restart it, so steady repainting
    // cannot keep pushing the passes back. The event itself is passed on, and the widget paints as
    // usual.
    if (watched == m_painted && event->type() == QEvent::Paint && m_waitingForPaint
        && !m_startAfterPaint.isActive())
        m_startAfterPaint.start();
    return QObject::eventFilter(watched, event);
}

void SpellingMarks::forgetAll()
{
    // Running passes are not stopped, just outdated: one started at generation 4 is ignored when
    // it arrives at 5.
    ++m_generation;
    m_misspelt.clear();
    m_dictionaryNames.clear();
}

void SpellingMarks::checkAll()
{
    m_waitingForPaint = false;
    // Read before forgetAll() empties the results, as the signal at the end depends on it.
    const bool hadMarks = !m_misspelt.isEmpty();
    forgetAll();
    const int reference = m_reference->referenceColumnIn(m_model);
    for (int column = FirstLanguageColumn; column < m_model->columnCount(); ++column) {
        const QString fileName = m_model->headerData(column, Qt::Horizontal).toString();
        ColumnPass pass { column, {}, {}, m_dictionaries->dictionaryFor(fileName),
            m_dictionaries->userWords() };
        if (!pass.dictionary)
            continue; // none, or loading: dictionaryLoaded brings this back
        const int rows = m_model->rowCount();
        pass.texts.reserve(rows);
        pass.references.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            // An absent cell counts as empty text instead of being skipped, so that a position in
            // either list remains the model's row.
            pass.texts << modelCell(m_model, row, column).value_or(QString());
            pass.references << (column == reference
                    ? QString()
                    : modelCell(m_model, row, reference).value_or(QString()));
        }
        ++m_running;
        const QString name = pass.dictionary->name();
        // The queued call is dropped with this object; the destructor waits for the pass.
        m_pool.start([this, generation = m_generation, pass = std::move(pass), name] {
            QHash<int, QList<QString>> found = misspeltWords(pass);
            QMetaObject::invokeMethod(
                this,
                [this, generation, column = pass.column, name, found = std::move(found)] {
                    storeColumn(generation, column, name, found);
                },
                Qt::QueuedConnection);
        });
    }
    // Marks that are gone for good (a column switched off) are not brought back by a pass.
    if (hadMarks)
        emit marksChanged(-1, -1);
}

void SpellingMarks::storeColumn(
    int generation, int column, const QString &dictionary, const QHash<int, QList<QString>> &misspelt)
{
    // Comes before the generation test: an outdated pass has ended too, and returning first would
    // leave isBusy() true for good.
    --m_running;
    if (generation != m_generation)
        return;
    // Stored even when no word was found, since checkRows() follows edits just in columns that
    // have an entry.
    m_misspelt.insert(column, misspelt);
    m_dictionaryNames.insert(column, dictionary);
    emit marksChanged(-1, -1);
}

void SpellingMarks::checkRows(int first, int last)
{
    for (auto column = m_misspelt.begin(); column != m_misspelt.end(); ++column) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_model->index(row, column.key());
            QList<QString> words;
            for (const Word &word : m_dictionaries->misspellings(
                     index, modelCell(index).value_or(QString()), *m_reference))
                words << word.text;
            // The entry itself is the mark for isMisspelt(row, column), so an empty list must not
            // stay behind: correcting the one wrong word in row 7 removes key 7.
            if (words.isEmpty())
                column->remove(row);
            else
                column->insert(row, words);
        }
    }
    emit marksChanged(first, last);
}

bool SpellingMarks::isMisspelt(int row, int column) const
{
    const auto found = m_misspelt.constFind(column);
    return found != m_misspelt.cend() && found->contains(row);
}

bool SpellingMarks::isMisspelt(const QModelIndex &index) const
{
    // A proxy may filter or reorder rows, so the lookup uses the row and column of the model
    // underneath.
    const QModelIndex source = bottomSourceIndex(index);
    const auto column = m_misspelt.constFind(source.column());
    return source.model() == m_model && column != m_misspelt.cend()
        && !column->value(source.row()).isEmpty();
}

QList<Finding> SpellingMarks::findings(const QModelIndex &index) const
{
    const QModelIndex source = bottomSourceIndex(index);
    const auto column = m_misspelt.constFind(source.column());
    if (source.model() != m_model || column == m_misspelt.cend())
        return {};
    QList<Finding> found;
    // Word and dictionary name go in through one arg() call, so a word that contains %2 itself is
    // not filled in a second time.
    for (const QString &word : column->value(source.row()))
        found << Finding { Check::Spelling,
            QStringLiteral("'%1' is not in the %2 dictionary")
                .arg(word, m_dictionaryNames.value(source.column())) };
    return found;
}
