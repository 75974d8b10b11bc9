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
            if (roles.isEmpty() || roles.contains(Qt::EditRole))
                forgetEdited(topLeft, bottomRight);
        });
}

HistoryMarks::~HistoryMarks()
{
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
    m_readings.erase(std::remove_if(m_readings.begin(), m_readings.end(),
                         [](const std::shared_ptr<Reading> &reading) {
                             return reading->done.wait_for(std::chrono::seconds(0))
                                 == std::future_status::ready;
                         }),
        m_readings.end());
    m_marks.clear();
    m_counts.clear();
    m_edited.clear();
    m_history.reset();
    m_files = files;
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
        auto history = std::make_shared<TextHistory>();
        try {
            const CodePage codePage(codePageName);
            HistoryRequest request;
            for (const LanguageFile &file : files)
                request.files.append(HistoryFile { file.path, std::nullopt });
            request.encoding = encoding;
            request.codePage = &codePage;
            request.depth = depth;
            request.cancelled = cancelled;
            *history = readTextHistory(request);
        } catch (const Error &) {
            // A repository that cannot be read gives no marks.
            history = std::make_shared<TextHistory>();
        }
        if (!*cancelled)
            QMetaObject::invokeMethod(
                this, [this, generation, history] { apply(generation, history); },
                Qt::QueuedConnection);
    });
    m_readings.push_back(std::move(reading));
}

bool HistoryMarks::isReading() const
{
    return !m_readings.empty() && !m_history;
}

void HistoryMarks::waitForHistory()
{
    if (!m_readings.empty())
        m_readings.back()->done.wait();
}

void HistoryMarks::apply(int generation, const std::shared_ptr<TextHistory> &history)
{
    if (generation != m_generation)
        return;
    m_history = history;
    if (!history->available)
        return;
    for (int row = 0; row < m_table.rowCount(); ++row) {
        const RowNames &names = m_table.row(row);
        const quint64 id = m_table.rowId(row);
        const Cell reference = m_table.value(row, 0);
        for (int language = 1; language < m_table.languageCount(); ++language) {
            const int column = FirstLanguageColumn + language;
            const CellHistory *cell = language < history->files.size()
                ? history->files[language].find(names.section, names.key)
                : nullptr;
            if (!cell || !cell->outdated || m_edited.contains({ id, column }))
                continue;
            const auto cleared = m_cleared.constFind(clearedKey(column, row));
            if (cleared != m_cleared.cend() && reference == *cleared)
                continue;
            m_marks.insert({ id, column }, Mark { *cell, m_table.value(row, language).value_or(QString()) });
            ++m_counts[column];
        }
    }
    emit marksChanged();
}

std::optional<HistoryMarks::CellKey> HistoryMarks::keyOf(const QModelIndex &index) const
{
    const QModelIndex source = bottomSourceIndex(index);
    if (!source.isValid() || source.model() != m_model || source.row() >= m_table.rowCount())
        return std::nullopt;
    return CellKey { m_table.rowId(source.row()), source.column() };
}

QString HistoryMarks::clearedKey(int column, int row) const
{
    const int file = column - FirstLanguageColumn;
    const RowNames &names = m_table.row(row);
    return m_files.value(file).path + QChar(0) + names.section + QChar(0) + names.key;
}

void HistoryMarks::removeMark(const CellKey &key)
{
    if (m_marks.remove(key)) {
        --m_counts[key.second];
        emit marksChanged();
    }
}

void HistoryMarks::forgetEdited(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = std::max(topLeft.column(), FirstLanguageColumn + 1);
             column <= bottomRight.column(); ++column) {
            const std::optional<CellKey> key = keyOf(m_model->index(row, column));
            if (!key)
                continue;
            if (!m_history) {
                m_edited.insert(*key);
                continue;
            }
            const auto mark = m_marks.constFind(*key);
            if (mark != m_marks.cend()
                && modelCell(m_model, row, column).value_or(QString()) != mark->text)
                removeMark(*key);
        }
    }
}

bool HistoryMarks::isOutdated(const QModelIndex &index) const
{
    if (!m_shown || m_marks.isEmpty())
        return false;
    const std::optional<CellKey> key = keyOf(index);
    return key && m_marks.contains(*key);
}

int HistoryMarks::outdatedCount(int column) const
{
    return m_shown ? m_counts.value(column) : 0;
}

void HistoryMarks::markUpToDate(const QModelIndex &index)
{
    const std::optional<CellKey> key = keyOf(index);
    if (!key || !m_marks.contains(*key))
        return;
    const int row = bottomSourceIndex(index).row();
    m_cleared.insert(clearedKey(key->second, row), m_table.value(row, 0).value_or(QString()));
    removeMark(*key);
}

void HistoryMarks::markColumnUpToDate(int column)
{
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
    return QStringLiteral("%1 %2 (%3)%4")
        .arg(version.shortId(), version.date.date().toString(Qt::ISODate), version.subject,
            change.orEarlier ? QStringLiteral(" or earlier") : QString());
}

QString differenceHtml(const QString &before, const QString &after)
{
    QString html;
    for (const WordPiece &piece : wordDifference(before, after)) {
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
    const Mark &mark = m_marks[*keyOf(index)];
    const int row = bottomSourceIndex(index).row();
    const QString now = m_table.value(row, 0).value_or(QString());
    const QString then = mark.history.referenceThen.value_or(QString());
    QStringList lines {
        QStringLiteral("<b>outdated</b>: the reference changed after this text was last changed"),
        QStringLiteral("Reference changed in %1").arg(versionText(*m_history, mark.history.reference).toHtmlEscaped()),
        QStringLiteral("This text last changed in %1").arg(versionText(*m_history, mark.history.text).toHtmlEscaped()),
        QStringLiteral("Reference then: %1")
            .arg(mark.history.referenceThen ? then.toHtmlEscaped() : QStringLiteral("<i>(no such key)</i>")),
        QStringLiteral("Reference now: %1").arg(now.toHtmlEscaped()),
        QStringLiteral("Difference: %1").arg(differenceHtml(then, now)),
    };
    return lines.join(QStringLiteral("<br>"));
}

void HistoryMarks::paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index) const
{
    if (!isOutdated(index))
        return;
    const QPoint corner = cellRect.bottomLeft();
    paintMarkTriangle(painter,
        QPolygon({ corner, corner - QPoint(0, MarkSize - 1), corner + QPoint(MarkSize - 1, 0) }),
        markColor());
}
