// The whole Load of up to four files, then Save and Load again. The first byte picks the
// encoding Load reads with, the one Save writes and the code page, and its top bit the
// keep-layout Save; the files follow, separated by FileSeparator. Load must take any files;
// Save must either refuse with an Error and leave every file as it was, or write files that
// Load gives back as the same table, leaving the files that Load did not take for language
// files as they were. Keeping layout, Save of the table as loaded, each file in the encoding it
// was read in, must write no file at all; the table is then edited before the Save above.

#include "fuzz_support.h"

#include <load.h>
#include <save.h>
#include <table_json.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArrayView FileSeparator("\n--next file--\n");
constexpr int MaxFiles = 4;

QList<QByteArray> splitFiles(QByteArrayView input)
{
    QList<QByteArray> files;
    while (files.size() < MaxFiles - 1) {
        const qsizetype at = input.indexOf(FileSeparator);
        if (at < 0)
            break;
        files.append(input.first(at).toByteArray());
        input = input.sliced(at + FileSeparator.size());
    }
    files.append(input.toByteArray());
    return files;
}

QList<LanguageFile> writeFiles(const QTemporaryDir &folder, const QList<QByteArray> &contents)
{
    QList<LanguageFile> files;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const QString name = QStringLiteral("lang%1.lng").arg(i);
        const QString path = folder.filePath(name);
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(contents[i]) == contents[i].size(),
            "cannot write the input files");
        files.append(LanguageFile { name, path });
    }
    return files;
}

bool fileUnchanged(const LanguageFile &file, const QByteArray &contents)
{
    QFile device(file.path);
    return device.open(QIODevice::ReadOnly) && device.readAll() == contents;
}

// Save writes UTF-16 little-endian only: a big-endian file it rebuilds comes back
// little-endian, with the same text.
bool isBigEndian(const QByteArray &contents)
{
    return contents.startsWith("\xFE\xFF");
}

enum class BigEndianFiles { Unchanged, Rewritten };

// Every file is as it was; with BigEndianFiles::Rewritten, every file but the big-endian ones.
bool filesUnchanged(const QList<LanguageFile> &files, const QList<QByteArray> &contents,
                    BigEndianFiles bigEndian = BigEndianFiles::Unchanged)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        const bool mayDiffer = bigEndian == BigEndianFiles::Rewritten && isBigEndian(contents[i]);
        if (!mayDiffer && !fileUnchanged(files[i], contents[i]))
            return false;
    }
    return true;
}

void checkColumns(const TranslationTable &table, const QList<QByteArray> &contents,
    Encoding encoding, const CodePage &codePage)
{
    for (int language = 0; language < int(contents.size()); ++language) {
        const FileStore store = FileStore::parse(contents[language], encoding, codePage);
        // Load leaves a file holding NUL bytes out, as no language file.
        const QList<FileSection> loaded
            = store.holdsNul() ? QList<FileSection>() : loadedContent(store);
        int cells = 0;
        for (const FileSection &section : loaded) {
            for (const FileEntry &entry : section.entries) {
                const int row = table.find(section.name, entry.key);
                fuzzCheck(row >= 0 && table.value(row, language) == entry.value,
                    "a value of a file is not in its column");
                ++cells;
            }
        }
        for (int row = 0; row < table.rowCount(); ++row)
            cells -= table.value(row, language).has_value();
        fuzzCheck(cells == 0, "a column holds values its file does not have");
    }
}

QByteArray tableJson(const TranslationTable &table)
{
    QByteArray json;
    writeTableJson(table, {}, [&](const QByteArray &piece) { json += piece; });
    return json;
}

// export's Load, which keeps UTF-8 texts as UTF-8, gives the cells and the JSON of the table
// Load gives.
void checkLoadAsUtf8(const TranslationTable &loaded, const QList<LanguageFile> &files,
                     Encoding encoding, const CodePage &codePage)
{
    TranslationTable table;
    loadLanguageFiles(table, files, encoding, codePage, LoadPurpose::ReadingAsUtf8);
    fuzzCheck(table.rowCount() == loaded.rowCount(), "export's Load gives other rows");
    for (int row = 0; row < table.rowCount(); ++row) {
        fuzzCheck(table.row(row).section == loaded.row(row).section && table.row(row).key == loaded.row(row).key
                && table.values(row) == loaded.values(row),
            "export's Load gives another row");
    }
    fuzzCheck(tableJson(table) == tableJson(loaded), "export's Load gives other JSON");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QTemporaryDir folder;
    static const QCollator collator { QLocale(QLocale::English) };
    const Encoding loadEncoding = fuzzEncoding(data[0]);
    const Encoding saveEncoding = fuzzEncoding(data[0] / 3);
    const CodePage &codePage = fuzzCodePage(data[0] / 9);
    QList<QByteArray> contents = splitFiles(fuzzBytes(data, size).sliced(1));
    const QList<LanguageFile> files = writeFiles(folder, contents);

    TranslationTable table;
    loadLanguageFiles(table, files, loadEncoding, codePage);
    checkColumns(table, contents, loadEncoding, codePage);
    checkLoadAsUtf8(table, files, loadEncoding, codePage);
    SaveOptions options;
    options.encoding = saveEncoding;
    options.codePage = &codePage;
    options.confirmLoss = [](const QString &) { return false; };
    if (data[0] & 0x80) {
        options.layout = SaveLayout::KeepLayout;
        SaveOptions asRead = options;
        asRead.encodingAsRead = true;
        // Without Load's digest of the cells, Save cannot tell the table is as loaded and
        // rewrites every file from its layout, which must give the same bytes (but for
        // big-endian files, written little-endian).
        for (int language = 0; language < table.languageCount(); ++language) {
            LanguageFileForm form = table.languageFileForm(language);
            form.cells.clear();
            table.setLanguageFileForm(language, form);
        }
        try {
            const SaveResult result = saveLanguageFiles(table, asRead, collator);
            for (const QString &path : result.written) {
                qsizetype file = 0;
                while (file < files.size() && files[file].path != path)
                    ++file;
                fuzzCheck(file < files.size() && isBigEndian(contents[file]),
                          "keep-layout Save of the table as loaded wrote a file");
            }
        } catch (const Error &) {
            fuzzCheck(false, "keep-layout Save of the table as loaded was refused");
        }
        fuzzCheck(filesUnchanged(files, contents, BigEndianFiles::Rewritten), "keep-layout Save of the table as loaded changed a file");
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile file(files[i].path);
            if (isBigEndian(contents[i]) && file.open(QIODevice::ReadOnly))
                contents[i] = file.readAll();
        }
        // Edits of a column Save writes: one whose file Load took for a language file.
        int edited = 0;
        while (edited < table.languageCount() && !table.isLanguageFileReadable(edited))
            ++edited;
        if (table.rowCount() > 0 && edited < table.languageCount()) {
            table.setValue(0, edited, QStringLiteral("edited"));
            table.setValue(table.rowCount() - 1, edited, std::nullopt);
            table.setValue(table.appendRow(QStringLiteral("new section"), QStringLiteral("new key")),
                           edited, QStringLiteral("added"));
        }
    }
    const TableContent loaded = tableContent(table);
    try {
        if (saveLanguageFiles(table, options, collator).cancelled) {
            fuzzCheck(filesUnchanged(files, contents), "a cancelled Save changed a file");
            return 0;
        }
    } catch (const Error &) {
        fuzzCheck(filesUnchanged(files, contents), "a refused Save changed a file");
        return 0;
    }
    fuzzCheck(tableContent(table) == loaded, "Save changed the table's contents");
    for (int language = 0; language < int(files.size()); ++language) {
        fuzzCheck(table.isLanguageFileReadable(language)
                || fileUnchanged(files[language], contents[language]),
            "Save replaced a file that Load did not take for a language file");
    }
    TranslationTable reloaded;
    loadLanguageFiles(reloaded, files, saveEncoding, codePage);
    fuzzCheck(tableContent(reloaded) == loaded, "Load after Save gives another table");
    return 0;
}
