#include "save.h"

#include "language_file.h"
#include "parallel_in_order.h"
#include "worker_code_page.h"

#include <file_store.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <vector>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasLineBreakOrNul(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            return true;
    }
    return false;
}

bool hasBlankEdge(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Why the layout cannot hold this row's names; empty when it can.
QString unstorableNames(const RowNames &row)
{
    if (row.key.isEmpty())
        return QStringLiteral("Field 'key' must have a value");
    if (hasLineBreakOrNul(row.section) || hasBlankEdge(row.section) || row.section.contains(u']'))
        return QStringLiteral("the section name cannot hold a line break, NUL or ']', nor begin "
                              "or end with a space or tab");
    if (hasLineBreakOrNul(row.key) || hasBlankEdge(row.key) || row.key.contains(u'=')
        || row.key.startsWith(u'[') || row.key.startsWith(u';'))
        return QStringLiteral("the key name cannot hold a line break, NUL or '=', begin with '[' "
                              "or ';', nor begin or end with a space or tab");
    return {};
}

// The message for the first row of the column that the layout cannot hold; empty when it holds
// them all. Rows are sorted, so rows of equal names are next to each other.
QString unstorableInColumn(const TranslationTable &table, int language,
                           const std::vector<QString> &nameReasons)
{
    const RowNames *previous = nullptr;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        QString reason = nameReasons[row];
        if (reason.isEmpty() && hasLineBreakOrNul(*value))
            reason = QStringLiteral("the value cannot hold a line break or NUL");
        if (reason.isEmpty() && previous && previous->section == data.section
            && previous->key == data.key)
            reason = QStringLiteral("the key is in the table more than once");
        if (!reason.isEmpty())
            return QStringLiteral("Cannot save \"%1\": [%2] %3: %4")
                    .arg(table.fieldName(TranslationTable::languageField(language)), data.section,
                         data.key, reason);
        previous = &data;
    }
    return {};
}

// Throws for the first column, in list order, that the layout cannot hold. Names are the same
// in every column, so they are judged once.
void checkStorable(const TranslationTable &table)
{
    std::vector<QString> nameReasons(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row)
        nameReasons[row] = unstorableNames(table.row(row));
    parallelInOrder(
            table.languageCount(), OnePerThread,
            [&](qsizetype language) { return unstorableInColumn(table, int(language), nameReasons); },
            [](qsizetype, const QString &message) {
                if (!message.isEmpty())
                    throw Error(message);
            });
}

// Per row, how many of its names the code page cannot hold (names are written in the code
// page in ANSI and UTF-8 mode).
std::vector<int> lossyNameCounts(const TranslationTable &table, const CodePage &codePage)
{
    std::vector<int> counts(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        counts[row] = !codePage.canEncode(data.section) + !codePage.canEncode(data.key);
    }
    return counts;
}

// Texts of the column that the code page cannot hold: names in ANSI and UTF-8 mode, values
// in ANSI mode.
int lossyTextCount(const TranslationTable &table, int language, Encoding encoding,
                   const CodePage &codePage, const std::vector<int> &lossyNames)
{
    int count = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        count += lossyNames[row];
        if (encoding == Encoding::Ansi)
            count += !codePage.canEncode(*value);
    }
    return count;
}

QString lossQuestion(const TranslationTable &table, const SaveOptions &options)
{
    if (options.encoding == Encoding::Unicode)
        return {};
    const std::vector<int> lossyNames = lossyNameCounts(table, *options.codePage);
    QStringList lines;
    parallelInOrder(
            table.languageCount(), OnePerThread,
            [&](qsizetype language) {
                const WorkerCodePage worker(*options.codePage);
                return lossyTextCount(table, int(language), options.encoding, worker.codePage(),
                                      lossyNames);
            },
            [&](qsizetype language, int count) {
                if (count > 0)
                    lines << QStringLiteral("%1: %2 text(s)")
                                     .arg(table.fieldName(TranslationTable::languageField(int(language))),
                                          QString::number(count));
            });
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The code page %1 lacks characters of these files; they will be "
                          "written as '?':\n%2")
            .arg(options.codePage->name(), lines.join(u'\n'));
}

// The file's bytes, built on a worker thread; empty for a column without values in ANSI and
// UTF-8 mode (a UNICODE file keeps its byte-order mark). The rows are sorted and checked, so
// the keys come section by section with no name twice, as FileBytes takes them; and no name is
// copied, which would have every worker count references to the same names at once.
QByteArray columnBytes(const TranslationTable &table, int language, const SaveOptions &options)
{
    const WorkerCodePage worker(*options.codePage);
    FileBytes bytes(options.encoding, worker.codePage());
    const QString *section = nullptr;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        if (!section || data.section != *section) {
            bytes.startSection(data.section);
            section = &data.section;
        }
        bytes.appendKey(data.key, *value);
    }
    return bytes.isEmpty() && options.encoding != Encoding::Unicode ? QByteArray() : bytes.take();
}

// A column's file as Save writes it, with the stamp the file has once written (no file is
// left for empty bytes).
struct ColumnFile
{
    QByteArray bytes;
    QByteArray stamp;
};

ColumnFile columnFile(const TranslationTable &table, int language, const SaveOptions &options)
{
    ColumnFile column { columnBytes(table, language, options), {} };
    if (!column.bytes.isEmpty())
        column.stamp = fileDigest(column.bytes);
    return column;
}

// What the file is now, to compare with the stamp Load recorded.
QByteArray currentStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("unreadable");
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? fileDigest(bytes)
                                                : QByteArrayLiteral("unreadable");
}

// Columns Save writes: loaded from a file that could be read.
bool isWritten(const TranslationTable &table, int language)
{
    return !table.languageFile(language).isEmpty() && table.isLanguageFileReadable(language);
}

// Two columns written to one file would leave only the second.
void checkDistinctFiles(const TranslationTable &table)
{
    QHash<QString, int> columns;
    for (int language = 0; language < table.languageCount(); ++language) {
        if (!isWritten(table, language))
            continue;
        const QString identity = fileIdentity(table.languageFile(language));
        const auto first = columns.constFind(identity);
        if (first != columns.cend())
            throw Error(QStringLiteral("%1 and %2 are the same file; saving would write one "
                                       "column over the other")
                                .arg(table.fieldName(TranslationTable::languageField(*first)),
                                     table.fieldName(TranslationTable::languageField(language))));
        columns.insert(identity, language);
    }
}

QString overwriteQuestion(const TranslationTable &table)
{
    // Every file is read again; the files are read on worker threads.
    QStringList changed;
    parallelInOrder(
            table.languageCount(), OnePerThread,
            [&](qsizetype language) {
                const std::optional<QByteArray> stamp = table.languageFileStamp(int(language));
                return isWritten(table, int(language)) && stamp
                        && currentStamp(table.languageFile(int(language))) != *stamp;
            },
            [&](qsizetype language, bool isChanged) {
                if (isChanged)
                    changed << table.fieldName(TranslationTable::languageField(int(language)));
            });
    if (changed.isEmpty())
        return {};
    return QStringLiteral("These files were changed, created or removed on disk since they were "
                          "loaded; saving would overwrite that:\n%1")
            .arg(changed.join(u'\n'));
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

// name: the column's name, as the messages show it; path: the file.
void writeFile(const QByteArray &bytes, const QString &name, const QString &path,
               const SaveOptions &options)
{
    const Encoding encoding = options.encoding;
    const QString unableToWrite = QStringLiteral("Unable to write to %1").arg(name);
    // An empty column leaves no ANSI or UTF-8 file behind.
    if (bytes.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw Error(unableToWrite);
        return;
    }
    QSaveFile file(path);
    const std::unique_ptr<QIODevice> wrapper =
            options.wrapDevice ? options.wrapDevice(file) : nullptr;
    QIODevice &device = wrapper ? *wrapper : file;
    if (!device.open(QIODevice::WriteOnly)) {
        if (encoding == Encoding::Unicode)
            throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QFileInfo(path).absoluteFilePath(), device.errorString()));
        throw Error(unableToWrite);
    }
    if (!writeInPieces(device, bytes) || !file.commit())
        throw Error(unableToWrite);
}

QStringList itemsWithoutColumn(const TranslationTable &table, const QStringList &items)
{
    QStringList missing;
    for (const QString &item : items) {
        bool found = false;
        for (int language = 0; language < table.languageCount() && !found; ++language)
            found = table.fieldName(TranslationTable::languageField(language)) == item;
        if (!found)
            missing << QStringLiteral("%1 has no column yet (Load to make one); it was not saved")
                               .arg(item);
    }
    return missing;
}

} // namespace

SaveResult saveLanguageFiles(TranslationTable &table, const SaveOptions &options,
                             const QCollator &collator)
{
    Q_ASSERT(options.codePage);
    SaveResult result;
    if (!table.isOpen())
        return result;
    table.sort(collator);
    checkStorable(table);
    checkDistinctFiles(table);

    if (!confirmed(overwriteQuestion(table), options.confirmOverwrite)
        || !confirmed(lossQuestion(table, options), options.confirmLoss)) {
        result.cancelled = true;
        return result;
    }
    result.warnings = itemsWithoutColumn(table, options.listItems);
    // The files' bytes are built on worker threads, one per thread ahead (each holds its file's
    // bytes); they are written here, one after the other in list order, so a failure leaves the
    // files after it untouched. The workers read rows only: what the writes change about the
    // files is judged before they start.
    std::vector<bool> written(table.languageCount());
    for (int language = 0; language < table.languageCount(); ++language)
        written[language] = isWritten(table, language);
    parallelInOrder(
            table.languageCount(), OnePerThread,
            [&](qsizetype language) {
                return written[language] ? columnFile(table, int(language), options) : ColumnFile();
            },
            [&](qsizetype i, const ColumnFile &column) {
                const int language = int(i);
                const QString name = table.fieldName(TranslationTable::languageField(language));
                const QString path = table.languageFile(language);
                if (path.isEmpty())
                    return;
                if (!table.isLanguageFileReadable(language)) {
                    result.warnings << QStringLiteral("%1 could not be read at Load; it was not saved")
                                               .arg(name);
                    return;
                }
                writeFile(column.bytes, name, path, options);
                result.written << path;
                // The file is now what this table wrote; saving again must not take that for a
                // change.
                if (table.languageFileStamp(language))
                    table.setLanguageFileStamp(language, column.stamp);
            });
    return result;
}
