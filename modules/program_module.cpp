#include "program_module.h"

#include <verbatrix_error.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Whether a program lies in the build tree, whose module folder then is the one it was built
// with. An installed program never looks there: the build tree may be gone or another user's.
bool isInBuildTree(const QString &programFolder)
{
    const QString build = QFileInfo(QStringLiteral(VERBATRIX_BUILD_FOLDER)).canonicalFilePath();
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    return !build.isEmpty() && !program.isEmpty()
        && (program == build || program.startsWith(build + u'/'));
}

} // namespace

QStringList programModuleCandidates(const QString &fileName)
{
    if (!QCoreApplication::instance())
        return {};
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList candidates;
    if (isInBuildTree(programFolder))
        candidates << QDir(QStringLiteral(VERBATRIX_BUILD_MODULE_FOLDER)).filePath(fileName);
    candidates << QDir::cleanPath(
        QDir(programFolder)
            .filePath(QStringLiteral(VERBATRIX_MODULE_FOLDER_FROM_PROGRAMS) + u'/' + fileName));
    return candidates;
}

const void *programModuleEntry(
    const QString &fileName, const char *entryName, int version, const QString &purpose)
{
    const QStringList candidates = programModuleCandidates(fileName);
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: what the module made may live until the program ends.
        QLibrary module(path);
        if (!module.load())
            throw Error(QStringLiteral("Cannot load %1, which %2 needs: %3")
                            .arg(QDir::toNativeSeparators(path), purpose, module.errorString()));
        using Entry = const void *(*)();
        const auto entry = reinterpret_cast<Entry>(module.resolve(entryName));
        if (!entry)
            throw Error(QStringLiteral("%1, which %2 needs, is not a module of this program")
                            .arg(QDir::toNativeSeparators(path), purpose));
        const void *functions = entry();
        if (*static_cast<const int *>(functions) != version)
            throw Error(
                QStringLiteral("%1, which %2 needs, belongs to another build of the program")
                    .arg(QDir::toNativeSeparators(path), purpose));
        return functions;
    }
    if (candidates.isEmpty()) // no QCoreApplication yet to tell the program's folder
        throw Error(
            QStringLiteral("Cannot find %1, which %2 needs: the program's folder is not known")
                .arg(fileName, purpose));
    QStringList shown;
    for (const QString &path : candidates)
        shown << QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    throw Error(QStringLiteral("Cannot find %1, which %2 needs (looked in %3)")
                    .arg(fileName, purpose, shown.join(QStringLiteral(", "))));
}
