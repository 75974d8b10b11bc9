#pragma once

#include <memory_files.h>
#include <translation_memory.h>

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QThreadPool>

#include <memory>

class EditHistory;
class QAbstractItemModel;
class QListWidget;
class ReferenceSetting;
class TranslationTable;

// The translation memory in the window: the loaded table's own translations and those of the
// memory files the user adds, offered for the cell the row panel shows (suggestions() and the
// list for the panel), typed into it by number, and filled into a whole column where the
// reference text has an exact match.
//
// The table's translations are read again after a Load or a change of the reference; texts
// typed since are added as they are posted (a translation changed or emptied stays in the
// memory until the next Load). Reading a large table takes a good part of a second, so the
// table's memory is built on a worker thread from a copy of the table, once suggestions are
// first shown, and the list shows them when it is built. Suggestions are looked up only while
// a list shows them, or when one is typed in.
class MemoryTool : public QObject
{
    Q_OBJECT

public:
    // As many as Ctrl+1 .. Ctrl+5 insert.
    static constexpr int SuggestionCount = 5;
    static constexpr int MinScore = 70;

    // `model` is the model over `table` (its rows and columns are the table's rows and fields);
    // edits go through `history`. All must outlive the tool.
    MemoryTool(const TranslationTable *table, QAbstractItemModel *model,
        const ReferenceSetting *reference, EditHistory *history, QObject *parent = nullptr);
    // Waits for a build of the table's memory still running.
    ~MemoryTool() override;

    // The list of suggestions of the cell shown, for the row panel; the caller takes ownership.
    QListWidget *createSuggestionList();

    // Adds a memory file (memory_files.h); throws Error when it cannot be read.
    QStringList addMemoryFile(const QString &file, const MemoryFileOptions &options);
    QStringList memoryFiles() const { return m_fileNames; }

    // The suggestions for a cell of the model (or a proxy over it): none for the reference,
    // for names and for a row without a reference text.
    QList<Suggestion> suggestions(const QModelIndex &index) const;
    QList<Suggestion> shownSuggestions() const { return m_shown; }
    // Whether the table's memory is being built (the list then waits for it).
    bool isBuilding() const { return m_build != nullptr; }

    struct Filled
    {
        int filled = 0;
        int open = 0; // absent or empty cells with a reference text
    };
    // Fills every absent or empty cell of the column whose reference text has an exact match
    // in the column's language, as one undo step.
    Filled fillExactMatches(int column);

public slots:
    // The cell the row panel shows (any proxy over the model, or invalid).
    void showSuggestions(const QModelIndex &index);
    // Types suggestion `number` (1 to 5) into the cell shown, as one undo step; false when
    // there is no such suggestion.
    bool insertSuggestion(int number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Build;
    struct Segment
    {
        QString source, target, language, file, where;
    };

    void forgetTable();
    // The table's memory; starts building it when there is none (null until it is built).
    const TranslationMemory *readyTableMemory();
    // The table's memory, waiting for the build (or building it here) when need be.
    const TranslationMemory &tableMemory();
    void startBuild();
    void takeBuild(const std::shared_ptr<Build> &build);
    QList<Suggestion> suggestions(
        const QModelIndex &index, const TranslationMemory *tableMemory) const;
    bool hasTableSuggestions(const QModelIndex &cell) const;
    bool isListShown() const;
    // Looks the suggestions of the cell shown up, when a list shows them or `always`.
    void updateShown(bool always);
    QString languageOfColumn(int column) const;
    void addPostedTexts(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void refreshList();

    const TranslationTable *m_table;
    QAbstractItemModel *m_model;
    const ReferenceSetting *m_reference;
    EditHistory *m_history;
    std::unique_ptr<TranslationMemory> m_tableMemory; // built when first asked
    std::shared_ptr<Build> m_build; // the build running, shared with its worker
    QList<Segment> m_postedDuringBuild; // texts posted after the build copied the table
    TranslationMemory m_fileMemory;
    QStringList m_fileNames;
    QPersistentModelIndex m_shownIndex;
    QList<Suggestion> m_shown;
    bool m_shownIsCurrent = true; // m_shown are the suggestions of m_shownIndex
    QList<QListWidget *> m_lists;
    QThreadPool m_pool;
};
