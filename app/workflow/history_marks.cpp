/*
 * Finds the cells whose text is older than the last change of the reference, and answers for their
 * marks, counts and tool tips. start() reads the files' history on a thread of its own, which
 * queues apply() back to this object. A cell is marked when the result in m_result calls it
 * outdated and m_removed does not hold it; m_counts keeps the number per column in step with that.
 * m_cleared outlives a new start(), so that cells the user marked up to date stay so.
 */
#include "history_marks.h"

#include "check_marks.h"
#include "model_cells.h"

#include <translation_table.h>
#include <verbatrix_error.h>
#include <word_difference.h>

#include <QAbstractItemModel>
#include <QPainter>
#include <QPolygon>

HistoryMarks::HistoryMarks(const TranslationTable &table, QAbstractItemModel *model, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_model(model)
{
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
            // An edit changes one cell; a range is the row given back what it held (Escape).
            if (topLeft == bottomRight && (roles.isEmpty() || roles.contains(Qt::EditRole)))
                forgetEdited(topLeft);
        });
}

HistoryMarks::~HistoryMarks()
{
    // All readings are told to stop before the first wait, so that they wind down side by side.
    // The wait is needed because the threads use this object and the flag inside their reading.
    for (const std::shared_ptr<Reading> &reading : m_readings)
        reading->cancelled = true;
    for (const std::shared_ptr<Reading> &reading : m_readings)
        reading->done.wait();
}

void HistoryMarks::start(
    const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName, int depth)
{
    // A history still being read is told to stop; its result is dropped.
    for (const std::shared_ptr<Reading> &reading : m_readings)
        reading->cancelled = true;
    // A wait of zero seconds just asks whether the thread is done. Readings still running stay in
    // the list, because destroying a future from std::async waits for its thread and would hold up
    // the caller.
    m_readings.erase(std::remove_if(m_readings.begin(), m_readings.end(),
                         [](const std::shared_ptr<Reading> &reading) {
                             return reading->done.wait_for(std::chrono::seconds(0))
                                 == std::future_status::ready;
                         }),
        m_readings.end());
    m_counts.clear();
    m_removed.clear();
    m_edited.clear();
    m_result.reset();
    m_files = files;
    // Lets apply() tell a result of this start from one that an earlier reading had already
    // queued.
    const int generation = ++m_generation;
    emit marksChanged();
    if (files.isEmpty())
        return;

    auto reading = std::make_shared<Reading>();
    // A thread of its own, not one of Qt's pool: libgit2 gives back a thread's state only when
    // the thread ends.
    // The thread holds the flag only: the reading is kept (in m_readings) until it is done.
    const std::atomic<bool> *cancelled = &reading->cancelled;
    reading->done = std::async(std::launch::async, [this, cancelled, files, encoding, codePageName,
                                                       depth, generation] {
        auto result = std::make_shared<Result>();
        try {
            // Made inside the thread, since the request holds a pointer to it for the whole
            // reading.
            const CodePage codePage(codePageName);
            HistoryRequest request;
            for (const LanguageFile &file : files)
                request.files.append(HistoryFile { file.path, std::nullopt });
            request.encoding = encoding;
            request.codePage = &codePage;
            request.depth = depth;
            request.cancelled = cancelled;
            result->history = readTextHistory(request);
            // Counted here, so that the window's thread does not have to go through the cells.
            for (const FileHistory &file : result->history.files)
                result->outdated.append(file.outdatedCount());
        } catch (const Error &) {
            // A repository that cannot be read gives no marks.
            result = std::make_shared<Result>();
        }
        // The call is queued because m_result and the counts belong to this object's thread. The
        // destructor waits for the reading, so the object still exists at this point.
        if (!*cancelled)
            QMetaObject::invokeMethod(
                this,
                [this, generation, result = std::shared_ptr<const Result>(result)] {
                    apply(generation, result);
                },
                Qt::QueuedConnection);
    });
    m_readings.push_back(std::move(reading));
}

bool HistoryMarks::isReading() const
{
    return !m_readings.empty() && !m_result;
}

void HistoryMarks::waitForHistory()
{
    // Waits for the thread alone: the result takes effect later, when the event loop delivers
    // apply().
    if (!m_readings.empty())
        m_readings.back()->done.wait();
}

// The marks are looked up in the history when asked for, so that a history of a million
// outdated cells costs the window's thread next to nothing; only the cells edited meanwhile and
// those marked up to date before are looked at here.
void HistoryMarks::apply(int generation, const std::shared_ptr<const Result> &result)
{
    // If start() ran twice, the result of generation 1 arrives while m_generation is 2 and is
    // dropped.
    if (generation != m_generation)
        return;
    m_result = result;
    // The result is kept even without a usable history, so that isReading() ends; no cell is
    // marked then.
    if (!result->history.available)
        return;
    // File 0 is the reference and has no marks; file 2 belongs to column FirstLanguageColumn + 2.
    for (int language = 1; language < result->outdated.size(); ++language)
        m_counts[FirstLanguageColumn + language] = result->outdated[language];
    for (const CellKey &key : std::as_const(m_edited)) {
        // Rows may have moved during the reading, so the edited cell is found again by its row's
        // identity.
        const int row = rowOfId(key.first);
        if (row >= 0 && isMarked(row, key))
            removeMark(row, key);
    }
    m_edited.clear();
    for (auto cleared = m_cleared.cbegin(); cleared != m_cleared.cend(); ++cleared) {
        // Takes apart what clearedKey() joined: path, section and key. Names are used here because
        // they still mean the same cell after a new load.
        const QStringList parts = cleared.key().split(QChar(0));
        int file = -1;
        for (int i = 1; i < m_files.size() && file < 0; ++i)
            file = m_files[i].path == parts[0] ? i : -1;
        const int row = m_table.find(parts[1], parts[2]);
        // A cell stays cleared while the reference has the text it had when the user cleared it;
        // once that text differs, the mark comes back.
        if (file < 1 || row < 0 || m_table.value(row, 0) != cleared.value())
            continue;
        const CellKey key { m_table.rowId(row), FirstLanguageColumn + file };
        if (isMarked(row, key))
            removeMark(row, key);
    }
    emit marksChanged();
}

int HistoryMarks::rowOfId(quint64 id) const
{
    for (int row = 0; row < m_table.rowCount(); ++row) {
        if (m_table.rowId(row) == id)
            return row;
    }
    return -1;
}

const CellHistory *HistoryMarks::cellHistory(int row, int column) const
{
    const int language = column - FirstLanguageColumn;
    // Gives null until a result is there, and for the reference column and columns outside the
    // files read.
    if (!m_result || language < 1 || language >= m_result->history.files.size())
        return nullptr;
    const RowNames &names = m_table.row(row);
    return m_result->history.files[language].find(names.section, names.key);
}

bool HistoryMarks::isMarked(int row, const CellKey &key) const
{
    const CellHistory *cell = cellHistory(row, key.second);
    return cell && cell->outdated && !m_removed.contains(key);
}

std::optional<HistoryMarks::CellKey> HistoryMarks::keyOf(const QModelIndex &index) const
{
    const QModelIndex source = bottomSourceIndex(index);
    // Indexes of proxies are followed down to the model; one that leads elsewhere, or past the
    // table's rows, has no key.
    if (!source.isValid() || source.model() != m_model || source.row() >= m_table.rowCount())
        return std::nullopt;
    return CellKey { m_table.rowId(source.row()), source.column() };
}

QString HistoryMarks::clearedKey(int column, int row) const
{
    const RowNames &names = m_table.row(row);
    return QStringList { m_files.value(column - FirstLanguageColumn).path, names.section, names.key }
        .join(QChar(0));
}

void HistoryMarks::removeMark(int row, const CellKey &key)
{
    // A second call for the same cell must not lower the count again.
    if (!isMarked(row, key))
        return;
    m_removed.insert(key);
    --m_counts[key.second];
    emit marksChanged();
}

void HistoryMarks::forgetEdited(const QModelIndex &index)
{
    // The reference column and those before it carry no marks.
    if (index.column() <= FirstLanguageColumn)
        return;
    const std::optional<CellKey> key = keyOf(index);
    if (!key)
        return;
    // While the history is still being read, the edit is noted for apply(), which then takes the
    // mark off.
    if (!m_result)
        m_edited.insert(*key);
    else
        removeMark(index.row(), *key);
}

bool HistoryMarks::isOutdated(const QModelIndex &index) const
{
    if (!m_shown || !m_result)
        return false;
    const std::optional<CellKey> key = keyOf(index);
    // The count first: filtering a big table asks of every cell.
    return key && m_counts.value(key->second) > 0
        && isMarked(bottomSourceIndex(index).row(), *key);
}

int HistoryMarks::outdatedCount(int column) const
{
    return m_shown ? m_counts.value(column) : 0;
}

void HistoryMarks::markUpToDate(const QModelIndex &index)
{
    const std::optional<CellKey> key = keyOf(index);
    const int row = bottomSourceIndex(index).row();
    if (!key || !isMarked(row, *key))
        return;
    // Keeps the present reference text along with the cell, for the comparison in apply() after
    // the next start().
    m_cleared.insert(clearedKey(key->second, row), m_table.value(row, 0).value_or(QString()));
    removeMark(row, *key);
}

void HistoryMarks::markColumnUpToDate(int column)
{
    // Stops as soon as the column has no marks left. While marks are hidden the count is 0, so
    // nothing is cleared.
    for (int row = 0; row < m_table.rowCount() && outdatedCount(column) > 0; ++row)
        markUpToDate(m_model->index(row, column));
}

void HistoryMarks::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit marksChanged();
}

namespace {

QString versionText(const TextHistory &history, const TextChange &change)
{
    const HistoryVersion &version = history.versions.at(change.version);
    if (version.isWorkingTree())
        return QStringLiteral("the working tree (not committed)");
    // One arg() call with all four values fills the places in a single pass, so a "%1" inside a
    // commit subject stays as it is.
    return QStringLiteral("%1 %2 (%3)%4")
        .arg(version.shortId(), version.date.date().toString(Qt::ISODate), version.subject,
            change.orEarlier ? QStringLiteral(" or earlier") : QString());
}

QString differenceHtml(const QString &before, const QString &after)
{
    QString html;
    for (const WordPiece &piece : wordDifference(before, after)) {
        // Escaped before the tags are put around it, so that markup within a text shows as plain
        // characters.
        const QString text = piece.text.toHtmlEscaped();
        switch (piece.kind) {
        case WordPiece::Same:
            html += text;
            break;
        case WordPiece::Removed:
            html += QStringLiteral("<s style=\"color:#B00020\">%1</s>").arg(text);
            break;
        case WordPiece::Added:
            html += QStringLiteral("<u style=\"color:#006400\">%1</u>").arg(text);
            break;
        }
    }
    return html;
}

} // namespace

QString HistoryMarks::toolTip(const QModelIndex &index) const
{
    if (!isOutdated(index))
        return {};
    const int row = bottomSourceIndex(index).row();
    // The pointer cannot be null here, since isOutdated() has already found this cell's history.
    const CellHistory &cell = *cellHistory(row, bottomSourceIndex(index).column());
    const TextHistory &history = m_result->history;
    const QString now = m_table.value(row, 0).value_or(QString());
    // A key the reference did not have then counts as empty text in the difference; the line
    // "Reference then" still tells the two apart.
    const QString then = cell.referenceThen.value_or(QString());
    QStringList lines {
        QStringLiteral("<b>outdated</b>: the reference changed after this text was last changed"),
        QStringLiteral("Reference changed in %1").arg(versionText(history, cell.reference).toHtmlEscaped()),
        QStringLiteral("This text last changed in %1").arg(versionText(history, cell.text).toHtmlEscaped()),
        QStringLiteral("Reference then: %1")
            .arg(cell.referenceThen ? then.toHtmlEscaped() : QStringLiteral("<i>(no such key)</i>")),
        QStringLiteral("Reference now: %1").arg(now.toHtmlEscaped()),
        QStringLiteral("Difference: %1").arg(differenceHtml(then, now)),
    };
    return lines.join(QStringLiteral("<br>"));
}

void HistoryMarks::paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index) const
{
    if (isOutdated(index))
        paintMark(painter, cellRect);
}

void HistoryMarks::paintMark(QPainter *painter, const QRect &cellRect)
{
    // bottomLeft() is itself a pixel of the cell, so sides reaching MarkSize - 1 further cover
    // MarkSize pixels.
    const QPoint corner = cellRect.bottomLeft();
    paintMarkTriangle(painter,
        QPolygon({ corner, corner - QPoint(0, MarkSize - 1), corner + QPoint(MarkSize - 1, 0) }),
        markColor());
}
