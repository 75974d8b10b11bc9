/*
 * Keeps the accepted cells in a list in the order they were recorded, with a nested hash that maps
 * each cell to its position in that list. Lookups go through position(), and a hit there makes
 * accept() overwrite in place instead of appending. The two containers must change together,
 * because every stored position has to point at the entry of its own cell.
 */
#include "accepted_cells.h"

namespace {

bool sameText(const std::optional<QString> &accepted, std::optional<QStringView> text)
{
    // An absent text equals only another absent one, so nullopt and an empty text differ.
    if (!accepted || !text)
        return !accepted && !text;
    return *accepted == *text;
}

} // namespace

AcceptedCells::AcceptedCells(const QList<CellException> &exceptions)
{
    for (const CellException &exception : exceptions)
        accept(exception);
}

const qsizetype *AcceptedCells::position(
    const QString &file, const QString &section, const QString &key) const
{
    const auto cells = m_index.constFind(file);
    if (cells == m_index.cend())
        return nullptr;
    const auto it = cells->constFind(CellNames(section, key));
    return it == cells->cend() ? nullptr : &*it;
}

void AcceptedCells::reindex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_exceptions.size(); ++i) {
        const CellException &exception = m_exceptions[i];
        m_index[exception.file].insert(CellNames(exception.section, exception.key), i);
    }
}

bool AcceptedCells::isAccepted(const QString &file, const QString &section, const QString &key,
    std::optional<QStringView> reference, std::optional<QStringView> text) const
{
    const CellException *exception = find(file, section, key);
    return exception && sameText(exception->reference, reference)
        && sameText(exception->text, text);
}

const CellException *AcceptedCells::find(
    const QString &file, const QString &section, const QString &key) const
{
    const qsizetype *at = position(file, section, key);
    return at ? &m_exceptions[*at] : nullptr;
}

void AcceptedCells::accept(const CellException &exception)
{
    if (const qsizetype *at = position(exception.file, exception.section, exception.key)) {
        m_exceptions[*at] = exception;
        return;
    }
    // The list's size before the append is the position the new entry gets: 3 when three are
    // recorded.
    m_index[exception.file].insert(
        CellNames(exception.section, exception.key), m_exceptions.size());
    m_exceptions.append(exception);
}

bool AcceptedCells::remove(const QString &file, const QString &section, const QString &key)
{
    const qsizetype *at = position(file, section, key);
    if (!at)
        return false;
    m_exceptions.removeAt(*at);
    // Removing position 1 moves the entry at 2 down to 1, so the stored positions are rebuilt.
    reindex();
    return true;
}

QList<CellException> AcceptedCells::exceptions() const
{
    return m_exceptions;
}
