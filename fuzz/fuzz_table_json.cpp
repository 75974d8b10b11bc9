// The JSON reader of import: any bytes either fail with an Error or give a table that export
// writes back as a document import reads as the same table.

#include "fuzz_support.h"

#include <table_json.h>
#include <verbatrix_error.h>

namespace {

QByteArray exported(const TranslationTable &table, const QStringList &files)
{
    QByteArray json;
    writeTableJson(table, files, [&json](const QByteArray &piece) { json += piece; });
    return json;
}

bool sameRows(const TranslationTable &a, const TranslationTable &b)
{
    if (a.rowCount() != b.rowCount())
        return false;
    for (int row = 0; row < a.rowCount(); ++row) {
        if (a.row(row).section != b.row(row).section || a.row(row).key != b.row(row).key
            || a.values(row) != b.values(row))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TranslationTable table;
    QStringList files;
    try {
        files = readTableJson(fuzzBytes(data, size), table);
    } catch (const Error &) {
        return 0;
    }
    const QByteArray json = exported(table, files);
    TranslationTable imported;
    QStringList importedFiles;
    try {
        importedFiles = readTableJson(json, imported);
    } catch (const Error &) {
        fuzzCheck(false, "import rejects what export wrote");
    }
    fuzzCheck(importedFiles == files, "the file names change on the way through export");
    fuzzCheck(sameRows(imported, table), "the rows change on the way through export");
    fuzzCheck(exported(imported, importedFiles) == json, "export of the imported table differs");
    return 0;
}
