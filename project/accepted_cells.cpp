#include "accepted_cells.h"

namespace {

bool sameText(const std::optional<QString> &accepted, std::optional<QStringView> text)
{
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

QString AcceptedCells::cellKey(const QString &file, const QString &section, const QString &key)
{
    // No file name, section or key holds a NUL character, so the key is unambiguous.
    return file + QChar(0) + section + QChar(0) + key;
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
    const auto it = m_index.constFind(cellKey(file, section, key));
    return it == m_index.cend() ? nullptr : &m_exceptions[*it];
}

void AcceptedCells::accept(const CellException &exception)
{
    const QString key = cellKey(exception.file, exception.section, exception.key);
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        m_exceptions[*it] = exception;
        return;
    }
    m_index.insert(key, m_exceptions.size());
    m_exceptions.append(exception);
}

bool AcceptedCells::remove(const QString &file, const QString &section, const QString &key)
{
    const auto it = m_index.constFind(cellKey(file, section, key));
    if (it == m_index.cend())
        return false;
    m_exceptions.removeAt(*it);
    m_index.clear();
    for (qsizetype i = 0; i < m_exceptions.size(); ++i)
        m_index.insert(
            cellKey(m_exceptions[i].file, m_exceptions[i].section, m_exceptions[i].key), i);
    return true;
}

QList<CellException> AcceptedCells::exceptions() const
{
    return m_exceptions;
}
