#pragma once

#include <checks.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QThreadPool>
#include <QTimer>

class QAbstractItemModel;
class ReferenceSetting;
class WindowDictionaries;

// Which cells of a table model (model_cells.h, the one at the bottom of the grid's proxies)
// hold a misspelt word, as "spelling" findings
// for the check marks. Each language column is spell-checked as a whole on a worker thread
// once its dictionary is loaded, and again after a Load, a sort or a change of the reference,
// the dictionary or the word list; an edited cell is checked again at once. Until a column's
// pass is done its cells have no spelling findings, so painting never waits for it.
class SpellingMarks : public QObject
{
    Q_OBJECT

public:
    SpellingMarks(QAbstractItemModel *model, const ReferenceSetting *reference,
        WindowDictionaries *dictionaries, QObject *parent = nullptr);
    // Waits for the passes still running.
    ~SpellingMarks() override;

    // The spelling findings of a cell of the model or of a proxy over it, one per misspelt
    // word: "'Dateein' is not in the de_DE dictionary".
    QList<Finding> findings(const QModelIndex &index) const;
    // Whether the cell at a row and column of the model holds a misspelt word. May be called
    // from other threads while this one waits.
    bool isMisspelt(int row, int column) const;
    // Whether findings() has one, without making them.
    bool isMisspelt(const QModelIndex &index) const;
    // True while a column's pass runs or waits for the paint below (a column whose dictionary
    // loads gets its pass once it is loaded: WindowDictionaries::isLoading()).
    bool isBusy() const { return m_running > 0 || m_waitingForPaint; }
    // Passes of a new table (a Load, rows that came or went) then start a moment after
    // `widget` (the grid's cells) has been painted, while it is shown: the first screen after a
    // Load is painted, and the window answers its first keys, before the dictionaries load and
    // the columns are checked. The widget must outlive the marks.
    void startAfterPaintOf(QWidget *widget);
    static constexpr int StartDelayMs = 250;

signals:
    // Cells' findings changed in these rows: every row (first < 0) after a column's pass, the
    // rows of cells checked again after an edit.
    void marksChanged(int first, int last);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetAll();
    // checkAll() now, or after the next paint of the widget (startAfterPaintOf()).
    void checkAllAfterPaint();
    void checkAll();
    void checkRows(int first, int last);
    void storeColumn(int generation, int column, const QString &dictionary,
        const QHash<int, QList<QString>> &misspelt);

    QAbstractItemModel *m_model;
    const ReferenceSetting *m_reference;
    WindowDictionaries *m_dictionaries;
    // By column, then row: the misspelt words, and the dictionary's name for the message.
    QHash<int, QHash<int, QList<QString>>> m_misspelt;
    QHash<int, QString> m_dictionaryNames;
    int m_generation = 0;
    int m_running = 0;
    QPointer<QWidget> m_painted;
    bool m_waitingForPaint = false;
    QTimer m_startAfterPaint;
    QThreadPool m_pool;
};
