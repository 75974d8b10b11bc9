/*
 * Fills a translation memory from files of several kinds and turns a loaded table into a TMX
 * document. addMemoryFile() picks the reader by the name's form, and each reader parses its input
 * completely before the first segment is added, so a file that fails to parse adds nothing. Sets
 * of language files pass through a TranslationTable and addTable(), which callers with a table of
 * their own can use directly. Errors are thrown, while warnings come back only from language file
 * sets.
 */
#include "memory_files.h"

#include "tmx.h"
#include "translation_memory.h"

#include <inconsistency.h>
#include <language_file.h>
#include <load.h>
#include <translation_table.h>
#include <verbatrix_error.h>
#include <xliff.h>

#include <QFile>
#include <QFileInfo>

namespace {

QString rowName(const RowNames &row)
{
    return QStringLiteral("[%1] %2").arg(row.section, row.key);
}

void addTableColumn(TranslationMemory &memory, const TranslationTable &table, int reference,
    int language)
{
    // File name and language code are the same for the whole column, so they are worked out once,
    // before the rows.
    const QString file = table.fieldName(TranslationTable::languageField(language));
    const QString code = languageOfFile(file);
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> source = table.valueView(row, reference);
        const std::optional<QStringView> text = table.valueView(row, language);
        // The dereferences below depend on this test turning down rows where either text is
        // missing.
        if (isTranslation(source, text))
            memory.add(*source, *text, code, file, rowName(table.row(row)));
    }
}

std::unique_ptr<QFile> openMemoryFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file->errorString()));
    return file;
}

QStringList addLanguageFileSet(
    TranslationMemory &memory, const QString &set, const MemoryFileOptions &options)
{
    // Empty parts do not count, so "en.lng," is one name and is refused below.
    const QStringList names = set.split(u',', Qt::SkipEmptyParts);
    if (names.size() < 2)
        throw Error(QStringLiteral("%1: a memory of language files needs the reference file "
                                   "and its translations, joined by commas")
                        .arg(set));
    // Checked before the pointer is dereferenced for loading.
    if (!options.codePage)
        throw Error(QStringLiteral("%1: no code page to read language files in").arg(set));
    const QList<LanguageFile> files = languageFiles(names, options.baseFolder);
    // Every file is looked for before any is loaded, so a missing one ends the call with the
    // memory unchanged.
    for (const LanguageFile &file : files) {
        if (!QFileInfo::exists(file.path))
            throw Error(QStringLiteral("Cannot open file \"%1\". No such file").arg(file.path));
    }
    TranslationTable table;
    const QStringList warnings
        = loadLanguageFiles(table, files, options.encoding, *options.codePage, options.encodingChoiceName);
    // Column 0 is the reference because the first name of the set is the reference file.
    addTable(memory, table, 0);
    return warnings;
}

void addXliff(TranslationMemory &memory, const QString &path)
{
    const std::unique_ptr<QFile> file = openMemoryFile(path);
    const XliffDocument document = readXliff(*file, path);
    // Each segment is stored under the target language, so a document without one is refused
    // before anything is added.
    if (document.file.targetLanguage.isEmpty())
        throw Error(QStringLiteral("%1:%2: the <file> has no target-language")
                        .arg(path, QString::number(document.fileLine)));
    for (const XliffUnit &unit : document.units) {
        if (unit.target)
            memory.add(unit.source, *unit.target, document.file.targetLanguage, path, unit.resname);
    }
}

// The variant that is the unit's source: the one in the reference's language, else the one
// in the unit's source language, else (a source language of "*all*") the first.
int sourceVariant(const TmxUnit &unit, const QString &referenceLanguage)
{
    // The order is the priority: the unit's own source language is tried only when no variant
    // matches the reference's.
    const QString wanted[] = { referenceLanguage, unit.sourceLanguage };
    for (const QString &language : wanted) {
        if (language.isEmpty())
            continue;
        for (qsizetype i = 0; i < unit.variants.size(); ++i) {
            if (sameLanguage(unit.variants[i].language, language))
                return int(i);
        }
    }
    // A result of -1 makes addTmx() skip the unit, as when a unit with source "en" has only "de"
    // and "fr" variants and the reference is "it".
    return unit.sourceLanguage == u"*all*" && !unit.variants.isEmpty() ? 0 : -1;
}

void addTmx(TranslationMemory &memory, const QString &path, const QString &referenceLanguage)
{
    const std::unique_ptr<QFile> file = openMemoryFile(path);
    const TmxDocument document = readTmx(*file, path);
    for (const TmxUnit &unit : document.units) {
        const int source = sourceVariant(unit, referenceLanguage);
        if (source < 0)
            continue;
        const QString where = unit.id.isEmpty() ? QStringLiteral("line %1").arg(unit.line) : unit.id;
        for (qsizetype i = 0; i < unit.variants.size(); ++i) {
            // Each other variant becomes a segment of its own: a unit with en, de and fr and the
            // source en adds two.
            if (i != source)
                memory.add(unit.variants[source].text, unit.variants[i].text,
                    unit.variants[i].language, path, where);
        }
    }
}

} // namespace

QString languageOfFile(const QString &name)
{
    const QString code = languageFromFileName(name);
    if (!code.isEmpty())
        return code;
    // Backslashes are turned first because QFileInfo does not split at them on every platform.
    // Only the last suffix is cut: "old\my.texts.lng" gives "my.texts".
    return QFileInfo(QString(name).replace(u'\\', u'/')).completeBaseName();
}

void addTable(TranslationMemory &memory, const TranslationTable &table, int reference)
{
    for (int language = 0; language < table.languageCount(); ++language) {
        if (language != reference)
            addTableColumn(memory, table, reference, language);
    }
}

TmxDocument tableAsTmx(const TranslationTable &table, int reference)
{
    QStringList languages;
    // Kept in column order, so that a column's number also finds its language code below.
    for (int language = 0; language < table.languageCount(); ++language)
        languages << languageOfFile(table.fieldName(TranslationTable::languageField(language)));
    TmxDocument document;
    document.sourceLanguage = languages[reference];
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> source = table.valueView(row, reference);
        // A row without a reference text gives no unit, even if other columns have one.
        if (!source || source->isEmpty())
            continue;
        TmxUnit unit;
        unit.id = xliffResname(table.row(row).section, table.row(row).key);
        // The reference's text goes first, under the same code as the document's source language,
        // which lets sourceVariant() find it when the document is read back.
        unit.variants.append({ languages[reference], source->toString() });
        for (int language = 0; language < table.languageCount(); ++language) {
            const std::optional<QStringView> text = table.valueView(row, language);
            if (language != reference && isTranslation(source, text))
                unit.variants.append({ languages[language], text->toString() });
        }
        // The unit is kept even when no column translates it; it then holds the reference's text
        // alone.
        document.units.append(unit);
    }
    return document;
}

QStringList addMemoryFile(
    TranslationMemory &memory, const QString &file, const MemoryFileOptions &options)
{
    // The comma is tested before the suffix, so any name containing one is read as a set of
    // language files, whatever it ends in.
    if (file.contains(u','))
        return addLanguageFileSet(memory, file, options);
    // Lower case makes "OLD.TMX" match as well.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"tmx")
        addTmx(memory, file, options.sourceLanguage);
    else if (suffix == u"xlf" || suffix == u"xliff")
        addXliff(memory, file);
    else
        throw Error(QStringLiteral("%1: a memory file is a TMX document (.tmx), an XLIFF "
                                   "document (.xlf) or language files joined by commas")
                        .arg(file));
    return {};
}
