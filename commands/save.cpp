#include "save.h"

#include "cells_digest.h"
#include "found_on_thread.h"
#include "language_file.h"
#include "parallel_in_order.h"
#include "save_checks.h"
#include "worker_code_page.h"

#include <file_layout.h>
#include <file_store.h>
#include <line_syntax.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Threads that sync the temporary files: the device takes a few syncs at once, and each
// thread mostly waits for it.
constexpr int SyncingThreads = 8;
// Threads that read the files again to see that they are still what Load read.
constexpr int ReadingThreads = 4;

QString columnName(const TranslationTable &table, int language)
{
    return table.fieldName(TranslationTable::languageField(language));
}

// A column Save writes, and what it knows of its file.
struct Target
{
    int language = 0;
    QString name;
    QString path;
    QString writePath; // path with symbolic links resolved
    QStringList otherLinks; // later list items that are hard links of the file
    Encoding encoding = Encoding::Unicode; // written in
    LanguageFileForm form;
    QByteArray expected; // the stamp the file must still have when it is replaced
    bool asLoaded = true; // the file is still what Load read
    QByteArray cells; // the digest of the column's cells now
    int listNames = 1; // list items that name this file
};

// The encoding a file was read in: a UTF-16 file's, else the choice (UNICODE reads a file
// without byte-order mark as ANSI, and creates a missing one in UNICODE).
Encoding encodingAsRead(const LanguageFileForm &form, bool existed)
{
    if (form.utf16)
        return Encoding::Unicode;
    const Encoding choice = Encoding(form.encoding);
    return choice == Encoding::Unicode && existed ? Encoding::Ansi : choice;
}

// The columns Load read from a file that could be read, each file once (the first column that
// names it).
std::vector<Target> targetsOf(const TranslationTable &table, const SaveOptions &options,
                              QStringList &warnings)
{
    std::vector<Target> targets;
    QHash<QString, size_t> byIdentity;
    for (int language = 0; language < table.languageCount(); ++language) {
        const QString path = table.languageFile(language);
        const std::optional<QByteArray> stamp = table.languageFileStamp(language);
        if (path.isEmpty() || !stamp)
            continue;
        const QString name = columnName(table, language);
        if (!table.isLanguageFileReadable(language)) {
            warnings << QStringLiteral("%1 could not be read at Load; it was not saved").arg(name);
            continue;
        }
        const QString identity = fileIdentity(path);
        const auto first = byIdentity.constFind(identity);
        if (first != byIdentity.cend()) {
            Target &target = targets[*first];
            ++target.listNames;
            if (!QFileInfo(path).isSymLink() && resolvedTarget(path) != target.writePath)
                target.otherLinks << path;
            warnings << QStringLiteral("%1 and %2 are the same file; it was saved once, from %1")
                                .arg(target.name, name);
            continue;
        }
        byIdentity.insert(identity, targets.size());
        Target target;
        target.language = language;
        target.name = name;
        target.path = path;
        target.writePath = resolvedTarget(path);
        target.form = table.languageFileForm(language);
        target.encoding = options.encodingAsRead ? encodingAsRead(target.form, !stamp->isEmpty())
                                                 : options.encoding;
        target.expected = *stamp;
        targets.push_back(target);
    }
    return targets;
}

bool hasValues(const TranslationTable &table, int language)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.valueView(row, language))
            return true;
    }
    return false;
}

// A file that is not there and gets no key is not made, but for the UNICODE file the sorted
// rewrite writes as its byte-order mark alone.
bool needsNoFile(const TranslationTable &table, const Target &target, SaveLayout layout)
{
    return !hasValues(table, target.language)
            && (layout == SaveLayout::KeepLayout || target.encoding != Encoding::Unicode);
}

// Every target must be a regular file (or none yet) that can be written, in a folder that
// can; files with names outside the list are returned.
QStringList checkTargets(const TranslationTable &table, const std::vector<Target> &targets,
                         SaveLayout layout)
{
    QStringList linked;
    for (const Target &target : targets) {
        const TargetFile file = targetFile(target.writePath);
        if (!file.exists && needsNoFile(table, target, layout))
            continue;
        const QString cannot = QStringLiteral("Unable to write to %1: %2").arg(target.name);
        const QString cannotCreate = QStringLiteral("Cannot create file \"%1\". %2")
                                             .arg(QDir::toNativeSeparators(QFileInfo(target.path).absoluteFilePath()));
        if (file.exists && !file.regular)
            throw Error(cannot.arg(QStringLiteral("it is not a regular file")));
        if (file.exists && !file.writable)
            throw Error(cannot.arg(QStringLiteral("the file is read-only")));
        if (!QFileInfo(QFileInfo(target.writePath).absolutePath()).isDir())
            throw Error(cannotCreate.arg(QString::fromStdString(std::generic_category().message(ENOENT))));
        if (!file.folderWritable)
            throw Error(cannotCreate.arg(QString::fromStdString(std::generic_category().message(EACCES))));
        if (!file.exists && QFile::encodeName(QFileInfo(target.writePath).fileName()).size() > file.nameLimit)
            throw Error(cannotCreate.arg(QString::fromStdString(std::generic_category().message(ENAMETOOLONG))));
        if (file.links > target.listNames)
            linked << QStringLiteral("%1 (%2 names)").arg(target.name, QString::number(file.links));
    }
    return linked;
}

// What the file of the list item `name` is now, to compare with a stamp Load recorded: empty
// for no file. room: see currentFileIn(). Throws Error "Cannot read %1: %2" for a file that cannot be read:
// whether it changed since is not known, and overwriting it unread is no answer to that.
QByteArray currentStamp(const QString &name, const QString &path, QByteArray &room)
{
    const CurrentFileIn file = currentFileIn(path, room);
    if (!file.readError.isEmpty())
        throw Error(QStringLiteral("Cannot read %1: %2").arg(name, file.readError));
    if (!file.exists)
        return {};
    return fileDigest(QByteArrayView(room.constData(), file.size));
}

QByteArray currentStamp(const Target &target)
{
    QByteArray room;
    return currentStamp(target.name, target.path, room);
}

// Rooms to read files into and to build files in, each used by one thread at a time and kept
// for the next file: a Save takes fresh memory (and the system's work of mapping it in and
// out again) only for as many files as are read or built at once.
class FileRooms
{
public:
    QByteArray take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty())
            return {};
        QByteArray room = std::move(m_free.back());
        m_free.pop_back();
        return room;
    }
    void giveBack(QByteArray &&room)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(room));
    }

private:
    std::mutex m_mutex;
    std::vector<QByteArray> m_free;
};

// The targets whose file is no longer what `expected` says; the files are read on worker
// threads. beforeCheck runs for each on this thread first.
QList<size_t> changedOnDisk(const std::vector<Target> &targets, FileRooms &rooms,
                            const std::function<void(const QString &)> &beforeCheck = nullptr)
{
    if (beforeCheck) {
        for (const Target &target : targets)
            beforeCheck(target.path);
    }
    QList<size_t> changed;
    parallelInOrder(
            qsizetype(targets.size()), OnePerThread,
            [&](qsizetype i) {
                QByteArray room = rooms.take();
                const Target &target = targets[i];
                const bool isChanged = currentStamp(target.name, target.path, room) != target.expected;
                rooms.giveBack(std::move(room));
                return isChanged;
            },
            [&](qsizetype i, bool isChanged) {
                if (isChanged)
                    changed << size_t(i);
            });
    return changed;
}

QString changedQuestion(const std::vector<Target> &targets, const QList<size_t> &changed,
                        const QString &when)
{
    QStringList names;
    for (const size_t i : changed)
        names << targets[i].name;
    return QStringLiteral("These files were changed, created or removed on disk %1; saving would "
                          "overwrite that:\n%2")
            .arg(when, names.join(u'\n'));
}

// Asks through confirm, or fails with the question when there is no one to ask; false when
// the answer is to cancel.
bool confirmed(const QString &question, const std::function<bool(const QString &)> &confirm)
{
    if (question.isEmpty())
        return true;
    if (!confirm)
        throw Error(question);
    return confirm(question);
}

// The stamps of the targets' files as they are now, read while Save checks the table's names
// and values: on a few worker threads, file after file in list order, which is done before the
// checks are and leaves the other threads to the checks and the files being built.
class StampsBeingRead
{
public:
    explicit StampsBeingRead(const std::vector<Target> &targets) : m_reading(std::make_shared<Reading>())
    {
        for (const Target &target : targets) {
            m_reading->names.push_back(target.name);
            m_reading->paths.push_back(target.path);
            m_reading->stamps.emplace_back();
            m_stamps.push_back(m_reading->stamps.back().get_future());
        }
        const size_t readers = std::min(targets.size(), size_t(ReadingThreads));
        for (size_t reader = 0; reader < readers; ++reader) {
            QThreadPool::globalInstance()->start([reading = m_reading] {
                QByteArray room; // kept from file to file
                for (size_t i = reading->next++; i < reading->paths.size(); i = reading->next++) {
                    try {
                        reading->stamps[i].set_value(currentStamp(reading->names[i], reading->paths[i], room));
                    } catch (...) {
                        reading->stamps[i].set_exception(std::current_exception());
                    }
                }
            });
        }
    }
    // Every file read (the readers own what they use).
    ~StampsBeingRead()
    {
        for (const std::future<QByteArray> &stamp : m_stamps) {
            if (stamp.valid())
                stamp.wait();
        }
    }
    StampsBeingRead(const StampsBeingRead &) = delete;
    StampsBeingRead &operator=(const StampsBeingRead &) = delete;

    // The targets whose file is no longer what `expected` says.
    QList<size_t> changed(const std::vector<Target> &targets)
    {
        QList<size_t> changed;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (m_stamps[i].get() != targets[i].expected)
                changed << i;
        }
        return changed;
    }

private:
    struct Reading
    {
        std::vector<QString> names; // by target
        std::vector<QString> paths;
        std::vector<std::promise<QByteArray>> stamps;
        std::atomic<size_t> next { 0 }; // the next target to read
    };
    std::shared_ptr<Reading> m_reading;
    std::vector<std::future<QByteArray>> m_stamps; // by target
};

// Asks about files changed since Load; the ones the user lets Save overwrite are expected as
// they are now.
bool confirmOverwrite(std::vector<Target> &targets, StampsBeingRead &stamps,
                      const SaveOptions &options)
{
    const QList<size_t> changed = stamps.changed(targets);
    if (changed.isEmpty())
        return true;
    if (!confirmed(changedQuestion(targets, changed, QStringLiteral("since they were loaded")),
                   options.confirmOverwrite))
        return false;
    for (const size_t i : changed) {
        targets[i].expected = currentStamp(targets[i]);
        targets[i].asLoaded = false;
    }
    return true;
}

QString counted(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1StringView(count == 1 ? one : many));
}

QString listed(const QStringList &parts)
{
    if (parts.size() <= 1)
        return parts.value(0);
    return parts.first(parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + parts.back();
}

QString droppedText(const LanguageFileForm &form)
{
    QStringList parts;
    if (form.commentLines > 0)
        parts << counted(form.commentLines, "comment line", "comment lines");
    if (form.linesOutsideSections > 0)
        parts << counted(form.linesOutsideSections, "line outside any section",
                         "lines outside any section");
    if (form.linesWithoutKey > 0)
        parts << counted(form.linesWithoutKey, "line without a key name", "lines without a key name");
    if (form.duplicateKeyLines > 0)
        parts << counted(form.duplicateKeyLines, "duplicate-key line", "duplicate-key lines");
    if (form.utf8Mark)
        parts << QStringLiteral("the UTF-8 byte-order mark");
    return listed(parts);
}

// Picks the layout: asks when the sorted rewrite would drop anything, or reports the losses
// when there is no one to ask. nullopt: cancelled.
std::optional<SaveLayout> chosenLayout(const std::vector<Target> &targets,
                                       const SaveOptions &options, SaveResult &result)
{
    if (options.layout == SaveLayout::KeepLayout)
        return SaveLayout::KeepLayout;
    QList<std::pair<QString, QString>> dropped;
    for (const Target &target : targets) {
        const QString text = droppedText(target.form);
        if (!text.isEmpty())
            dropped.append({ target.name, text });
    }
    if (dropped.isEmpty())
        return SaveLayout::Sorted;
    if (!options.chooseLayout) {
        result.dropped = dropped;
        return SaveLayout::Sorted;
    }
    QStringList parts;
    for (const auto &[name, text] : dropped)
        parts << QStringLiteral("%1 from %2").arg(text, name);
    return options.chooseLayout(QStringLiteral("Save rewrites %1 sorted and drops %2.")
                                        .arg(counted(int(targets.size()), "file", "files"),
                                             listed(parts)));
}

// The rows' names as the sorted rewrite writes them, in the sorted order (a position in it
// names the row order[position] of the table), encoded once for all the files that write names
// alike: in UTF-16LE for UNICODE, else in the code page.
class EncodedNames
{
public:
    EncodedNames(const TranslationTable &table, const std::vector<int> &order, bool utf16,
                 const CodePage &sharedCodePage)
        : m_order(order), m_rows(size_t(table.rowCount()))
    {
        // In pieces of rows on worker threads; a piece's section lines are those of its rows
        // that open a section (the first row, or one whose section differs from the row before).
        constexpr int Piece = 2048;
        const int rowCount = table.rowCount();
        struct Encoded
        {
            QByteArray bytes;
            std::vector<std::pair<qsizetype, int>> sections; // offset in bytes, first position
        };
        parallelInOrder(
                qsizetype((rowCount + Piece - 1) / Piece), OnePerThread,
                [&](qsizetype piece) {
                    const WorkerCodePage worker(sharedCodePage);
                    const LineSyntax::LineEncoder encoder(utf16 ? Encoding::Unicode : Encoding::Ansi,
                                                          worker.codePage());
                    Encoded encoded;
                    const int end = std::min(rowCount, int(piece + 1) * Piece);
                    for (int position = int(piece) * Piece; position < end; ++position) {
                        const RowNames &names = table.row(tableRow(position));
                        if (position == 0 || names.section != table.row(tableRow(position - 1)).section) {
                            encoded.sections.emplace_back(encoded.bytes.size(), position);
                            encoder.appendSectionLine(encoded.bytes, names.section);
                        }
                        const qsizetype start = encoded.bytes.size();
                        encoder.appendKeyStart(encoded.bytes, names.key);
                        m_rows[size_t(position)].keyStart = start;
                        m_rows[size_t(position)].keyLength = int(encoded.bytes.size() - start);
                    }
                    return encoded;
                },
                [&](qsizetype piece, Encoded &&encoded) {
                    const qsizetype base = m_bytes.size();
                    m_bytes += encoded.bytes;
                    const int end = std::min(rowCount, int(piece + 1) * Piece);
                    for (int position = int(piece) * Piece; position < end; ++position)
                        m_rows[size_t(position)].keyStart += base;
                    for (auto &[offset, position] : encoded.sections) {
                        m_sections.push_back(Section { base + offset, 0 });
                        m_rows[size_t(position)].section = int(m_sections.size()) - 1;
                    }
                });
        // A section line runs up to its first row's key start; every row's section is the last
        // one opened.
        int section = -1;
        for (RowBytes &row : m_rows) {
            if (row.section >= 0) {
                section = row.section;
                m_sections[size_t(section)].length = int(row.keyStart - m_sections[size_t(section)].offset);
            }
            row.section = section;
        }
    }

    // The table's row at a position of the sorted order.
    int tableRow(int position) const { return m_order[size_t(position)]; }
    // The section line of the section at a position and a number for it (equal for the rows
    // of one section).
    int section(int position) const { return m_rows[size_t(position)].section; }
    QByteArrayView sectionLine(int section) const
    {
        return QByteArrayView(m_bytes).sliced(m_sections[size_t(section)].offset,
                                              m_sections[size_t(section)].length);
    }
    // "key=" of the row at a position.
    QByteArrayView keyStart(int position) const
    {
        const RowBytes &bytes = m_rows[size_t(position)];
        return QByteArrayView(m_bytes).sliced(bytes.keyStart, bytes.keyLength);
    }

private:
    struct RowBytes
    {
        qsizetype keyStart = 0;
        int keyLength = 0;
        int section = -1;
    };
    struct Section
    {
        qsizetype offset = 0;
        int length = 0;
    };
    const std::vector<int> &m_order;
    QByteArray m_bytes;
    std::vector<RowBytes> m_rows; // by position
    std::vector<Section> m_sections;
};

// Values read with the ANSI fallback and not edited keep their bytes in the sorted rewrite,
// which takes them from the file.
bool keepsValueBytes(const Target &target)
{
    return target.form.keptBytesValues > 0 && target.encoding != Encoding::Unicode;
}

// The file's bytes as the sorted rewrite writes them; current: the file's bytes, read only
// where values keep their bytes (keepsValueBytes), else for their size alone, or empty with
// the old size given as oldSize. The rows come in the sorted order of `names` and are checked,
// so the keys come section by section with no name twice, as FileBytes takes them.
QByteArray sortedBytes(const TranslationTable &table, const Target &target,
                       const QByteArray &current, const CodePage &codePage,
                       const EncodedNames &names, QByteArray room, qint64 oldSize = -1)
{
    const std::optional<FileLayout> layout = keepsValueBytes(target)
            ? std::optional(FileLayout::parse(current, Encoding(target.form.encoding), codePage))
            : std::nullopt;
    const qsizetype expectedSize = oldSize >= 0 ? qsizetype(oldSize) : current.size();
    FileBytes bytes(target.encoding, codePage,
                    target.form.fourByteUtf8 && target.encoding == Encoding::Utf8,
                    expectedSize + expectedSize / 8, std::move(room));
    int section = -1;
    for (int position = 0; position < table.rowCount(); ++position) {
        const int row = names.tableRow(position);
        const std::optional<QStringView> value = table.valueView(row, target.language);
        if (!value)
            continue;
        if (names.section(position) != section) {
            section = names.section(position);
            bytes.startSection(names.sectionLine(section));
        }
        const std::optional<QByteArray> kept = layout
                ? layout->keptValueBytes(table.row(row).section, table.row(row).key, *value)
                : std::nullopt;
        if (kept)
            bytes.appendKeyKeepingBytes(names.keyStart(position), *value, *kept);
        else
            bytes.appendKey(names.keyStart(position), *value);
    }
    return bytes.take();
}

QByteArray keptLayoutBytes(const TranslationTable &table, const Target &target,
                           const QByteArray &current, const CodePage &codePage, int *lost)
{
    const FileLayout layout = FileLayout::parse(current, Encoding(target.form.encoding), codePage);
    LayoutEdit edit(layout);
    for (int row = 0; row < table.rowCount(); ++row) {
        if (const std::optional<QStringView> value = table.valueView(row, target.language)) {
            const RowNames &data = table.row(row);
            edit.setValue(data.section, data.key, *value);
        }
    }
    const bool fourByte = (target.form.fourByteUtf8 || layout.usesFourByteUtf8())
            && target.encoding == Encoding::Utf8;
    return edit.bytes(target.encoding, codePage, fourByte, lost);
}

// Every target's digest of cells: the one its form holds while the column is unchanged since
// that was taken, else taken now, in pieces of rows on worker threads (each row's names hashed
// once for all the columns).
void takeColumnDigests(const TranslationTable &table, std::vector<Target> &targets)
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < targets.size(); ++i) {
        const LanguageFileForm &form = targets[i].form;
        if (!form.cells.isEmpty() && form.cellsVersion == table.cellsVersion(targets[i].language))
            targets[i].cells = form.cells;
        else
            changed.push_back(i);
    }
    if (changed.empty())
        return;
    constexpr int Piece = 4096;
    const int rows = table.rowCount();
    std::vector<CellsDigest> digests(changed.size());
    parallelInOrder(
            qsizetype((rows + Piece - 1) / Piece), OnePerThread,
            [&](qsizetype piece) {
                std::vector<CellsDigest> cells(changed.size());
                const int end = std::min(rows, int(piece + 1) * Piece);
                for (int row = int(piece) * Piece; row < end; ++row) {
                    std::optional<CellsDigest::NameHashes> names;
                    for (size_t c = 0; c < changed.size(); ++c) {
                        const std::optional<QStringView> value = table.valueView(row, targets[changed[c]].language);
                        if (!value)
                            continue;
                        if (!names)
                            names = CellsDigest::nameHashes(table.row(row).section, table.row(row).key);
                        cells[c].add(*names, *value);
                    }
                }
                return cells;
            },
            [&](qsizetype, std::vector<CellsDigest> &&cells) {
                for (size_t c = 0; c < changed.size(); ++c)
                    digests[c].add(cells[c]);
            });
    for (size_t c = 0; c < changed.size(); ++c)
        targets[changed[c]].cells = digests[c].value();
}

// Keeping layout, a column as Load filled it, written in the form it was read in, gives the
// bytes Load read: its file is not read again, nor written, so its texts need no checks.
bool isAsRead(const Target &target)
{
    return target.asLoaded && target.cells == target.form.cells
            && target.encoding == encodingAsRead(target.form, !target.expected.isEmpty());
}

// The columns of the targets `pick` takes, for the checks of their names and values.
struct Columns
{
    std::vector<int> languages;
    std::vector<Encoding> encodings;
};

template <typename Pick>
Columns columnsOf(const std::vector<Target> &targets, const Pick &pick)
{
    Columns columns;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (pick(i)) {
            columns.languages.push_back(targets[i].language);
            columns.encodings.push_back(targets[i].encoding);
        }
    }
    return columns;
}

void checkColumns(SaveChecks &checks, const Columns &columns)
{
    checks.checkStorable(columns.languages);
    checks.checkNamesStayDistinct(columns.languages, columns.encodings);
}

// A file's new bytes, built on a worker thread.
struct BuiltFile
{
    SavedFile::Outcome outcome = SavedFile::Unchanged;
    QByteArray bytes; // empty when unchanged
    QByteArray stamp; // of the bytes
    QByteArray cells; // the column's digest
    int lost = 0; // characters of the file's own lines the code page lacks
};

// The sorted rows' names, for the sorted rewrite: one EncodedNames for the files written in
// UNICODE, one for the others.
struct SortedNames
{
    std::optional<EncodedNames> utf16;
    std::optional<EncodedNames> inCodePage;

    const EncodedNames &of(Encoding encoding) const
    {
        return encoding == Encoding::Unicode ? *utf16 : *inCodePage;
    }
};

// The sorted rewrite's order of the rows and their names encoded in it.
struct SortedRows
{
    std::vector<int> order;
    SortedNames names; // referring to order
};

// The sorted rows, found on a thread of its own while Save checks the table and asks its
// questions, which only read it too; the rows are put in that order only once the files are
// built. Its groups of sections are sorted and the names encoded on the worker threads (the
// thread waits for them, which a worker must not: with one core the pool has only one thread).
class SortedRowsBeingFound
{
public:
    // utf16Names, codePageNames: which of SortedNames the files written need.
    SortedRowsBeingFound(const TranslationTable &table, const QCollator &collator,
                         bool utf16Names, bool codePageNames, const CodePage &sharedCodePage)
        : m_found([utf16Names, codePageNames, &table, &sharedCodePage,
                   own = alikeCollator(collator)](SortedRows &found) {
              found.order = table.sortedOrder(own, onWorkers);
              if (utf16Names)
                  found.names.utf16.emplace(table, found.order, true, sharedCodePage);
              if (codePageNames)
                  found.names.inCodePage.emplace(table, found.order, false, sharedCodePage);
          })
    {
    }

    // Waits until they are found (rethrowing what went wrong, at every call), then gives them.
    const std::vector<int> &order() const { return m_found.get().order; }
    const SortedNames &names() const { return m_found.get().names; }

private:
    static void onWorkers(int count, const std::function<void(int)> &job)
    {
        parallelInOrder(
                count, OnePerThread,
                [&](qsizetype i) {
                    job(int(i));
                    return true;
                },
                [](qsizetype, bool) {});
    }

    FoundOnThread<SortedRows> m_found;
};

BuiltFile bytesOf(const TranslationTable &table, const Target &target, SaveLayout layout,
                  const CodePage &sharedCodePage, const CurrentFile &current,
                  const SortedNames *names, FileRooms *rooms = nullptr);

// The sorted rewrite of a file Save knows by its digest (it was there and could be read, and
// its values keep no bytes of it): the new bytes are built without reading the file, and a
// file whose digest they do not have is not read at all. Only new bytes of the file's digest
// are compared with the file's bytes, to tell whether they are the same. The new bytes are
// built in a room of `rooms`, which the caller gives back.
BuiltFile sortedFileOfDigest(const TranslationTable &table, const Target &target,
                             const CodePage &sharedCodePage, const SortedNames &names,
                             FileRooms &rooms, qint64 oldSize)
{
    BuiltFile built;
    built.cells = target.cells;
    {
        const WorkerCodePage worker(sharedCodePage);
        built.bytes = sortedBytes(table, target, {}, worker.codePage(), names.of(target.encoding),
                                  rooms.take(), oldSize);
    }
    built.stamp = fileDigest(built.bytes);
    built.outcome = SavedFile::Written;
    if (built.stamp != target.expected)
        return built;
    QByteArray room = rooms.take();
    const auto giveBackRoom = qScopeGuard([&] { rooms.giveBack(std::move(room)); });
    const CurrentFileIn current = currentFileIn(target.path, room);
    if (!current.readError.isEmpty())
        throw Error(QStringLiteral("Cannot read %1: %2").arg(target.name, current.readError));
    if (current.exists && QByteArrayView(room.constData(), current.size) == QByteArrayView(built.bytes)) {
        rooms.giveBack(std::move(built.bytes));
        return BuiltFile { SavedFile::Unchanged, {}, {}, target.cells };
    }
    if (!current.exists) {
        if (needsNoFile(table, target, SaveLayout::Sorted))
            return BuiltFile { SavedFile::Unchanged, {}, {}, target.cells };
        built.outcome = SavedFile::Created;
    }
    return built;
}

// names: for the sorted rewrite. The file is read into a room of `rooms`, and its new bytes
// built in one, which the caller gives back.
BuiltFile builtFile(const TranslationTable &table, const Target &target, SaveLayout layout,
                    const CodePage &sharedCodePage, const SortedNames *names, FileRooms &rooms)
{
    if (layout == SaveLayout::KeepLayout && isAsRead(target))
        return BuiltFile { SavedFile::Unchanged, {}, {}, target.cells };
    if (layout == SaveLayout::Sorted && !keepsValueBytes(target)) {
        const qint64 oldSize = digestedSize(target.expected);
        if (oldSize >= 0)
            return sortedFileOfDigest(table, target, sharedCodePage, *names, rooms, oldSize);
    }
    CurrentFile current;
    QByteArray room = rooms.take();
    const CurrentFileIn read = currentFileIn(target.path, room);
    room.truncate(read.size);
    current = CurrentFile { read.exists, read.readError, std::move(room) };
    const auto giveBackRoom = qScopeGuard([&] { rooms.giveBack(std::move(current.bytes)); });
    BuiltFile built = bytesOf(table, target, layout, sharedCodePage, current, names, &rooms);
    built.cells = target.cells;
    return built;
}

BuiltFile bytesOf(const TranslationTable &table, const Target &target, SaveLayout layout,
                  const CodePage &sharedCodePage, const CurrentFile &current,
                  const SortedNames *names, FileRooms *rooms)
{
    if (!current.readError.isEmpty())
        throw Error(QStringLiteral("Cannot read %1: %2").arg(target.name, current.readError));
    if (!current.exists && needsNoFile(table, target, layout))
        return {};
    const WorkerCodePage worker(sharedCodePage);
    BuiltFile built;
    built.bytes = layout == SaveLayout::Sorted
            ? sortedBytes(table, target, current.bytes, worker.codePage(), names->of(target.encoding),
                          rooms ? rooms->take() : QByteArray())
            : keptLayoutBytes(table, target, current.bytes, worker.codePage(), &built.lost);
    if (current.exists && built.bytes == current.bytes)
        return {};
    built.outcome = current.exists ? SavedFile::Written : SavedFile::Created;
    built.stamp = fileDigest(built.bytes);
    return built;
}

// Keeping layout, the files of the columns edited since Load are built while Save checks the
// table and asks its questions (the table does not change until they are written). A file built
// ahead stands only if the file it was built from is still what Save expects when its turn
// comes; else, or if building it failed, it is built again then, as any other. Built before the
// columns' digests are taken, so a column whose cells changed and came back (which its digest
// tells) is built too; it is not taken then.
class BuiltAhead
{
public:
    BuiltAhead(const TranslationTable &table, const std::vector<Target> &targets,
               const CodePage &sharedCodePage)
        : m_files(targets.size()), m_done(targets.size())
    {
        for (size_t i = 0; i < targets.size(); ++i) {
            if (!mayBeWritten(table, targets[i]))
                continue;
            auto promise = std::make_shared<std::promise<File>>();
            m_files[i] = promise->get_future();
            QThreadPool::globalInstance()->start([promise, &table, &sharedCodePage, target = targets[i]] {
                try {
                    promise->set_value(built(table, target, sharedCodePage));
                } catch (...) {
                    promise->set_value(File());
                }
            });
        }
    }
    ~BuiltAhead() { waitForAll(); }
    BuiltAhead(const BuiltAhead &) = delete;
    BuiltAhead &operator=(const BuiltAhead &) = delete;

    // Waits for the files being built (on this thread, never on a worker: a worker waiting for
    // one queued behind it would wait for ever on one core).
    void waitForAll()
    {
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (m_files[i].valid())
                m_done[i] = m_files[i].get();
        }
    }

    // The target's file as built ahead, if it stands; call waitForAll() first. Each target's
    // file is taken once, on any thread.
    std::optional<BuiltFile> take(size_t i, const Target &target)
    {
        File &done = m_done[i];
        if (!done.usable || done.from != target.expected || isAsRead(target))
            return std::nullopt;
        done.usable = false;
        BuiltFile file = std::move(done.file);
        file.cells = target.cells;
        return file;
    }

private:
    // Not as read at the column's version of Load: its digest, not taken yet, may still tell
    // it is.
    static bool mayBeWritten(const TranslationTable &table, const Target &target)
    {
        Target atLoad = target;
        atLoad.cells = target.form.cells;
        return target.form.cells.isEmpty()
                || target.form.cellsVersion != table.cellsVersion(target.language) || !isAsRead(atLoad);
    }

    struct File
    {
        bool usable = false;
        QByteArray from; // the stamp of the file it was built from
        BuiltFile file;
    };

    static File built(const TranslationTable &table, const Target &target, const CodePage &sharedCodePage)
    {
        File ahead;
        try {
            const CurrentFile current = currentFile(target.path);
            if (!current.readError.isEmpty())
                return ahead;
            ahead.from = current.exists ? fileDigest(current.bytes) : QByteArray();
            ahead.file = bytesOf(table, target, SaveLayout::KeepLayout, sharedCodePage, current,
                                 nullptr);
            ahead.usable = true;
        } catch (...) {
            // Built again in its turn, which reports what went wrong.
        }
        return ahead;
    }

    std::vector<std::future<File>> m_files; // by target; none for the files not built ahead
    std::vector<File> m_done; // by target, once waited for
};

// What Load would find in the file now.
LanguageFileForm formAfterSave(LanguageFileForm form, Encoding encoding, SaveLayout layout)
{
    const bool sameForm = encoding == Encoding::Unicode
            ? form.utf16
            : !form.utf16 && Encoding(form.encoding) == encoding;
    form.encoding = int(encoding);
    form.utf16 = encoding == Encoding::Unicode;
    if (encoding == Encoding::Unicode)
        form.keptBytesValues = 0;
    if (layout == SaveLayout::Sorted) {
        form.commentLines = form.linesOutsideSections = form.linesWithoutKey = 0;
        form.duplicateKeyLines = 0;
        form.utf8Mark = false;
    } else {
        form.utf8Mark = form.utf8Mark && (sameForm || encoding == Encoding::Utf8);
    }
    return form;
}

QStringList itemsWithoutColumn(const TranslationTable &table, const QStringList &items)
{
    QStringList missing;
    for (const QString &item : items) {
        bool found = false;
        for (int language = 0; language < table.languageCount() && !found; ++language)
            found = columnName(table, language) == item;
        if (!found)
            missing << QStringLiteral("%1 has no column yet (Load to make one); it was not saved")
                               .arg(item);
    }
    return missing;
}

// Replaces the files one after the other, in list order (pending: by target, null for the
// files left as they are); a failure names what was saved before it.
void replaceAll(const std::vector<std::unique_ptr<PendingFile>> &pending,
                const std::vector<Target> &targets)
{
    QStringList replaced;
    QSet<QString> folders;
    const auto syncFolders = qScopeGuard([&] {
        for (const QString &folder : std::as_const(folders))
            syncFolder(folder);
    });
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i])
            continue;
        folders.insert(QFileInfo(targets[i].writePath).absolutePath());
        try {
            pending[i]->replace(targets[i].otherLinks);
        } catch (const Error &error) {
            if (replaced.isEmpty())
                throw;
            throw Error(QStringLiteral("%1; saved before it: %2").arg(error.message(), replaced.join(QStringLiteral(", "))));
        }
        replaced << targets[i].name;
    }
}

} // namespace

QString droppedBySortedRewrite(const TranslationTable &table, int language)
{
    return droppedText(table.languageFileForm(language));
}

SaveResult saveLanguageFiles(TranslationTable &table, const SaveOptions &options,
                             const QCollator &collator)
{
    Q_ASSERT(options.codePage);
    SaveResult result;
    if (!table.isOpen())
        return result;
    std::vector<Target> targets = targetsOf(table, options, result.warnings);
    FileRooms rooms;
    std::optional<SortedRowsBeingFound> sortedRows;
    if (options.layout == SaveLayout::Sorted) {
        const auto written = [&](bool utf16) {
            return std::any_of(targets.begin(), targets.end(), [&](const Target &target) {
                return (target.encoding == Encoding::Unicode) == utf16;
            });
        };
        sortedRows.emplace(table, collator, written(true), written(false), *options.codePage);
    }
    const bool keepLayout = options.layout == SaveLayout::KeepLayout;
    // Started first: a file built ahead is what the rest of Save waits for.
    std::optional<BuiltAhead> builtAhead;
    if (keepLayout)
        builtAhead.emplace(table, targets, *options.codePage);
    StampsBeingRead stamps(targets);
    takeColumnDigests(table, targets);
    // Keeping layout, the columns still as read are not written (unless their files changed on
    // disk since Load, see below).
    std::vector<bool> asRead;
    for (const Target &target : targets)
        asRead.push_back(keepLayout && isAsRead(target));
    SaveChecks checks(table, *options.codePage); // the rows stay as they are until the sort below
    checkColumns(checks, columnsOf(targets, [&](size_t i) { return !asRead[i]; }));
    // Judged for the sorted rewrite, which makes every file the other way makes.
    const QStringList linked = checkTargets(table, targets, SaveLayout::Sorted);

    result.cancelled = true;
    if (!confirmOverwrite(targets, stamps, options))
        return result;
    // A column as read whose file another program changed is written into that file after all.
    checkColumns(checks, columnsOf(targets, [&](size_t i) { return asRead[i] && !targets[i].asLoaded; }));
    const std::optional<SaveLayout> layout = chosenLayout(targets, options, result);
    if (!layout)
        return result;
    const Columns written = columnsOf(targets, [&](size_t i) { return !asRead[i] || !targets[i].asLoaded; });
    if (!confirmed(checks.lossQuestion(written.languages, written.encodings), options.confirmLoss))
        return result;
    if (!linked.isEmpty()
        && !confirmed(QStringLiteral("These files have other names (hard links) that are not in "
                                     "the list; saving gives the listed name a new file and "
                                     "leaves the others as they are:\n%1")
                              .arg(linked.join(u'\n')),
                      options.confirmBreakLinks))
        return result;
    result.cancelled = false;
    result.layout = *layout;
    // The sorted files are built from the rows in the sorted order, and the table's rows are
    // put in that order once they are built, while the files are synced; on any way out from
    // here the table is left sorted.
    const std::vector<int> *order = nullptr;
    const auto sortTable = [&] {
        if (order)
            table.reorderRows(*order);
        order = nullptr;
    };
    const auto sortedOnEveryWayOut = qScopeGuard(sortTable);
    const SortedNames *sortedNames = nullptr;
    if (*layout == SaveLayout::Sorted) {
        sortedNames = &sortedRows->names();
        order = &sortedRows->order();
    }
    result.warnings += itemsWithoutColumn(table, options.listItems);

    // The files' new bytes are built and written to temporary files on worker threads. Each
    // worker leaves its temporary file in `pending` (by target), which this thread owns: whatever
    // way Save ends, the files not renamed into place are removed here. A failure is reported
    // for the first file in list order that failed. A device wrapper (tests) sees the files one
    // at a time, in list order.
    std::vector<std::unique_ptr<PendingFile>> pending(targets.size());
    std::vector<BuiltFile> built(targets.size());
    // Each file is synced as soon as it is written, on threads of their own: a sync mostly waits
    // for the device, and the workers build the next files meanwhile. Declared after `pending`,
    // so that the syncs are done before any pending file is removed.
    std::vector<QString> syncErrors(targets.size());
    QThreadPool syncing;
    syncing.setMaxThreadCount(SyncingThreads);
    if (builtAhead)
        builtAhead->waitForAll();
    parallelInOrder(
            qsizetype(targets.size()), options.wrapDevice ? 1 : OnePerThread,
            [&](qsizetype i) {
                std::optional<BuiltFile> ahead = builtAhead ? builtAhead->take(size_t(i), targets[i]) : std::nullopt;
                BuiltFile file = ahead ? std::move(*ahead)
                                       : builtFile(table, targets[i], *layout, *options.codePage,
                                                   sortedNames, rooms);
                if (file.outcome != SavedFile::Unchanged) {
                    pending[i] = std::make_unique<PendingFile>(targets[i].name, targets[i].writePath,
                                                               file.bytes, options.wrapDevice);
                    syncing.start([&, i] {
                        try {
                            pending[i]->sync();
                        } catch (const Error &error) {
                            syncErrors[i] = error.message();
                        }
                    });
                }
                rooms.giveBack(std::move(file.bytes));
                return file;
            },
            [&](qsizetype i, BuiltFile &&file) { built[i] = std::move(file); },
            // What waits for its turn holds no bytes (they are written and their room given
            // back), so every file is started at once: a thread that is done goes on with the
            // next file instead of waiting for a slower one before it.
            AheadOfThreads::Allowed);
    sortTable();
    syncing.waitForDone();
    for (const QString &error : syncErrors) {
        if (!error.isEmpty())
            throw Error(error);
    }
    std::vector<size_t> pendingTarget;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (pending[i])
            pendingTarget.push_back(i);
    }

    // Lines the table does not hold (comments, most often) re-encoded in a code page that lacks
    // some of their characters: asked about as a loss of the table's texts is.
    QStringList lossy;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (built[i].lost > 0)
            lossy << QStringLiteral("%1: %2 character(s)").arg(targets[i].name).arg(built[i].lost);
    }
    if (!lossy.isEmpty()
        && !confirmed(QStringLiteral("The code page %1 lacks characters of the comments and other "
                                     "lines of these files; they will be written as '?':\n%2")
                              .arg(options.codePage->name(), lossy.join(u'\n')),
                      options.confirmLoss)) {
        result.cancelled = true;
        return result;
    }

    std::vector<Target> toReplace;
    for (const size_t i : pendingTarget)
        toReplace.push_back(targets[i]);
    for (QList<size_t> changed = changedOnDisk(toReplace, rooms, options.beforeLastCheck);
         !changed.isEmpty(); changed = changedOnDisk(toReplace, rooms)) {
        const QString question = changedQuestion(toReplace, changed, QStringLiteral("while they were being saved"));
        if (!options.confirmOverwrite)
            throw Error(question + QStringLiteral("\nNo file was saved."));
        if (!options.confirmOverwrite(question)) {
            result.cancelled = true;
            return result;
        }
        for (const size_t i : changed)
            toReplace[i].expected = currentStamp(toReplace[i]);
    }
    replaceAll(pending, targets);

    for (size_t i = 0; i < targets.size(); ++i) {
        const Target &target = targets[i];
        result.files.append(SavedFile { target.name, target.path, built[i].outcome, target.encoding });
        if (built[i].outcome == SavedFile::Unchanged) {
            table.setLanguageFileStamp(target.language, target.expected);
            continue;
        }
        result.written << target.path;
        // The file is now what this table wrote; saving again must not take that for a change.
        table.setLanguageFileStamp(target.language, built[i].stamp);
        LanguageFileForm form = formAfterSave(target.form, target.encoding, *layout);
        form.cells = built[i].cells;
        form.cellsVersion = table.cellsVersion(target.language);
        table.setLanguageFileForm(target.language, form);
    }
    return result;
}
