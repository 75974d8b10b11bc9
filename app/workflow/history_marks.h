#pragma once

#include <language_file.h>
#include <text_history.h>

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QPainter;
class QRect;
class TranslationTable;

// The marks of outdated translations: cells whose reference text changed in the files' git
// history after they were last changed. After each Load the history is read on a worker
// thread (the grid paints and works meanwhile); when it is ready the cells get their mark, a
// violet corner at the bottom left. Editing a cell clears its mark, and so does
// markUpToDate(), which is remembered while the window is open, until the reference text
// changes again.
// The marks measure against the first file, the reference of the files' history.
class HistoryMarks : public QObject
{
    Q_OBJECT

public:
    static constexpr int MarkSize = 6; // the legs of the triangle, in pixels
    static QColor markColor() { return QColor(0x7B, 0x3F, 0xC4); }

    // `model` shows `table` cell for cell (model column = table field, model row = table row).
    HistoryMarks(const TranslationTable &table, QAbstractItemModel *model, QObject *parent = nullptr);
    // Waits for a history still being read, which is told to stop first.
    ~HistoryMarks() override;

    // Forgets the marks and starts reading the history of the files just loaded.
    void start(const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName,
        int depth = HistoryRequest().depth);
    bool isReading() const;
    // Blocks until the history being read is in (for tests and benchmarks).
    void waitForHistory();

    // Any index of a model over the data model (proxies included).
    bool isOutdated(const QModelIndex &index) const;
    int outdatedCount(int column) const;
    // Rich text: the commits, the reference text then and now, and the word difference;
    // empty for a cell without a mark.
    QString toolTip(const QModelIndex &index) const;
    void paint(QPainter *painter, const QRect &cellRect, const QModelIndex &index) const;
    // The mark alone, on a cell known to be outdated; reads nothing but its arguments.
    static void paintMark(QPainter *painter, const QRect &cellRect);
    void markUpToDate(const QModelIndex &index);
    void markColumnUpToDate(int column);
    // The marks measure against the first file: with another reference column they are hidden.
    void setShown(bool shown);

signals:
    void marksChanged();

private:
    using CellKey = std::pair<quint64, int>; // row id, model column
    // The history as read, with the number of outdated cells of each file.
    struct Result
    {
        TextHistory history;
        QList<int> outdated;
    };

    struct Reading
    {
        std::atomic<bool> cancelled { false };
        std::future<void> done;
    };

    void apply(int generation, const std::shared_ptr<const Result> &result);
    void forgetEdited(const QModelIndex &index);
    std::optional<CellKey> keyOf(const QModelIndex &index) const;
    // The history of a table cell, nullptr without one.
    const CellHistory *cellHistory(int row, int column) const;
    bool isMarked(int row, const CellKey &key) const;
    int rowOfId(quint64 id) const;
    // What markUpToDate() remembers a cell by: its file and names.
    QString clearedKey(int column, int row) const;
    void removeMark(int row, const CellKey &key);

    const TranslationTable &m_table;
    QAbstractItemModel *m_model;
    QList<LanguageFile> m_files;
    std::vector<std::shared_ptr<Reading>> m_readings; // the last one is the current
    int m_generation = 0;
    bool m_shown = true;
    std::shared_ptr<const Result> m_result;
    QHash<int, int> m_counts; // by model column
    // Outdated cells without their mark: edited, or marked up to date.
    QSet<CellKey> m_removed;
    // Cells edited while the history is read: it leaves them unmarked.
    QSet<CellKey> m_edited;
    // Cells marked up to date, with the reference text they were marked against.
    QHash<QString, QString> m_cleared;
};
