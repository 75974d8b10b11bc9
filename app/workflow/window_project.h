#pragma once

#include <accepted_cells.h>
#include <checks.h>
#include <project_file.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ColumnChecks;
class QAbstractItemModel;
class QModelIndex;
class QUndoStack;
class ReferenceSetting;
class TranslationTable;

// The project the window works in, if any: the setup it was opened with, and the cells accepted
// as they are. The window takes the file list, encoding, code page and reference from open()
// and gives its setup back to saveAs(). Accepting a cell is a step of the undo stack; while a
// project is open each such change is written to its file at once, so none is lost.
class WindowProject : public QObject
{
    Q_OBJECT

public:
    // `table` gives each language column's file; `reference` learns which cells are accepted.
    WindowProject(const TranslationTable *table, ReferenceSetting *reference, QUndoStack *steps,
        QObject *parent = nullptr);
    ~WindowProject() override;

    static bool isProjectFile(const QString &path);

    bool isOpen() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // The project's name as the title shows it: its file name without .vbxproj.
    QString name() const;
    const Project &project() const { return m_project; }
    // The checks that run on every file: all but those the project switches off for all files
    // (names this version does not know are passed over), with its placeholder patterns or,
    // when given, these.
    CheckSet checks(const std::optional<QList<QRegularExpression>> &patterns = std::nullopt) const;
    // Switches checks off in the columns as the project does, for all files and per file; the
    // column of a file (absolute path) is named columnOf(path).
    void applyColumnChecks(
        ColumnChecks &columns, const std::function<QString(const QString &path)> &columnOf) const;

    // Reads the project and makes it the open one; throws Error (and keeps the open one) when it
    // cannot be read.
    const Project &open(const QString &path);
    // What the window holds now, written as a project to path (which becomes the open one): the
    // files (absolute paths, reference among them), encoding and code page, the accepted cells
    // and the open project's other settings. Throws Error when it cannot be written.
    // The checks come from the window's columns (fileOf(column) gives a column's file) and its
    // checks for all columns with their placeholder patterns.
    struct Setup
    {
        QStringList files;
        QString reference;
        Encoding encoding = Encoding::Unicode;
        QString codePage;
        SaveLayout layout = SaveLayout::Sorted;
        QStringList memoryFiles;
        const ColumnChecks *columns = nullptr;
        std::function<QString(const QString &column)> fileOf;
    };
    void saveAs(const QString &path, const Setup &setup);

    // Whether the cell (a language column's, in any model over the table) is accepted for these
    // texts.
    bool isAccepted(const QAbstractItemModel *model, int row, int column, CellView reference,
        CellView text) const;
    // Accepts the cell of a checked column with its texts as they are now, as one step that can
    // be undone; false, with nothing done, for any other cell or one already accepted.
    bool acceptAsIs(const QModelIndex &index, const QString &reason = QString());

signals:
    // A project was opened or saved under a name.
    void projectChanged();
    // A cell was accepted, or that was undone; message says which (for the status line).
    void acceptedCellsChanged(const QString &message);
    // The open project could not be written after a cell was accepted or that was undone.
    void writeFailed(const QString &message);

private:
    class AcceptStep;
    struct CellName
    {
        QString file;
        QString section;
        QString key;
    };

    std::optional<CellName> cellName(const QAbstractItemModel *model, int row, int column) const;
    // Puts the exception of a cell in place (nullopt: none) and writes the open project.
    void setException(const CellName &cell, const std::optional<CellException> &exception);

    const TranslationTable *m_table;
    ReferenceSetting *m_reference;
    QUndoStack *m_steps;
    QString m_path;
    Project m_project;
    AcceptedCells m_accepted;
};
