/*
 * Supplies the fuzz targets with choices drawn from input bytes, with plain forms of a file's and
 * a table's content that can be compared, and with the check that ends a run. The forms leave out
 * what a write and reload may change, such as line numbers, duplicate keys and rows without
 * values.
 */
#include "fuzz_support.h"

#include <algorithm>

#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <memory>

QByteArrayView fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

const CodePage &fuzzCodePage(uint8_t choice)
{
    static const char *const names[] = { "windows-1252", "windows-1252", "windows-1251",
        "windows-932", "windows-936", "windows-949", "windows-950" };
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid and later runs do not build the pages again.
    static const auto codePages = [] {
        std::vector<std::unique_ptr<CodePage>> pages;
        for (const char *name : names)
            pages.push_back(std::make_unique<CodePage>(QLatin1String(name)));
        return pages;
    }();
    return *codePages[choice % codePages.size()];
}

// fuzz_load.cpp passes one byte whole, then divided by 3, and picks the code page with it divided
// by 9, so the choices vary separately: for 100 they are 1, 0 and page 4.
Encoding fuzzEncoding(uint8_t choice)
{
    return Encoding(choice % 3);
}

QList<FileSection> loadedContent(const FileStore &store)
{
    QList<FileSection> content;
    for (const FileSection &section : store.sections()) {
        FileSection loaded { section.name, {} };
        QSet<QString> keys;
        for (const FileEntry &entry : section.entries) {
            // The first of several equal keys wins: A=1 followed by A=2 counts as A=1.
            if (!keys.contains(entry.key)) {
                keys.insert(entry.key);
                loaded.entries.append(FileEntry { entry.key, entry.value, 0 });
            }
        }
        if (!loaded.entries.isEmpty())
            content.append(loaded);
    }
    return content;
}

bool sameContent(const QList<FileSection> &a, const QList<FileSection> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype s = 0; s < a.size(); ++s) {
        if (a[s].name != b[s].name || a[s].entries.size() != b[s].entries.size())
            return false;
        for (qsizetype e = 0; e < a[s].entries.size(); ++e) {
            if (a[s].entries[e].key != b[s].entries[e].key
                || a[s].entries[e].value != b[s].entries[e].value)
                return false;
        }
    }
    return true;
}

TableContent tableContent(const TranslationTable &table)
{
    TableContent content;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        const QList<Cell> values = table.values(row);
        if (std::none_of(values.cbegin(), values.cend(), [](const Cell &cell) { return cell.has_value(); }))
            continue; // a row without values is in no file
        const bool added = content.emplace(std::pair(data.section, data.key), values).second;
        fuzzCheck(added, "a section and key occur in two rows");
    }
    return content;
}

// Aborts instead of throwing, so a failed check inside a try block cannot be caught there as an
// Error.
void fuzzCheck(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
