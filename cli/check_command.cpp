#include "cli_support.h"
#include "history_findings.h"
#include "json_object.h"
#include "project_options.h"
#include "spelling_findings.h"
#include "subcommands.h"

#include <checks.h>
#include <file_store.h>
#include <inconsistency.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A key a file gives again: where the copy stands and where the first one, whose value Load
// took.
struct RepeatedKey
{
    QString section;
    QString key;
    int line = 0;
    int firstLine = 0;
};

// Where each key stands in one file, read again through the file store; the first of keys
// given twice counts, as in Load.
class KeyLines
{
public:
    KeyLines(const QString &path, Encoding encoding, const CodePage &codePage)
    {
        const FileStore store = FileStore::read(path, encoding, codePage);
        for (const FileSection &section : store.sections()) {
            for (const FileEntry &entry : section.entries) {
                const std::pair<QString, QString> name { section.name, entry.key };
                if (const int first = m_lines.value(name))
                    m_repeated.append({ section.name, entry.key, entry.line, first });
                else
                    m_lines.insert(name, entry.line);
            }
        }
    }

    int line(const RowNames &row) const { return m_lines.value({ row.section, row.key }); }
    const QList<RepeatedKey> &repeated() const { return m_repeated; }

private:
    QHash<std::pair<QString, QString>, int> m_lines;
    QList<RepeatedKey> m_repeated;
};

struct Diagnostic
{
    QString file; // where the finding stands
    int line = 0;
    QString language; // the file checked
    QString section;
    QString key;
    Finding finding;
    bool outdated = false; // a finding of the history, not of a check

    QString checkName() const { return outdated ? QStringLiteral("outdated") : finding.name(); }
    Severity severity() const { return outdated ? Severity::Warning : finding.severity(); }

    QString text() const
    {
        return QStringLiteral("%1:%2: %3: [%4] %5: %6: %7")
            .arg(terminalText(file), QString::number(line), severityName(severity()),
                terminalText(section), terminalText(key), checkName(), terminalText(finding.message));
    }

    QByteArray json() const
    {
        return JsonObject()
            .add("file", file)
            .add("line", line)
            .add("severity", severityName(severity()))
            .add("language", language)
            .add("section", section)
            .add("key", key)
            .add("check", checkName())
            .add("message", finding.message)
            .text();
    }
};

QStringList checkNames()
{
    QStringList names;
    for (const Check check : allChecks())
        names << checkName(check);
    return names;
}

QList<QRegularExpression> placeholderPatterns(const QCommandLineParser &parser)
{
    QList<QRegularExpression> patterns;
    for (const QString &value : parser.values(QStringLiteral("placeholder"))) {
        QRegularExpression pattern(value);
        if (!pattern.isValid())
            throw UsageError { QStringLiteral("--placeholder \"%1\" is no regular expression: %2")
                                   .arg(value, pattern.errorString()) };
        patterns.append(pattern);
    }
    return patterns;
}

// The checks for each file given, by its index: --disable CHECK switches a check off for
// every file, --disable CHECK:FILE for that one.
QList<CheckSet> enabledChecks(const QCommandLineParser &parser, const QStringList &names)
{
    CheckSet all;
    for (const QRegularExpression &pattern : placeholderPatterns(parser))
        all.addPlaceholderPattern(pattern);
    QList<CheckSet> checks(names.size(), all);
    const QList<LanguageFile> files = commandLineFiles(names);
    for (const QString &value : parser.values(QStringLiteral("disable"))) {
        for (const QString &item : value.split(u',', Qt::SkipEmptyParts)) {
            const qsizetype colon = item.indexOf(u':');
            const QString name = item.left(colon).trimmed();
            const std::optional<Check> check = checkFromName(name);
            if (!check)
                throw UsageError { QStringLiteral("--disable takes check names (%1), not \"%2\"")
                                       .arg(checkNames().join(QStringLiteral(", ")), name) };
            if (colon < 0) {
                for (CheckSet &set : checks)
                    set.setEnabled(*check, false);
                continue;
            }
            const QString file = item.mid(colon + 1);
            const int index = indexOfFile(files, file);
            if (index < 0)
                throw UsageError {
                    QStringLiteral("--disable %1: \"%2\" is not one of the files given").arg(item, file)
                };
            checks[index].setEnabled(*check, false);
        }
    }
    return checks;
}

// The keys a file gives again, as findings at the line of the copy.
QList<Diagnostic> repeatedKeyDiagnostics(
    const QString &name, const KeyLines &lines, const CheckSet &checks)
{
    QList<Diagnostic> diagnostics;
    if (!checks.isEnabled(Check::Duplicate))
        return diagnostics;
    for (const RepeatedKey &repeated : lines.repeated())
        diagnostics.append({ name, repeated.line, name, repeated.section, repeated.key,
            Finding { Check::Duplicate,
                QStringLiteral("the key stands at line %1 already, whose value is the one used")
                    .arg(repeated.firstLine) } });
    return diagnostics;
}

void appendSpelling(QList<Diagnostic> &diagnostics, const TranslationTable &table,
    const LoadedFiles &loaded, int language, const KeyLines &lines,
    const QList<SpellingFinding> &spelling)
{
    for (const SpellingFinding &found : spelling) {
        const RowNames &data = table.row(found.row);
        diagnostics.append({ loaded.names[language], lines.line(data), loaded.names[language],
            data.section, data.key, found.finding });
    }
}

// The findings of one later language: those in its own file by line, then the keys it lacks,
// which stand at their line in the reference. Cells the project accepts give none.
QList<Diagnostic> languageDiagnostics(const TranslationTable &table, const LoadedFiles &loaded,
    int language, const KeyLines &referenceLines, const CheckSet &checks,
    const std::optional<TextHistory> &history, const QList<SpellingFinding> &spelling,
    const ProjectCheckRules &project)
{
    const QString &path = loaded.files[language].path;
    const KeyLines lines(path, loaded.encoding, *loaded.codePage);
    QList<Diagnostic> diagnostics = repeatedKeyDiagnostics(loaded.names[language], lines, checks);
    QSet<int> acceptedRows;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        const CellView reference = table.valueView(row, 0);
        const CellView text = table.valueView(row, language);
        if (project.isAccepted(path, data, reference, text)) {
            acceptedRows.insert(row);
            continue;
        }
        for (const Finding &finding : checkCell(reference, text, checks)) {
            Diagnostic diagnostic { loaded.names[language], lines.line(data),
                loaded.names[language], data.section, data.key, finding };
            if (finding.check == Check::Missing) {
                diagnostic.file = loaded.names[0];
                diagnostic.line = referenceLines.line(data);
                // The line names the reference's file, so the message names the one checked.
                diagnostic.finding.message
                    = QStringLiteral("the reference has this key, %1 lacks it")
                          .arg(loaded.names[language]);
            }
            diagnostics.append(diagnostic);
        }
        const CellHistory *cell
            = history ? history->files[language].find(data.section, data.key) : nullptr;
        if (cell && cell->outdated)
            diagnostics.append({ loaded.names[language], lines.line(data), loaded.names[language],
                data.section, data.key, Finding { Check::Unchanged, outdatedMessage(*history, *cell) },
                /* outdated, so the check named is not read */ true });
    }
    QList<SpellingFinding> spellingShown = spelling;
    spellingShown.removeIf(
        [&](const SpellingFinding &found) { return acceptedRows.contains(found.row); });
    appendSpelling(diagnostics, table, loaded, language, lines, spellingShown);
    if (checks.isEnabled(Check::Inconsistent)) {
        for (const RowFinding &found : inconsistentTranslations(table, 0, language)) {
            if (acceptedRows.contains(found.row))
                continue;
            const RowNames &data = table.row(found.row);
            diagnostics.append({ loaded.names[language], lines.line(data), loaded.names[language],
                data.section, data.key, found.finding });
        }
    }
    std::stable_sort(
        diagnostics.begin(), diagnostics.end(), [](const Diagnostic &a, const Diagnostic &b) {
            const bool aMissing = a.finding.check == Check::Missing;
            const bool bMissing = b.finding.check == Check::Missing;
            return aMissing != bMissing ? bMissing : a.line < b.line;
        });
    return diagnostics;
}

void printDiagnostics(
    const QList<Diagnostic> &diagnostics, const QString &format, const QString &reference)
{
    int errors = 0;
    for (const Diagnostic &diagnostic : diagnostics)
        errors += diagnostic.severity() == Severity::Error;
    if (format == u"text") {
        for (const Diagnostic &diagnostic : diagnostics)
            writeOut(diagnostic.text().toUtf8() + '\n');
        return;
    }
    QByteArray out = "{\"reference\": ";
    appendJsonString(out, reference);
    out += ", \"findings\": [";
    for (qsizetype i = 0; i < diagnostics.size(); ++i)
        out += (i > 0 ? ",\n  " : "\n  ") + diagnostics[i].json();
    out += diagnostics.isEmpty() ? "]" : "\n]";
    out += ", \"errors\": " + QByteArray::number(errors)
        + ", \"warnings\": " + QByteArray::number(diagnostics.size() - errors) + "}\n";
    writeOut(out);
}

} // namespace

CommandLine checkCommandLine()
{
    QString checkList;
    for (const Check check : allChecks())
        checkList += QStringLiteral("\n  %1 %2 (%3)")
                         .arg(checkName(check), -13)
                         .arg(checkDescription(check), severityName(checkSeverity(check)));
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Checks every later file against the reference and prints one line per finding,\n"
        "  FILE:LINE: warning|error: [SECTION] KEY: CHECK: message\n"
        "LINE being where the key stands in FILE; a key a file lacks is reported at its line "
        "in the reference, a key a file gives again at the line of the copy. Exit status 1 "
        "when there is an error (with --strict: any finding), 0 otherwise; 2 when a file is "
        "missing, unreadable, a folder or no language file (each is reported), the command "
        "line is wrong or the check fails otherwise. Where the files lie in a git working tree, a translation is reported "
        "outdated (a warning) when the reference's text changed after it was last changed:\n"
        "  FILE:LINE: warning: [SECTION] KEY: outdated: the reference changed in abc1234 "
        "(2026-11-02) after this text was last changed in def5678 (2026-03-14)");
    commandLine.helpEpilog = QStringLiteral("Checks:") + checkList + QStringLiteral("\n\n") + spellingHelp();
    commandLine.options = {
        readEncodingOption(),
        codePageOption(),
        QCommandLineOption(QStringLiteral("disable"),
            QStringLiteral("Checks to switch off, comma-separated (the option may "
                           "be given more than once); CHECK:FILE switches CHECK off "
                           "for that one file."),
            QStringLiteral("CHECK[:FILE],...")),
        QCommandLineOption(QStringLiteral("placeholder"),
            QStringLiteral("A regular expression (Perl syntax) for the project's own "
                           "placeholders, which then count besides the built-in kinds "
                           "(the option may be given more than once)."),
            QStringLiteral("REGEX")),
        QCommandLineOption(
            QStringLiteral("strict"), QStringLiteral("Exit with status 1 on warnings too.")),
        QCommandLineOption(QStringLiteral("format"),
            QStringLiteral("text (default) or json: {\"reference\": FILE, "
                           "\"findings\": [{\"file\", \"line\", \"severity\", "
                           "\"language\", \"section\", \"key\", \"check\", "
                           "\"message\"}, ...], \"errors\": N, \"warnings\": N}."),
            QStringLiteral("FORMAT"), QStringLiteral("text")),
        quietOption(),
    };
    commandLine.options += historyOptions();
    commandLine.options += spellingOptions();
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

int runCheck(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, checkCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser, { QStringLiteral("text"), QStringLiteral("json") });
    validateHistoryOptions(parser);
    const QStringList names = requiredFiles(parser);
    QList<CheckSet> checks = enabledChecks(parser, names);

    TranslationTable table;
    LoadedFiles loaded = loadFilesUnwarned(table, parser, names, FileRequirement::AllReadable);
    const KeyLines referenceLines(loaded.files[0].path, loaded.encoding, *loaded.codePage);
    const std::optional<TextHistory> history = commandLineHistory(parser, loaded);
    const ProjectCheckRules project(parser);
    for (int file = 0; file < checks.size(); ++file)
        checks[file] = project.checksFor(checks[file], loaded.files[file].path);
    const QList<QList<SpellingFinding>> spelling
        = spellingFindings(parser, table, loaded, checks, loaded.warnings);
    QList<Diagnostic> diagnostics = repeatedKeyDiagnostics(names[0], referenceLines, checks[0]);
    appendSpelling(diagnostics, table, loaded, 0, referenceLines, spelling[0]);
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
        [](const Diagnostic &a, const Diagnostic &b) { return a.line < b.line; });
    for (int language = 1; language < table.languageCount(); ++language)
        diagnostics += languageDiagnostics(table, loaded, language, referenceLines,
            checks[language], history, spelling[language], project);
    // Load warns of keys given twice; here they are findings.
    for (const Diagnostic &diagnostic : diagnostics) {
        if (!diagnostic.outdated && diagnostic.finding.check == Check::Duplicate)
            loaded.warnings.removeOne(
                QStringLiteral("%1: [%2] %3 occurs more than once; the first value is used")
                    .arg(diagnostic.file, diagnostic.section, diagnostic.key));
    }
    printWarnings(loaded.warnings);
    printDiagnostics(diagnostics, format, names[0]);
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));

    const bool anyError = std::any_of(diagnostics.begin(), diagnostics.end(),
        [](const Diagnostic &d) { return d.severity() == Severity::Error; });
    const bool fails
        = anyError || (parser.isSet(QStringLiteral("strict")) && !diagnostics.isEmpty());
    return fails ? ExitFailure : ExitOk;
}
