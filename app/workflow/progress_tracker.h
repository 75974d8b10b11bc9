#pragma once

#include <language_progress.h>

#include <QList>
#include <QObject>

#include <functional>

class HistoryMarks;
class QAbstractItemModel;
class ReferenceSetting;
class TranslationTable;

// The progress of every language column of a table model (model_cells.h), kept up to date as
// cells change and rows come and go. Watch the model that holds the data, not a filter over it,
// so that the counts cover every row. A column is counted when its progress is first asked for
// (after a Load, those the window shows), then followed cell by cell. Its data() is read from
// worker threads while the tracker counts a column (nothing changes the model meanwhile), as a
// model over a table's rows allows.
class ProgressTracker : public QObject
{
    Q_OBJECT

public:
    ProgressTracker(
        QAbstractItemModel *model, ReferenceSetting *reference, QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_model; }
    // The table the model shows cell for cell (model column = table field, model row = table
    // row): counting then reads the texts from it without a copy of each. Counts again.
    void readCellsFrom(const TranslationTable *table);
    // Adds the outdated translations to the texts below; the marks must outlive the tracker.
    void setHistoryMarks(const HistoryMarks *marks) { m_marks = marks; }
    // Whether the cell at a row and column of the model holds a misspelt word (the spelling
    // check needs a dictionary, which the counts cannot load): such a cell counts as failing
    // where the column's spelling check is on. Called from worker threads while the tracker
    // counts a column, with the window's thread waiting.
    void setSpellingFailing(std::function<bool(int row, int column)> misspelt)
    {
        m_misspelt = std::move(misspelt);
    }
    // Counts the rows again whose spelling changed; all of them for first < 0.
    void spellingChanged(int first, int last);

    // The counts of a language column (model column); empty ones for any other column.
    LanguageProgress progress(int column) const;
    bool isReference(int column) const;
    // "de.lng: 120 of 130 translated (92.3%), 4 missing, 1 empty, 5 unchanged, 2 failing
    // checks" (and ", 3 outdated" when there are), or "en.lng: reference, 130 keys"; empty for
    // the section and key columns.
    QString statusText(int column) const;
    // The same counts one to a line, for the column title's tooltip.
    QString toolTip(int column) const;

signals:
    // After any count may have changed.
    void progressChanged();

private:
    using RowProgress = QList<LanguageProgress>; // one per language column

    // What counting a row needs, read on the window's thread before counting.
    struct RowContext
    {
        int reference; // model column
        QList<CheckSet> checks; // per language column
        int languages;
    };

    // Forgets every count; each column is counted again when asked for.
    void rebuild();
    // The counts of a language, counted first where they are not yet.
    const LanguageProgress &counted(int language) const;
    void countLanguage(int language) const;
    RowContext rowContext() const;
    // Hands the counts of the row's cell in each language that wanted(language) accepts to
    // found(language, counts).
    template <typename Wanted, typename Found>
    void countCells(int row, const RowContext &context, const Wanted &wanted, const Found &found) const;
    // countCells() with cellAt(column) giving the row's cell in a model column, as a Cell or a
    // CellView.
    template <typename CellAt, typename Wanted, typename Found>
    void countRow(int row, const RowContext &context, const CellAt &cellAt, const Wanted &wanted,
        const Found &found) const;
    // Whether every counted language has counts for the rows up to `row`.
    bool followsRows(int row) const;
    template <typename Text>
    void addCell(LanguageProgress &counts, int row, int column, const ReferenceCell &reference,
        const Text &text, const CheckSet &checks) const;
    void updateRows(int first, int last);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    QString columnTitle(int column) const;
    QString outdatedText(int column, const QString &pattern) const;
    QString describe(
        int column, const QString &referencePattern, const QString &languagePattern) const;

    QAbstractItemModel *m_model;
    ReferenceSetting *m_reference;
    const TranslationTable *m_table = nullptr;
    const HistoryMarks *m_marks = nullptr;
    // Counted on the first question, hence mutable: by language, the counts of every row (empty
    // for a language not counted yet) and their totals.
    mutable QList<QList<LanguageProgress>> m_rows;
    mutable RowProgress m_totals;
    mutable QList<bool> m_counted;
    std::function<bool(int row, int column)> m_misspelt;
};
