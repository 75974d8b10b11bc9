#include "load.h"

#include <file_store.h>
#include <translation_table.h>

namespace {

bool hasKeys(const FileStore &store)
{
    for (const FileSection &section : store.sections()) {
        if (!section.entries.isEmpty())
            return true;
    }
    return false;
}

// Why Save must leave the file as it is, its column holding none of its text; empty when the
// file was read as a language file (or does not exist yet). Writing the column of a file that
// is no language file would replace all it holds with nothing.
QString whyLeftAsItIs(const FileStore &store, const QString &name)
{
    if (!store.readError().isEmpty())
        return QStringLiteral("Cannot read %1: %2").arg(name, store.readError());
    if (store.holdsNul())
        return QStringLiteral("%1 is not a language file (it holds NUL bytes); it was not "
                              "loaded, and Save leaves it as it is")
                .arg(name);
    if (store.holdsText() && !hasKeys(store))
        return QStringLiteral("%1 holds no key (is it a language file?); Save leaves it as it is")
                .arg(name);
    return {};
}

QStringList mergeFile(TranslationTable &table, int language, const LanguageFile &file,
                      Encoding encoding, const CodePage &codePage)
{
    QStringList warnings;
    const FileStore store = FileStore::read(file.path, encoding, codePage);
    const QString leftAsItIs = whyLeftAsItIs(store, file.name);
    table.setLanguageFile(language, file.path, leftAsItIs.isEmpty());
    table.setLanguageFileStamp(language, store.digest());
    if (!leftAsItIs.isEmpty())
        return { leftAsItIs };
    if (store.hasTrailingByte())
        warnings << QStringLiteral("%1: the file ends in half a UTF-16 character, which was ignored")
                            .arg(file.name);
    if (store.invalidUtf8Values() > 0)
        warnings << QStringLiteral("%1: %2 value(s) not valid UTF-8, read as ANSI text instead")
                            .arg(file.name)
                            .arg(store.invalidUtf8Values());
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries) {
            const int row = table.findOrAppendRow(section.name, entry.key);
            if (table.value(row, language).has_value()) {
                warnings << QStringLiteral("%1: [%2] %3 occurs more than once; the first value is used")
                                    .arg(file.name, section.name, entry.key);
                continue;
            }
            table.setValue(row, language, entry.value);
        }
    }
    return warnings;
}

// Two list items naming one file would each have a column; Save refuses to write it twice.
QStringList sameFileWarnings(const QList<LanguageFile> &files)
{
    QStringList warnings;
    QHash<QString, QString> firstNames;
    for (const LanguageFile &file : files) {
        const QString identity = fileIdentity(file.path);
        const auto first = firstNames.constFind(identity);
        if (first == firstNames.cend())
            firstNames.insert(identity, file.name);
        else
            warnings << QStringLiteral("%1 and %2 are the same file; Save will not write it twice")
                                .arg(*first, file.name);
    }
    return warnings;
}

} // namespace

QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage)
{
    QStringList names;
    for (const LanguageFile &file : files)
        names << file.name;
    setLanguageFields(table, names);
    table.open();
    QStringList warnings = sameFileWarnings(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        warnings += mergeFile(table, int(i), files[i], encoding, codePage);
    }
    return warnings;
}

void setLanguageFields(TranslationTable &table, const QStringList &names)
{
    table.close();
    while (table.fieldCount() > TranslationTable::FixedFieldCount)
        table.removeLastField();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 0)
            table.renameField(TranslationTable::FixedFieldCount - 1, names[i]);
        else
            table.addLanguageField(names[i]);
    }
}
