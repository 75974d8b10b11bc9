/*
 * Finds Hunspell dictionaries as pairs of files: an .aff counts only when a .dic of the same name
 * stands beside it. The folder list comes from the spelling module, and the two searches take it
 * as an argument, so the order of the folders decides which copy of a dictionary wins.
 */
#include "dictionary_folders.h"

#include "spelling_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

namespace {

bool isDictionary(const QDir &folder, const QString &name)
{
    return QFileInfo::exists(folder.filePath(name + QStringLiteral(".aff")))
        && QFileInfo::exists(folder.filePath(name + QStringLiteral(".dic")));
}

QStringList candidateNames(const QString &languageCode)
{
    const QString code = QString(languageCode).replace(u'-', u'_');
    const QString language = code.section(u'_', 0, 0);
    QStringList names { code };
    const QLocale locale(languageCode);
    // A code that Qt does not recognise gives the C locale, whose name must not become a
    // candidate.
    if (locale.language() != QLocale::C)
        names << locale.name();
    names << language;
    names.removeDuplicates();
    return names;
}

} // namespace

QStringList dictionaryFolders()
{
    std::vector<std::filesystem::path> paths;
    spellingModule().appendDictionaryFolders(paths);
    QStringList folders;
    // Cleaning comes before the duplicates are dropped, so that /a and /a/ count as one folder.
    for (const std::filesystem::path &path : paths)
        folders << QDir::cleanPath(QString::fromStdU16String(path.u16string()));
    folders.removeDuplicates();
    return folders;
}

QString findDictionary(const QString &languageCode, const QStringList &folders)
{
    if (languageCode.isEmpty())
        return {};
    const QStringList names = candidateNames(languageCode);
    for (const QString &name : names) {
        for (const QString &folder : folders) {
            if (isDictionary(QDir(folder), name))
                return QDir(folder).filePath(name + QStringLiteral(".aff"));
        }
    }
    const QString anyRegion = names.back() + QStringLiteral("_*.aff");
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &aff : dir.entryList({ anyRegion }, QDir::Files, QDir::Name)) {
            const QString name = QFileInfo(aff).completeBaseName();
            if (isDictionary(dir, name))
                return dir.filePath(aff);
        }
    }
    return {};
}

QStringList installedDictionaries(const QStringList &folders)
{
    QMap<QString, QString> byName;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &aff : dir.entryList({ QStringLiteral("*.aff") }, QDir::Files)) {
            const QString name = QFileInfo(aff).completeBaseName();
            // An incomplete pair does not claim its name, so a complete one in a later folder is
            // still found. The map's key order sorts the result by name.
            if (!byName.contains(name) && isDictionary(dir, name))
                byName.insert(name, dir.filePath(aff));
        }
    }
    return byName.values();
}
