/*
 * Takes the translations of an XLIFF document into one of the language files given and writes that
 * file alone. importXliff() reads the document, loads the files into a table, finds the file the
 * document is for, gathers the changes from its units, applies them to the table and saves that
 * one column. The units are checked before the first change is applied, so a wrong unit leaves the
 * files as they were. Units are tied to rows by the resname made from section and key, and
 * language 0 is the reference.
 */
#include "xliff_import.h"

#include "cli_support.h"
#include "project_options.h"
#include "save_support.h"

#include <load.h>
#include <translation_table.h>
#include <verbatrix_error.h>
#include <xliff.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// A text to put into the target language at a table row. The changes of the whole document are
// gathered before the first is applied.
struct TargetChange
{
    int row;
    QString text;
};

// readXliff() reads from a device, hence the buffer. QBuffer points at the byte array without
// owning it, so bytes has to live until the reading is done.
XliffDocument readDocument(const QString &path)
{
    QByteArray bytes = readInput(path);
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    return readXliff(input, inputName(path));
}

// The file a document's original names: the path relative to the document's folder (as export
// writes it), else the name as given, else the one file of that name.
int indexOfOriginal(
    const QList<LanguageFile> &files, const QString &original, const QString &documentPath)
{
    // A document given as - has no folder of its own, so its relative paths count from the current
    // one.
    const QString folder = documentPath == u"-" ? QDir::currentPath()
                                                : QFileInfo(documentPath).absolutePath();
    // An absolute original stays as it is; ../lang/de.ini in a document from /work/xliff becomes
    // /work/lang/de.ini. The files' paths are cleaned the same way below, because the two are
    // compared as plain strings.
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(original));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (QDir::cleanPath(files[i].path) == path)
            return int(i);
    }
    if (const int given = indexOfFile(files, original); given >= 0)
        return given;
    // A document made on Windows may name the file with backslashes.
    const QString fileName = QFileInfo(QString(original).replace(u'\\', u'/')).fileName();
    int found = -1;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (QFileInfo(files[i].path).fileName() == fileName) {
            // A second file of the same name makes the choice ambiguous: with de/app.ini and
            // fr/app.ini given, app.ini alone yields -1, as taking the first could put the texts
            // into the wrong language.
            if (found >= 0)
                return -1;
            found = int(i);
        }
    }
    return found;
}

// Returns an index of 1 or more, good for the list of files and for the table's languages alike,
// or throws with the document's name and line in front.
int targetLanguage(const XliffDocument &document, const QList<LanguageFile> &files,
    const QString &documentPath)
{
    const QString where = QStringLiteral("%1:%2: ")
                              .arg(inputName(documentPath), QString::number(document.fileLine));
    const int target = indexOfOriginal(files, document.file.original, documentPath);
    if (target < 0)
        throw Error(where
            + QStringLiteral("the document is for \"%1\", which is not one of the "
                             "files given")
                  .arg(document.file.original));
    // The units are checked against language 0, so importing into it would overwrite the very
    // texts they are compared with.
    if (target == 0)
        throw Error(where
            + QStringLiteral("the document is for \"%1\", the reference")
                  .arg(document.file.original));
    return target;
}

// The changes the document's translated targets make, each unit checked first: it must name
// exactly one key of the reference, and only once. Targets still to be reviewed are left out
// unless includeUnreviewed.
QList<TargetChange> targetChanges(const TranslationTable &table, const XliffDocument &document,
    const QString &documentName, bool includeUnreviewed)
{
    // Keeps every row a resname could mean, so that two keys sharing one are noticed below instead
    // of the later row winning. Rows without a reference text are left out, which makes a key
    // found only in a translation count as one the reference lacks.
    QHash<QString, QList<int>> rowsOfResname;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        if (table.valueView(row, 0))
            rowsOfResname[xliffResname(data.section, data.key)].append(row);
    }
    QHash<QString, int> lineOfResname;
    QList<TargetChange> changes;
    QStringList warnings;
    int unreviewed = 0;
    for (const XliffUnit &unit : document.units) {
        const QString where
            = QStringLiteral("%1:%2: ").arg(documentName, QString::number(unit.line));
        // value() gives 0 for a resname not met before, which here means none; this relies on the
        // units' line numbers starting above 0.
        if (const int first = lineOfResname.value(unit.resname))
            throw Error(where
                + QStringLiteral("\"%1\" stands in the document twice (first at line %2)")
                      .arg(unit.resname, QString::number(first)));
        lineOfResname.insert(unit.resname, unit.line);
        const QList<int> rows = rowsOfResname.value(unit.resname);
        if (rows.isEmpty())
            throw Error(
                where + QStringLiteral("\"%1\" names a key the reference lacks").arg(unit.resname));
        if (rows.size() > 1)
            throw Error(where
                + QStringLiteral("\"%1\" could name more than one key of the reference")
                      .arg(unit.resname));
        // The checks above come first, so a wrong or repeated resname is an error even in a unit
        // that has no target.
        if (!unit.target)
            continue;
        if (!unit.reviewed && !includeUnreviewed) {
            // Only counted, so that one warning covers them all.
            ++unreviewed;
            continue;
        }
        const RowNames &data = table.row(rows.front());
        // The dereference holds because only rows with a reference text got into rowsOfResname.
        if (unit.source != *table.valueView(rows.front(), 0))
            warnings << where
                    + QStringLiteral("[%1] %2: the source is no longer the reference's "
                                     "text; the target was taken all the same")
                          .arg(data.section, data.key);
        changes.append(TargetChange { rows.front(), *unit.target });
    }
    if (unreviewed > 0)
        warnings << QStringLiteral("%1: %2 target(s) still to be reviewed were left out; "
                                   "--include-unreviewed takes them")
                        .arg(documentName, QString::number(unreviewed));
    // Reached only when all units have passed; an error on the way drops the warnings gathered so
    // far.
    printWarnings(warnings);
    return changes;
}

// Only the document's file is written: the other columns are as they were loaded.
void saveColumn(const TranslationTable &table, int language, const QCommandLineParser &parser,
    const SaveSettings &settings, const CodePage &codePage)
{
    // A table of one language is built so that the save has no other file to write. What belongs
    // to the file besides its texts, such as its stamp and form, has to be carried over by hand
    // below.
    TranslationTable column;
    setLanguageFields(column, { table.fieldName(TranslationTable::languageField(language)) });
    column.open();
    // From here on the column is language 0, whatever its index in the full table.
    column.setLanguageFile(0, table.languageFile(language), table.isLanguageFileReadable(language));
    if (const std::optional<QByteArray> stamp = table.languageFileStamp(language))
        column.setLanguageFileStamp(0, *stamp);
    column.setLanguageFileForm(0, table.languageFileForm(language));
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        // A key the file lacks has no cell and gets no row, so it stays absent instead of being
        // written as an empty text. A key with an empty text has a cell and is kept.
        if (const Cell value = table.value(row, language))
            column.setValue(column.appendRow(data.section, data.key), 0, value);
    }
    saveTable(column, parser, settings, codePage);
}

} // namespace

// The first argument is the document and the rest are the language files. Wrong options throw
// outside the try block and so go without the words added in the catch.
void importXliff(const QCommandLineParser &parser, const QStringList &positional)
{
    // mid(1) of an empty list is an empty list, so this may come before the check for a document.
    const QStringList files = filesOrProject(parser, positional.mid(1));
    if (positional.isEmpty() || files.isEmpty())
        throw UsageError { QStringLiteral("import --format xliff takes DOC.xlf and the language "
                                          "files") };
    const Encoding read = encodingValue(parser, QStringLiteral("encoding"), Encoding::Unicode);
    const SaveSettings settings = importSaveSettings(parser, read);
    const QString documentPath = positional[0];
    const QString documentName = inputName(documentPath);
    try {
        const XliffDocument document = readDocument(documentPath);
        TranslationTable table;
        // Only the reference has to be readable; saveColumn() hands on whether the target was.
        const LoadedFiles loaded
            = loadCommandLineFiles(table, parser, files, FileRequirement::ReadableReference);
        const int target = targetLanguage(document, loaded.files, documentPath);
        const bool includeUnreviewed = parser.isSet(QStringLiteral("include-unreviewed"));
        int changed = 0;
        for (const TargetChange &change :
            targetChanges(table, document, documentName, includeUnreviewed)) {
            // Compared before setValue() replaces the text, so a target equal to the present one
            // does not count. An absent cell differs from any text, even an empty one, and does.
            changed += table.value(change.row, target) != change.text;
            table.setValue(change.row, target, change.text);
        }
        // The save follows even when the count is 0.
        writeProgress(QStringLiteral("%1: %2 text(s) changed in %3")
                     .arg(documentName, QString::number(changed), loaded.names[target]));
        saveColumn(table, target, parser, settings, *loaded.codePage);
    } catch (const Error &error) {
        // The added words rest on saveColumn() being the last step: if a step put after it threw,
        // the file would already be written.
        throw Error(error.message() + QStringLiteral("; nothing was written"));
    }
}
