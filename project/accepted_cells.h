#pragma once

#include "project_file.h"

#include <QHash>
#include <QStringView>

#include <utility>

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
    using CellNames = std::pair<QString, QString>; // section, key
    const qsizetype *position(
        const QString &file, const QString &section, const QString &key) const;
    void reindex();

    // file -> (section, key) -> position in m_exceptions. Looking a cell up builds no string:
    // the window asks of every cell of a big table.
    QHash<QString, QHash<CellNames, qsizetype>> m_index;
    QList<CellException> m_exceptions;
};
