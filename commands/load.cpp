#include "load.h"

#include "cells_digest.h"
#include "parallel_in_order.h"
#include "worker_code_page.h"

#include <file_store.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Files after the first are read and matched on worker threads, this many per thread ahead of
// the one merged: a thread that finishes a file before the one whose turn it is starts the
// next instead of waiting. Only the files being read hold their bytes and room to grow; a file
// read already holds just its column, which the table takes over anyway.
constexpr qsizetype ReadingAheadPerThread = 2;

using Names = std::pair<QString, QString>; // section, key

// Numbers 0, 1, 2, ... (of rows, or of a file's keys) found by the hashes of their names, which
// the cells' digests take anyway: open addressing, at most half of the slots taken.
class NameSlots
{
public:
    NameSlots() = default;
    explicit NameSlots(std::vector<CellsDigest::NameHashes> hashes) : m_hashes(std::move(hashes))
    {
        rebuild();
    }

    int count() const { return int(m_hashes.size()); }
    CellsDigest::NameHashes hashes(int number) const { return m_hashes[number]; }

    // Adds the next number.
    void append(CellsDigest::NameHashes hashes)
    {
        m_hashes.push_back(hashes);
        if (2 * m_hashes.size() > m_slots.size())
            rebuild();
        else
            place(count() - 1);
    }

    // The number with these hashes whose names are the ones looked for (isIt), or -1.
    template <typename IsIt>
    int find(CellsDigest::NameHashes hashes, const IsIt &isIt) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t slot = slotOf(hashes); m_slots[slot] >= 0; slot = (slot + 1) & (m_slots.size() - 1)) {
            const int number = m_slots[slot];
            if (m_hashes[number].key == hashes.key && m_hashes[number].section == hashes.section
                && isIt(number))
                return number;
        }
        return -1;
    }

private:
    size_t slotOf(CellsDigest::NameHashes hashes) const
    {
        quint64 mixed = (quint64(hashes.section) * 0x9E3779B97F4A7C15ULL) ^ quint64(hashes.key);
        mixed ^= mixed >> 29;
        mixed *= 0xBF58476D1CE4E5B9ULL;
        mixed ^= mixed >> 32;
        return size_t(mixed) & (m_slots.size() - 1);
    }
    void place(int number)
    {
        size_t slot = slotOf(m_hashes[number]);
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = number;
    }
    void rebuild()
    {
        size_t slotCount = std::max<size_t>(16, m_slots.size());
        while (slotCount < 2 * m_hashes.size())
            slotCount *= 2;
        m_slots.assign(slotCount, -1);
        for (int number = 0; number < count(); ++number)
            place(number);
    }

    std::vector<CellsDigest::NameHashes> m_hashes; // by number
    std::vector<int> m_slots; // a number, or -1 for a free slot
};

// The rows the first file made, for the workers that read the other files: it does not change
// while they run, so they share it (the table itself gains rows meanwhile).
class KnownRows
{
public:
    KnownRows() = default;
    // The rows of the first file's names (each once), with the hashes of their parts; the names
    // are not copied, and must stay unchanged while this is used.
    KnownRows(const QList<RowNames> &names, std::vector<CellsDigest::NameHashes> hashes)
        : m_names(&names), m_slots(std::move(hashes))
    {
        Q_ASSERT(names.size() == m_slots.count());
    }

    int count() const { return m_slots.count(); }
    CellsDigest::NameHashes nameHashes(int row) const { return m_slots.hashes(row); }

    // The row of these names, or -1; sectionHash is qHash(section). Translations list their
    // keys mostly in the reference's order, so the row after the one found last is tried first.
    int find(QStringView section, size_t sectionHash, QStringView key, int guess) const
    {
        if (guess < count() && isRow(guess, section, key))
            return guess;
        if (count() == 0) // the first file: its reader hashes the key for its own names
            return -1;
        return m_slots.find(CellsDigest::NameHashes { sectionHash, qHash(key) },
                            [&](int row) { return isRow(row, section, key); });
    }

private:
    // Compared in place: once per key of every file, most often the row guessed.
    static bool same(const QString &name, QStringView text)
    {
        return name.size() == text.size()
                && std::memcmp(name.constData(), text.data(), size_t(text.size()) * sizeof(char16_t)) == 0;
    }
    bool isRow(int row, QStringView section, QStringView key) const
    {
        const RowNames &names = (*m_names)[row];
        return same(names.key, key) && same(names.section, section);
    }

    const QList<RowNames> *m_names = nullptr; // by row
    NameSlots m_slots;
};

// Where each key of a file stands, noted while it is read when Load's caller asks for it. The
// lines of names without a known row stay with those names (AddedBySection) until they have rows.
class KeyLineNotes
{
public:
    KeyLineNotes() = default;
    KeyLineNotes(bool keep, int knownRows) : m_keep(keep)
    {
        if (keep)
            m_lines.byRow.reserveRows(knownRows);
    }

    bool isKept() const { return m_keep; }

    // The first key of a known row, at this line.
    void noteKnown(int knownRow, int line)
    {
        if (m_keep)
            m_lines.byRow.set(knownRow, line);
    }
    int lineOfKnown(int knownRow) const { return m_lines.byRow.line(knownRow); }
    // A key given again at this line, first given at firstLine.
    void noteRepeated(QStringView section, QStringView key, int line, int firstLine)
    {
        if (m_keep)
            m_lines.repeated.append({ section.toString(), key.toString(), line, firstLine });
    }

    FileKeyLines take() { return std::move(m_lines); }

private:
    bool m_keep = false;
    FileKeyLines m_lines; // byRow by known row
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
    // Names without a known row, each once, and their values (row i of addedTexts).
    QList<RowNames> addedNames;
    std::vector<CellsDigest::NameHashes> addedHashes;
    TextColumn addedTexts;
    std::vector<int> addedLines; // the line of each added name, where lines are kept
    KeyLineNotes lines;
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
QString encodingHint(const LanguageFile &file, const FileStore &store, Encoding encoding,
                     const CodePage &codePage, EncodingChoiceName choiceName)
{
    const bool unmarked = encoding == Encoding::Unicode && store.readAs() == Encoding::Ansi
            && store.holdsNonAscii();
    if (!unmarked && !store.looksLikeUtf8())
        return {};
    QString hint = QStringLiteral("%1: %2read as ANSI (%3)")
                           .arg(file.name, unmarked ? QStringLiteral("no byte-order mark; ") : QString(),
                                codePage.name());
    if (store.looksLikeUtf8())
        hint += QStringLiteral("; looks like UTF-8: %1").arg(choiceName(Encoding::Utf8));
    return hint;
}

QStringList storeWarnings(const LanguageFile &file, const FileStore &store, Encoding encoding,
                          const CodePage &codePage, EncodingChoiceName choiceName)
{
    QStringList warnings;
    if (const QString hint = encodingHint(file, store, encoding, codePage, choiceName); !hint.isEmpty())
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

void setValue(TextColumn &column, int row, const FileStore::ValueView &value)
{
    if (value.isUtf8)
        column.setUtf8Text(row, value.utf8);
    else
        column.setText(row, value.text);
}

// The value's text, for the digest of the cells (which only a Load for Save takes, whose
// values always come as text).
QStringView textOf(const FileStore::ValueView &value)
{
    Q_ASSERT(!value.isUtf8);
    return value.text;
}

// What a file adds, section by section in the order the sections first occur: a section that
// occurs again continues the first one, so its keys come after the first one's.
class AddedBySection
{
public:
    explicit AddedBySection(TextStorage storage) : m_texts(0, storage) { }

    // Room for the texts of a file whose every key is added.
    void reserve(qsizetype characters) { m_texts.reserve(characters); }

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
    // False when the part holds the key already; firstLine is then the line it was first at.
    bool add(int part, QStringView key, CellsDigest::NameHashes hashes, const FileStore::ValueView &value,
             int line, int &firstLine)
    {
        const auto isIt = [&](int entry) { return m_entries[entry].part == part && m_entries[entry].key == key; };
        if (const int first = m_slots.find(hashes, isIt); first >= 0) {
            firstLine = m_entries[first].line;
            return false;
        }
        const int entry = m_slots.count();
        m_slots.append(hashes);
        m_entries.push_back(Entry { part, line, key.toString() });
        m_parts[part].entries.push_back(entry);
        m_texts.insert(entry);
        setValue(m_texts, entry, value);
        return true;
    }
    void warn(int part, const QString &warning) { m_parts[part].warnings << warning; }

    void moveInto(ReadFile &result, bool withLines)
    {
        std::vector<int> order;
        order.reserve(m_entries.size());
        result.addedNames.reserve(qsizetype(m_entries.size()));
        result.addedHashes.reserve(m_entries.size());
        if (withLines)
            result.addedLines.reserve(m_entries.size());
        for (Part &part : m_parts) {
            for (const int entry : part.entries) {
                order.push_back(entry);
                result.addedNames.append(RowNames { part.name, std::move(m_entries[entry].key) });
                result.addedHashes.push_back(m_slots.hashes(entry));
                if (withLines)
                    result.addedLines.push_back(m_entries[entry].line);
            }
            result.warnings += std::move(part.warnings);
        }
        TextColumn::ReorderBuffer buffer;
        m_texts.reorder(order, buffer);
        m_texts.squeeze();
        result.addedTexts = std::move(m_texts);
    }

private:
    struct Part
    {
        QString name;
        std::vector<int> entries; // in file order
        QStringList warnings;
    };
    struct Entry
    {
        int part;
        int line; // where the key stands in the file
        QString key;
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
    std::vector<Entry> m_entries; // in file order
    NameSlots m_slots; // by entry
    TextColumn m_texts; // by entry
};

// How the column of a file keeps its texts. The first file is read without known rows (so are
// the later ones of a first file without keys, which then keep UTF-16 as well).
TextStorage storageFor(LoadPurpose purpose, Encoding encoding, bool firstFile)
{
    if (encoding != Encoding::Utf8)
        return TextStorage::Utf16;
    if (purpose == LoadPurpose::ReadingAsUtf8 || (purpose == LoadPurpose::LaterAsUtf8 && !firstFile))
        return TextStorage::Utf8;
    return TextStorage::Utf16;
}

// A key that occurs again in its section keeps its first value. Names are copied only for keys
// without a known row (and for warnings).
ReadFile readFile(const LanguageFile &file, Encoding encoding, const CodePage &codePage,
                  const KnownRows &knownRows, bool keepLines, LoadPurpose purpose,
                  EncodingChoiceName choiceName)
{
    const bool digesting = purpose == LoadPurpose::Saving;
    const TextStorage storage = storageFor(purpose, encoding, knownRows.count() == 0);
    ReadFile result;
    result.lines = KeyLineNotes(keepLines, knownRows.count());
    // Every value goes straight into a column the table takes over, which has room for as many
    // characters as the file has bytes: the known rows' column, or where there are none (the
    // first file) the column of the added keys.
    result.known = TextColumn(knownRows.count(), storage);
    AddedBySection bySection(storage);
    if (knownRows.count() > 0)
        result.known.reserve(QFileInfo(file.path).size());
    else
        bySection.reserve(QFileInfo(file.path).size());
    std::vector<bool> knownSeen(knownRows.count());
    // Names given more than once, so that a name given three times is warned of once.
    QSet<Names> warned;
    int row = -1;
    qsizetype keyCount = 0;
    int duplicates = 0;
    CellsDigest cells;
    QStringView hashedSection;
    size_t sectionHash = 0;
    const auto visit = [&](QStringView section, QStringView key, const FileStore::ValueView &value, int line) {
        ++keyCount;
        const int part = bySection.partFor(section);
        if (section.data() != hashedSection.data() || section.size() != hashedSection.size()) {
            hashedSection = section;
            sectionHash = qHash(section);
        }
        const int found = knownRows.find(section, sectionHash, key, row + 1);
        bool again = false;
        int firstLine = 0;
        if (found >= 0) {
            row = found;
            again = knownSeen[found];
            knownSeen[found] = true;
            if (!again) {
                if (digesting)
                    cells.add(knownRows.nameHashes(found), textOf(value));
                setValue(result.known, found, value);
                result.lines.noteKnown(found, line);
            } else {
                firstLine = result.lines.lineOfKnown(found);
            }
        } else {
            const CellsDigest::NameHashes hashes { sectionHash, qHash(key) };
            again = !bySection.add(part, key, hashes, value, line, firstLine);
            if (!again && digesting)
                cells.add(hashes, textOf(value));
        }
        if (!again)
            return;
        result.lines.noteRepeated(section, key, line, firstLine);
        ++duplicates;
        Names names { section.toString(), key.toString() };
        if (!warned.contains(names)) {
            warned.insert(std::move(names));
            bySection.warn(part, QStringLiteral("%1: [%2] %3 occurs more than once; the first value is used")
                                         .arg(file.name, section, key));
        }
    };
    const WorkerCodePage worker(codePage);
    FileStore store;
    try {
        const FileStore::FileDigest fileDigest = digesting ? FileStore::FileDigest::Taken : FileStore::FileDigest::Skipped;
        store = FileStore::readValues(file.path, encoding, worker.codePage(), visit, fileDigest,
                                      storage == TextStorage::Utf8 ? FileStore::Utf8Form::AsBytes
                                                                   : FileStore::Utf8Form::Decoded);
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Not enough memory to read %1").arg(file.name));
    }
    result.digest = store.digest();
    result.form = fileForm(store, encoding, duplicates);
    if (digesting)
        result.form.cells = cells.value();
    result.leftAsItIs = whyLeftAsItIs(store, keyCount > 0, file.name);
    if (!result.leftAsItIs.isEmpty()) {
        result.known = TextColumn();
        result.lines = KeyLineNotes(keepLines, knownRows.count());
        result.warnings = QStringList { result.leftAsItIs };
        return result;
    }
    result.warnings = storeWarnings(file, store, encoding, worker.codePage(), choiceName);
    bySection.moveInto(result, keepLines);
    result.known.squeeze();
    return result;
}

// The pieces of the first file joined in file order, where each section's keys are one run:
// all in one piece, or continued from the end of one piece at the start of the next. Then only
// the keys of a section that goes on into a piece are looked up among the earlier ones; a
// section given again apart from its first run, or a key given again, is refused.
class PieceJoiner
{
public:
    explicit PieceJoiner(TextStorage storage) : m_texts(0, storage) { }

    // Room for about this many keys and units of text in all, so that appending them does
    // not copy what is there.
    void reserve(qsizetype keys, qsizetype units, bool withLines)
    {
        m_names.reserve(keys);
        m_hashes.reserve(size_t(keys));
        m_texts.reserve(units);
        if (withLines)
            m_lines.reserve(size_t(keys));
    }

    // False where the piece cannot simply follow the pieces before it. The lines of its keys
    // (where they are kept) count from its first line, which is line linesBefore + 1 of the file.
    bool append(ReadFile &&piece, int linesBefore)
    {
        const QList<RowNames> &names = piece.addedNames;
        if (names.isEmpty())
            return true;
        // The piece's sections, each once: a run of keys whose names share one section text.
        std::vector<qsizetype> runStarts;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i == 0 || names[i].section.constData() != names[i - 1].section.constData())
                runStarts.push_back(i);
        }
        const bool continues = !m_names.isEmpty() && names.front().section == m_names.back().section;
        const qsizetype firstRunEnd = runStarts.size() > 1 ? runStarts[1] : names.size();
        if (continues) {
            for (qsizetype i = 0; i < firstRunEnd; ++i) {
                const auto isIt = [&](int number) { return m_names[m_lastStart + number].key == names[i].key; };
                if (m_lastKeys.find(piece.addedHashes[size_t(i)], isIt) >= 0)
                    return false;
            }
        }
        for (size_t run = continues ? 1 : 0; run < runStarts.size(); ++run) {
            const QString &section = names[runStarts[run]].section;
            if (m_sections.contains(section))
                return false;
            m_sections.insert(section);
        }
        const qsizetype offset = m_names.size();
        m_names.append(std::move(piece.addedNames));
        m_hashes.insert(m_hashes.end(), piece.addedHashes.begin(), piece.addedHashes.end());
        m_texts.appendColumn(piece.addedTexts);
        for (const int line : piece.addedLines)
            m_lines.push_back(linesBefore + line);
        // The keys of the last section, which the next piece may go on with.
        if (!continues || runStarts.size() > 1) {
            m_lastStart = offset + runStarts.back();
            m_lastKeys = NameSlots();
        }
        for (qsizetype row = std::max(m_lastStart, offset); row < m_names.size(); ++row)
            m_lastKeys.append(m_hashes[size_t(row)]);
        return true;
    }

    void moveInto(ReadFile &result)
    {
        m_texts.squeeze();
        result.addedNames = std::move(m_names);
        result.addedHashes = std::move(m_hashes);
        result.addedTexts = std::move(m_texts);
        result.addedLines = std::move(m_lines);
    }

private:
    QList<RowNames> m_names;
    std::vector<CellsDigest::NameHashes> m_hashes;
    TextColumn m_texts;
    std::vector<int> m_lines; // of each name in the file, where lines are kept
    QSet<QString> m_sections; // each section with keys so far
    qsizetype m_lastStart = 0; // where the keys of the last section begin
    NameSlots m_lastKeys; // those keys, numbered from m_lastStart
};

// The first file read in pieces, or nothing where that is not worth it (a small file, one
// thread) or not possible. Its pieces are parsed on the worker threads at once and joined in
// file order as they come, the lines of their keys (where kept) offset by the lines of the pieces
// before. Only for a Load that does not digest, and never where the file reads other than
// plainly (it cannot be read, is no language file, gives a key twice, comes back to a section:
// readFile() then reads it as before, with its warnings and repeated keys in file order).
std::optional<ReadFile> readFirstFileInPieces(const LanguageFile &file, Encoding encoding,
                                              const CodePage &codePage, bool keepLines,
                                              LoadPurpose purpose, EncodingChoiceName choiceName)
{
    // Below this a piece is not worth a thread.
    constexpr qsizetype BytesPerPiece = 64 * 1024;
    const qsizetype threads = QThreadPool::globalInstance()->maxThreadCount();
    if (purpose == LoadPurpose::Saving || encoding == Encoding::Auto || !codePage.isAsciiCompatible()
        || threads < 2)
        return std::nullopt;
    QFile input(file.path);
    if (!QFileInfo(file.path).isFile() || !input.open(QIODevice::ReadOnly)
        || input.size() < 2 * BytesPerPiece)
        return std::nullopt;
    // A UTF-16 file is parsed whole where its bytes lie (FileStore::linePieces() cuts none).
    const QByteArray start = input.peek(LineSyntax::Utf16LeMark.size());
    if (start.startsWith(LineSyntax::Utf16LeMark) || start.startsWith(LineSyntax::Utf16BeMark))
        return std::nullopt;
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::vector<QByteArrayView> pieces
            = FileStore::linePieces(bytes, std::min(threads, bytes.size() / BytesPerPiece));
    if (pieces.size() < 2)
        return std::nullopt;

    const TextStorage storage = purpose == LoadPurpose::ReadingAsUtf8 && encoding == Encoding::Utf8
            ? TextStorage::Utf8
            : TextStorage::Utf16;
    struct Piece
    {
        FileStore store;
        ReadFile read;
        qsizetype keys = 0;
        bool repeats = false;
    };
    const auto readPiece = [&](qsizetype i) {
        const QByteArrayView bytesOfPiece = pieces[size_t(i)];
        Piece piece;
        AddedBySection added(storage);
        added.reserve(bytesOfPiece.size());
        QStringView hashedSection;
        size_t sectionHash = 0;
        const auto visit = [&](QStringView section, QStringView key, const FileStore::ValueView &value, int line) {
            ++piece.keys;
            const int part = added.partFor(section);
            if (section.data() != hashedSection.data() || section.size() != hashedSection.size()) {
                hashedSection = section;
                sectionHash = qHash(section);
            }
            int firstLine = 0;
            if (!added.add(part, key, CellsDigest::NameHashes { sectionHash, qHash(key) }, value, line, firstLine))
                piece.repeats = true;
        };
        const WorkerCodePage worker(codePage);
        piece.store = FileStore::parsePiece(bytes, bytesOfPiece, encoding, worker.codePage(), visit,
                                            storage == TextStorage::Utf8 ? FileStore::Utf8Form::AsBytes
                                                                         : FileStore::Utf8Form::Decoded);
        added.moveInto(piece.read, keepLines);
        return piece;
    };
    PieceJoiner joiner(storage);
    std::vector<FileStore> stores;
    qsizetype keyCount = 0;
    int linesBefore = 0;
    bool plain = true;
    try {
        const auto join = [&](Piece &&piece) {
            plain = plain && !piece.repeats && joiner.append(std::move(piece.read), linesBefore);
            linesBefore += piece.store.lineCount();
            keyCount += piece.keys;
            stores.push_back(std::move(piece.store));
        };
        // The calling thread reads the first piece while the workers read the others; the room
        // for the whole file's keys and texts is taken after it, as the first piece has them.
        const auto readFirstPiece = [&] {
            Piece piece = readPiece(0);
            const double share = double(bytes.size()) / double(pieces.front().size());
            joiner.reserve(qsizetype(double(piece.read.addedNames.size()) * share * 1.1) + 64,
                           qsizetype(double(piece.read.addedTexts.bufferSize()) * share * 1.1) + 1024,
                           keepLines);
            join(std::move(piece));
        };
        parallelInOrderStarted(
                qsizetype(pieces.size()) - 1, OnePerThread, [&](qsizetype i) { return readPiece(i + 1); },
                readFirstPiece, [&](qsizetype, Piece &&piece) { join(std::move(piece)); });
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Not enough memory to read %1").arg(file.name));
    }
    const FileStore store = FileStore::joined(stores);
    if (!plain || !whyLeftAsItIs(store, keyCount > 0, file.name).isEmpty())
        return std::nullopt;
    ReadFile result;
    result.form = fileForm(store, encoding, 0);
    result.warnings = storeWarnings(file, store, encoding, codePage, choiceName);
    result.known = TextColumn(0, storage);
    result.lines = KeyLineNotes(keepLines, 0);
    joiner.moveInto(result);
    return result;
}

// The first file, which makes the rows: in pieces where it can, else as the others.
ReadFile readFirstFile(const LanguageFile &file, Encoding encoding, const CodePage &codePage,
                       bool keepLines, LoadPurpose purpose, EncodingChoiceName choiceName)
{
    if (std::optional<ReadFile> read = readFirstFileInPieces(file, encoding, codePage, keepLines, purpose, choiceName))
        return std::move(*read);
    return readFile(file, encoding, codePage, KnownRows(), keepLines, purpose, choiceName);
}

// The rows after the known ones, which the files after the first add, found by the hashes of
// their names that the workers took: the table's own index of every row would be built on the
// merging thread while the workers wait for it.
class AddedRows
{
public:
    explicit AddedRows(int firstRow) : m_firstRow(firstRow) { }

    int findOrAppend(TranslationTable &table, const RowNames &names, CellsDigest::NameHashes hashes)
    {
        const int found = m_slots.find(hashes, [&](int number) {
            const RowNames &row = table.row(m_firstRow + number);
            return row.key == names.key && row.section == names.section;
        });
        if (found >= 0)
            return m_firstRow + found;
        m_slots.append(hashes);
        return table.appendRow(names.section, names.key);
    }

private:
    int m_firstRow;
    NameSlots m_slots; // by row - m_firstRow
};

// Names without a known row become rows at the end, in list order and file order, unless an
// earlier file added them already. Where lines are asked for, the file's go into `lines`.
void mergeFile(TranslationTable &table, int language, const LanguageFile &file, ReadFile &&read,
               LoadPurpose purpose, AddedRows &addedRows, QStringList &warnings, FileKeyLines *lines)
{
    if (lines)
        *lines = read.lines.take();
    const auto noteAddedLine = [&](qsizetype i, int row) {
        if (lines && !read.addedLines.empty())
            lines->byRow.set(row, read.addedLines[size_t(i)]);
    };
    table.setLanguageFile(language, file.path, read.leftAsItIs.isEmpty());
    if (purpose == LoadPurpose::Saving)
        table.setLanguageFileStamp(language, read.digest);
    table.setLanguageFileForm(language, read.form);
    warnings += read.warnings;
    if (language == 0) {
        // The table is empty: every name is new, and the file named each once.
        table.appendRows(read.addedNames);
        table.setLanguageColumn(language, std::move(read.addedTexts));
        if (lines)
            lines->byRow.reserveRows(int(read.addedNames.size()));
        for (qsizetype i = 0; i < read.addedNames.size(); ++i)
            noteAddedLine(i, int(i));
        return;
    }
    table.setLanguageColumn(language, std::move(read.known));
    std::vector<int> rows;
    rows.reserve(size_t(read.addedNames.size()));
    for (qsizetype i = 0; i < read.addedNames.size(); ++i) {
        rows.push_back(addedRows.findOrAppend(table, read.addedNames[i], read.addedHashes[size_t(i)]));
        table.setValue(rows.back(), language, read.addedTexts, int(i));
    }
    if (lines)
        lines->byRow.reserveFor(rows);
    for (qsizetype i = 0; i < read.addedNames.size(); ++i)
        noteAddedLine(i, rows[size_t(i)]);
}

// Each readable column now holds what its file's digest of cells was taken of: Save need not
// take it again while the column is unchanged.
void noteCellsVersions(TranslationTable &table)
{
    for (int language = 0; language < table.languageCount(); ++language) {
        if (!table.isLanguageFileReadable(language))
            continue;
        LanguageFileForm form = table.languageFileForm(language);
        form.cellsVersion = table.cellsVersion(language);
        table.setLanguageFileForm(language, form);
    }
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

QStringList load(TranslationTable &table, const QList<LanguageFile> &files, Encoding encoding,
                 const CodePage &codePage, std::vector<FileKeyLines> *lines, LoadPurpose purpose,
                 EncodingChoiceName choiceName = encodingOption)
{
    QStringList names;
    for (const LanguageFile &file : files)
        names << file.name;
    setLanguageFields(table, names);
    table.open();
    QStringList warnings = sameFileWarnings(files);
    if (lines)
        lines->assign(files.size(), FileKeyLines());
    // The template column keeps no file of an earlier Load, which Save would write.
    if (files.isEmpty()) {
        table.setLanguageFile(0, QString());
        return warnings;
    }
    // The first file makes most rows; the others are then read and matched in parallel and
    // merged in list order, so rows, cells and warnings come out as a plain loop gives them.
    // The first file's rows go into the table while the other files are read: making room for
    // them in every column takes as long as reading a file.
    ReadFile first = readFirstFile(files[0], encoding, codePage, lines != nullptr, purpose, choiceName);
    const KnownRows knownRows(first.addedNames, std::move(first.addedHashes));
    AddedRows addedRows(knownRows.count());
    const auto merge = [&](int language, ReadFile &&read) {
        mergeFile(table, language, files[language], std::move(read), purpose, addedRows, warnings,
                  lines ? &(*lines)[language] : nullptr);
    };
    bool firstMerged = false;
    const auto mergeFirst = [&] {
        if (!std::exchange(firstMerged, true))
            merge(0, std::move(first));
    };
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    try {
        parallelInOrderStarted(
                files.size() - 1, ReadingAheadPerThread * threads,
                [&](qsizetype i) {
                    return readFile(files[i + 1], encoding, codePage, knownRows, lines != nullptr,
                                    purpose, choiceName);
                },
                mergeFirst,
                [&](qsizetype i, ReadFile &&read) {
                    mergeFirst();
                    merge(int(i + 1), std::move(read));
                },
                AheadOfThreads::Allowed);
    } catch (...) {
        mergeFirst(); // the table holds what the files before the failing one gave, as before
        throw;
    }
    mergeFirst();
    // Each file's column was squeezed by its worker; what is left is the room the rows' slots
    // keep for the rows added after it. A table only read is thrown away soon, and room never
    // written takes no memory: not worth a copy of every column.
    if (purpose == LoadPurpose::Saving)
        table.squeeze();
    noteCellsVersions(table);
    return warnings;
}

} // namespace

QString encodingOption(Encoding encoding)
{
    return QStringLiteral("--encoding %1").arg(encodingName(encoding).toLower());
}

QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage)
{
    return load(table, files, encoding, codePage, nullptr, LoadPurpose::Saving);
}

QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage,
                              EncodingChoiceName choiceName)
{
    return load(table, files, encoding, codePage, nullptr, LoadPurpose::Saving, choiceName);
}

QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage, LoadPurpose purpose)
{
    return load(table, files, encoding, codePage, nullptr, purpose);
}

QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage,
                              LoadPurpose purpose, std::vector<FileKeyLines> &lines)
{
    return load(table, files, encoding, codePage, &lines, purpose);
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
