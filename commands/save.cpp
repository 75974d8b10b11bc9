#include "save.h"

#include "language_file.h"

#include <file_store.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasLineBreakOrNul(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool hasBlankEdge(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Why the layout cannot hold this row's names or value; empty when it can.
QString unstorableReason(const TableRow &row, const QString &value)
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
    if (hasLineBreakOrNul(value))
        return QStringLiteral("the value cannot hold a line break or NUL");
    return {};
}

// Rows are sorted, so rows of equal names are next to each other.
void checkStorable(const TranslationTable &table, int language)
{
    const QString file = table.fieldName(TranslationTable::languageField(language));
    const TableRow *previous = nullptr;
    for (int row = 0; row < table.rowCount(); ++row) {
        const TableRow &data = table.row(row);
        const Cell &value = data.values[language];
        if (!value)
            continue;
        QString reason = unstorableReason(data, *value);
        if (reason.isEmpty() && previous && previous->section == data.section
            && previous->key == data.key)
            reason = QStringLiteral("the key is in the table more than once");
        if (!reason.isEmpty())
            throw Error(QStringLiteral("Cannot save \"%1\": [%2] %3: %4")
                                .arg(file, data.section, data.key, reason));
        previous = &data;
    }
}

// Texts of the column that the code page cannot hold: names in ANSI and UTF-8 mode, values
// in ANSI mode.
int lossyTextCount(const TranslationTable &table, int language, Encoding encoding,
                   const CodePage &codePage)
{
    if (encoding == Encoding::Unicode)
        return 0;
    int count = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const TableRow &data = table.row(row);
        const Cell &value = data.values[language];
        if (!value)
            continue;
        count += !codePage.canEncode(data.section);
        count += !codePage.canEncode(data.key);
        if (encoding == Encoding::Ansi)
            count += !codePage.canEncode(*value);
    }
    return count;
}

QString lossQuestion(const TranslationTable &table, const SaveOptions &options)
{
    QStringList lines;
    for (int language = 0; language < table.languageCount(); ++language) {
        const int count = lossyTextCount(table, language, options.encoding, *options.codePage);
        if (count > 0)
            lines << QStringLiteral("%1: %2 text(s)")
                             .arg(table.fieldName(TranslationTable::languageField(language)))
                             .arg(count);
    }
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The code page %1 lacks characters of these files; they will be "
                          "written as '?':\n%2")
            .arg(options.codePage->name(), lines.join(u'\n'));
}

FileStoreWriter columnWriter(const TranslationTable &table, int language,
                             const SaveOptions &options)
{
    FileStoreWriter writer(options.encoding, *options.codePage);
    for (int row = 0; row < table.rowCount(); ++row) {
        const TableRow &data = table.row(row);
        if (const Cell &value = data.values[language])
            writer.writeValue(data.section, data.key, *value);
    }
    return writer;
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
    QStringList changed;
    for (int language = 0; language < table.languageCount(); ++language) {
        const std::optional<QByteArray> stamp = table.languageFileStamp(language);
        if (isWritten(table, language) && stamp
            && currentStamp(table.languageFile(language)) != *stamp)
            changed << table.fieldName(TranslationTable::languageField(language));
    }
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
void writeFile(const FileStoreWriter &writer, const QString &name, const QString &path,
               const SaveOptions &options)
{
    const Encoding encoding = options.encoding;
    const QString unableToWrite = QStringLiteral("Unable to write to %1").arg(name);
    // An empty column leaves no ANSI or UTF-8 file behind; UNICODE keeps the byte-order mark.
    if (writer.isEmpty() && encoding != Encoding::Unicode) {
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
    if (!writer.writeTo(device) || !file.commit())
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
    for (int language = 0; language < table.languageCount(); ++language)
        checkStorable(table, language);
    checkDistinctFiles(table);

    if (!confirmed(overwriteQuestion(table), options.confirmOverwrite)
        || !confirmed(lossQuestion(table, options), options.confirmLoss)) {
        result.cancelled = true;
        return result;
    }
    result.warnings = itemsWithoutColumn(table, options.listItems);
    for (int language = 0; language < table.languageCount(); ++language) {
        const QString name = table.fieldName(TranslationTable::languageField(language));
        const QString path = table.languageFile(language);
        if (path.isEmpty())
            continue;
        if (!table.isLanguageFileReadable(language)) {
            result.warnings << QStringLiteral("%1 could not be read at Load; it was not saved")
                                       .arg(name);
            continue;
        }
        writeFile(columnWriter(table, language, options), name, path, options);
        result.written << path;
        // The file is now what this table wrote; saving again must not take that for a change.
        if (table.languageFileStamp(language))
            table.setLanguageFileStamp(language, currentStamp(path));
    }
    return result;
}
