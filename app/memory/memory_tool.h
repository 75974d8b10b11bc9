#pragma once

#include <memory_files.h>
#include <translation_memory.h>

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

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
// memory until the next Load).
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

    // The list of suggestions of the cell shown, for the row panel; the caller takes ownership.
    QListWidget *createSuggestionList();

    // Adds a memory file (memory_files.h); throws Error when it cannot be read.
    QStringList addMemoryFile(const QString &file, const MemoryFileOptions &options);
    QStringList memoryFiles() const { return m_fileNames; }

    // The suggestions for a cell of the model (or a proxy over it): none for the reference,
    // for names and for a row without a reference text.
    QList<Suggestion> suggestions(const QModelIndex &index) const;
    QList<Suggestion> shownSuggestions() const { return m_shown; }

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

private:
    void forgetTable();
    const TranslationMemory &tableMemory() const;
    QString languageOfColumn(int column) const;
    void addPostedTexts(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void refreshList();

    const TranslationTable *m_table;
    QAbstractItemModel *m_model;
    const ReferenceSetting *m_reference;
    EditHistory *m_history;
    mutable std::unique_ptr<TranslationMemory> m_tableMemory; // built when first asked
    TranslationMemory m_fileMemory;
    QStringList m_fileNames;
    QPersistentModelIndex m_shownIndex;
    QList<Suggestion> m_shown;
    QList<QListWidget *> m_lists;
};
