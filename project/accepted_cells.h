#pragma once

#include "project_file.h"

#include <QHash>
#include <QStringView>

#include <optional>

// The exceptions of a project, looked up by cell. An exception holds only while both texts are
// the ones it was accepted for: once the reference's text or the cell's changes, the cell is
// checked again.
class AcceptedCells
{
public:
    AcceptedCells() = default;
    explicit AcceptedCells(const QList<CellException> &exceptions);

    // file: the language file's absolute path; nullopt texts stand for absent cells.
    bool isAccepted(const QString &file, const QString &section, const QString &key,
        std::optional<QStringView> reference, std::optional<QStringView> text) const;
    // The exception recorded for a cell, whether it still holds or not.
    const CellException *find(
        const QString &file, const QString &section, const QString &key) const;

    // Records an exception, replacing the one of the same cell.
    void accept(const CellException &exception);
    // Removes the exception of a cell; false when there was none.
    bool remove(const QString &file, const QString &section, const QString &key);

    bool isEmpty() const { return m_exceptions.isEmpty(); }
    // In the order they were recorded, for writing the project.
    QList<CellException> exceptions() const;

private:
    static QString cellKey(const QString &file, const QString &section, const QString &key);

    QHash<QString, qsizetype> m_index; // cellKey -> position in m_exceptions
    QList<CellException> m_exceptions;
};
