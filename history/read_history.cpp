#include "history_module.h"
#include "text_history.h"

#include <program_module.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Whether libgit2 may find a repository from the folder: it looks, from the folder's canonical
// path up, for a ".git" or a folder that is a git folder itself (one holding a HEAD). Where
// neither is, the history is not read without loading libgit2, whose start alone (reading the
// system's certificates) costs more than most commands' work.
bool mayLieInRepository(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return true; // libgit2 tells what is wrong with it
    for (QDir dir(canonical);;) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral(".git")))
            || QFileInfo::exists(dir.filePath(QStringLiteral("HEAD"))))
            return true;
        if (!dir.cdUp())
            return false;
    }
}

const HistoryModule &historyModule()
{
    // Loaded once, by whichever thread reads a history first.
    static const HistoryModule &module
        = programModule<HistoryModule>(QStringLiteral(VERBATRIX_HISTORY_MODULE_FILE),
            VERBATRIX_HISTORY_MODULE_ENTRY, QStringLiteral("reading the history of the files"));
    return module;
}

} // namespace

QString HistoryVersion::label() const
{
    if (isWorkingTree())
        return QStringLiteral("the working tree");
    return QStringLiteral("%1 (%2)").arg(shortId(), date.date().toString(Qt::ISODate));
}

const CellHistory *FileHistory::find(const QString &section, const QString &key) const
{
    const auto found = m_index.constFind(CellName { section, key });
    return found == m_index.cend() ? nullptr : &m_cells[*found];
}

int FileHistory::outdatedCount() const
{
    int count = 0;
    for (const CellHistory &cell : m_cells)
        count += cell.outdated;
    return count;
}

TextHistory readTextHistory(const HistoryRequest &request)
{
    if (request.files.isEmpty()
        || !mayLieInRepository(QFileInfo(request.files[0].path).absolutePath()))
        return {};
    QString error;
    TextHistory history = historyModule().readHistory(request, &error);
    if (!error.isEmpty())
        throw Error(error);
    return history;
}
