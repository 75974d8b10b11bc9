#include "load.h"

#include "cells_digest.h"
#include "parallel_in_order.h"
#include "worker_code_page.h"

#include <file_store.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QFileInfo>

#include <vector>

namespace {

// Files after the first are read and matched on worker threads, at most this many at once. Each
// holds its file's bytes and the column it fills while it reads (a few megabytes for a big
// file), so more workers buy little speed for much memory.
constexpr qsizetype ReadingAhead = 8;

using Names = std::pair<QString, QString>; // section, key

// The rows the first file made, for the workers that read the other files: it does not change
// while they run, so they share it (the table itself gains rows meanwhile).
class KnownRows
{
public:
    KnownRows() = default;
    explicit KnownRows(const TranslationTable &table)
    {
        m_names.reserve(table.rowCount());
        m_index.reserve(table.rowCount());
        m_hashes.reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row) {
            m_names.append(Names { table.row(row).section, table.row(row).key });
            m_index.insert(m_names.back(), row);
            m_hashes.push_back(CellsDigest::nameHashes(m_names.back().first, m_names.back().second));
        }
    }

    int count() const { return int(m_names.size()); }
    CellsDigest::NameHashes nameHashes(int row) const { return m_hashes[row]; }

    // The row of these names, or -1. Translations list their keys mostly in the reference's
    // order, so the row after the one found last is tried before the index.
    int find(QStringView section, QStringView key, int guess) const
    {
        if (guess < count() && m_names[guess].second == key && m_names[guess].first == section)
            return guess;
        return m_index.value(Names { section.toString(), key.toString() }, -1);
    }

private:
    QList<Names> m_names; // by row
    QHash<Names, int> m_index;
    std::vector<CellsDigest::NameHashes> m_hashes; // by row
};

// One file as read and matched against the known rows on a worker thread.
struct ReadFile
{
    // Why Save leaves the file as it is; then its column holds nothing of it.
    QString leftAsItIs;
    QByteArray digest;
    LanguageFileForm form;
    QStringList warnings;
    TextColumn known; // the values of the known rows
    QList<std::pair<Names, QString>> added; // names without a known row, value
};

// Why Save must leave the file as it is, its column holding none of its text; empty when the
// file was read as a language file (or does not exist yet). Writing the column of a file that
// is no language file would replace all it holds with nothing.
QString whyLeftAsItIs(const FileStore &store, bool hasKeys, const QString &name)
{
    if (!store.readError().isEmpty())
        return QStringLiteral("Cannot read %1: %2").arg(name, store.readError());
    if (store.holdsNul())
        return QStringLiteral("%1 is not a language file (it holds NUL bytes); it was not "
                              "loaded, and Save leaves it as it is")
                .arg(name);
    if (store.holdsText() && !hasKeys)
        return QStringLiteral("%1 holds no key (is it a language file?); Save leaves it as it is")
                .arg(name);
    return {};
}

// A file read in another encoding than it may well be in: one without a byte-order mark where
// the choice is UNICODE, and one that looks like UTF-8 read as ANSI. A file of ASCII alone
// reads the same in every encoding but UTF-16 and needs no hint; nor does the choice Auto.
QString encodingHint(
    const LanguageFile &file, const FileStore &store, Encoding encoding, const CodePage &codePage)
{
    const bool unmarked = encoding == Encoding::Unicode && store.readAs() == Encoding::Ansi
            && store.holdsNonAscii();
    if (!unmarked && !store.looksLikeUtf8())
        return {};
    QString hint = QStringLiteral("%1: %2read as ANSI (%3)")
                           .arg(file.name, unmarked ? QStringLiteral("no byte-order mark; ") : QString(),
                                codePage.name());
    if (store.looksLikeUtf8())
        hint += QStringLiteral("; looks like UTF-8: --encoding utf-8");
    return hint;
}

QStringList storeWarnings(
    const LanguageFile &file, const FileStore &store, Encoding encoding, const CodePage &codePage)
{
    QStringList warnings;
    if (const QString hint = encodingHint(file, store, encoding, codePage); !hint.isEmpty())
        warnings << hint;
    const IgnoredLines &ignored = store.ignoredLines();
    if (ignored.beforeFirstSection > 0)
        warnings << QStringLiteral("%1: %2 line(s) before the first section, not read as keys")
                            .arg(file.name, QString::number(ignored.beforeFirstSection));
    if (ignored.withoutKeyName > 0)
        warnings << QStringLiteral("%1: %2 line(s) with '=' but no key name, not read as keys")
                            .arg(file.name, QString::number(ignored.withoutKeyName));
    if (store.hasTrailingByte())
        warnings << QStringLiteral("%1: the file ends in half a UTF-16 character, which was ignored")
                            .arg(file.name);
    if (store.invalidUtf8Values() > 0)
        warnings << QStringLiteral("%1: %2 value(s) not valid UTF-8, read as ANSI text instead; "
                                           "Save keeps their bytes unless they are edited")
                            .arg(file.name, QString::number(store.invalidUtf8Values()));
    return warnings;
}

LanguageFileForm fileForm(const FileStore &store, Encoding encoding, int duplicates)
{
    LanguageFileForm form;
    // A UTF-8 byte-order mark or the choice Auto decided for the file: Save reads it as that.
    form.encoding = int(store.hasUtf8Mark() || encoding == Encoding::Auto ? store.readAs() : encoding);
    form.utf16 = store.isUtf16();
    form.utf8Mark = store.hasUtf8Mark();
    form.fourByteUtf8 = store.usesFourByteUtf8();
    const IgnoredLines &ignored = store.ignoredLines();
    form.commentLines = ignored.comments;
    form.linesOutsideSections = ignored.beforeFirstSection;
    form.linesWithoutKey = ignored.withoutKeyName + ignored.withoutEquals;
    form.duplicateKeyLines = duplicates;
    form.keptBytesValues = store.invalidUtf8Values();
    return form;
}

// What a file adds, section by section in the order the sections first occur: a section that
// occurs again continues the first one, so its keys come after the first one's.
class AddedBySection
{
public:
    // The part of the section these names belong to; views of one section line share their
    // characters, so the last part is found without a lookup.
    int partFor(QStringView section)
    {
        if (m_last < 0 || section.data() != m_lastHeader.data() || section.size() != m_lastHeader.size()) {
            const QString name = section.toString();
            auto found = m_index.constFind(name);
            if (found == m_index.cend())
                found = m_index.insert(name, appendPart(name));
            m_last = *found;
            m_lastHeader = section;
        }
        return m_last;
    }
    const QString &sectionName(int part) const { return m_parts[part].name; }
    void add(int part, Names names, QString &&value)
    {
        m_parts[part].added.append({ std::move(names), std::move(value) });
    }
    void warn(int part, const QString &warning) { m_parts[part].warnings << warning; }

    void moveInto(ReadFile &result)
    {
        for (Part &part : m_parts) {
            result.added += std::move(part.added);
            result.warnings += std::move(part.warnings);
        }
    }

private:
    struct Part
    {
        QString name;
        QList<std::pair<Names, QString>> added;
        QStringList warnings;
    };
    int appendPart(const QString &name)
    {
        m_parts.append(Part { name, {}, {} });
        return int(m_parts.size()) - 1;
    }

    QList<Part> m_parts;
    QHash<QString, int> m_index;
    int m_last = -1;
    QStringView m_lastHeader;
};

// A key that occurs again in its section keeps its first value. Names are copied only for keys
// without a known row (and for warnings).
ReadFile readFile(const LanguageFile &file, Encoding encoding, const CodePage &codePage,
                  const KnownRows &knownRows)
{
    ReadFile result;
    // Most keys of a translation have a row: their values go straight into the column the
    // table takes over, which has room for as many characters as the file has bytes.
    result.known = TextColumn(knownRows.count());
    if (knownRows.count() > 0) // the first file's keys all make rows of their own
        result.known.reserve(QFileInfo(file.path).size());
    AddedBySection bySection;
    // How often each name came: once, or again (a name given three times is warned of once).
    enum Seen : quint8 { NotYet, Once, Again };
    std::vector<Seen> knownSeen(knownRows.count(), NotYet);
    QHash<Names, Seen> addedSeen;
    int row = -1;
    qsizetype keyCount = 0;
    int duplicates = 0;
    CellsDigest cells;
    const auto visit = [&](QStringView section, QStringView key, QString &&value, int) {
        ++keyCount;
        const int part = bySection.partFor(section);
        const int found = knownRows.find(section, key, row + 1);
        Seen before = NotYet;
        if (found >= 0) {
            row = found;
            before = knownSeen[found];
            knownSeen[found] = before == NotYet ? Once : Again;
            if (before == NotYet)
                cells.add(knownRows.nameHashes(found), value);
        } else {
            Names names { bySection.sectionName(part), key.toString() };
            Seen &seen = addedSeen[names];
            before = seen;
            seen = before == NotYet ? Once : Again;
            if (before == NotYet) {
                cells.add(section, key, value);
                bySection.add(part, std::move(names), std::move(value));
            }
        }
        if (before == NotYet) {
            if (found >= 0)
                result.known.setText(found, value);
            return;
        }
        ++duplicates;
        if (before == Once)
            bySection.warn(part, QStringLiteral("%1: [%2] %3 occurs more than once; the first value is used")
                                         .arg(file.name, section, key));
    };
    const WorkerCodePage worker(codePage);
    FileStore store;
    try {
        store = FileStore::read(file.path, encoding, worker.codePage(), visit);
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Not enough memory to read %1").arg(file.name));
    }
    result.digest = store.digest();
    result.form = fileForm(store, encoding, duplicates);
    result.form.cells = cells.value();
    result.leftAsItIs = whyLeftAsItIs(store, keyCount > 0, file.name);
    if (!result.leftAsItIs.isEmpty()) {
        result.known = TextColumn();
        result.warnings = QStringList { result.leftAsItIs };
        return result;
    }
    result.warnings = storeWarnings(file, store, encoding, worker.codePage());
    bySection.moveInto(result);
    result.known.squeeze();
    return result;
}

// Names without a known row become rows at the end, in list order and file order, unless an
// earlier file added them already.
void mergeFile(TranslationTable &table, int language, const LanguageFile &file, ReadFile &&read,
               QStringList &warnings)
{
    table.setLanguageFile(language, file.path, read.leftAsItIs.isEmpty());
    table.setLanguageFileStamp(language, read.digest);
    table.setLanguageFileForm(language, read.form);
    warnings += read.warnings;
    table.setLanguageColumn(language, std::move(read.known));
    for (auto &[names, value] : read.added)
        table.setValue(table.findOrAppendRow(names.first, names.second), language, value);
}

// Two list items naming one file (a link and its target, two hard links) each have a column;
// Save writes the file once, from the first.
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
            warnings << QStringLiteral("%1 and %2 are the same file; Save writes it once, from %1")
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
    // The template column keeps no file of an earlier Load, which Save would write.
    if (files.isEmpty()) {
        table.setLanguageFile(0, QString());
        return warnings;
    }
    // The first file makes most rows; the others are then read and matched in parallel and
    // merged in list order, so rows, cells and warnings come out as a plain loop gives them.
    mergeFile(table, 0, files[0], readFile(files[0], encoding, codePage, KnownRows()), warnings);
    const KnownRows knownRows(table);
    parallelInOrder(
            files.size() - 1, ReadingAhead,
            [&](qsizetype i) { return readFile(files[i + 1], encoding, codePage, knownRows); },
            [&](qsizetype i, ReadFile &&read) {
                mergeFile(table, int(i + 1), files[i + 1], std::move(read), warnings);
            });
    table.squeeze();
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
