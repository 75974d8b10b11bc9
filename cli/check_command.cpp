#include "cli_support.h"
#include "history_findings.h"
#include "project_options.h"
#include "spelling_findings.h"
#include "subcommands.h"

#include <checks.h>
#include <parallel_in_order.h>
#include <inconsistency.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// A finding as check reports it, at the line of its key in the file checked.
struct Diagnostic
{
    int line = 0;
    // The row's names: views into the table or into Load's list of repeated keys.
    QStringView section;
    QStringView key;
    Finding finding;
    bool outdated = false; // a finding of the history, not of a check
    // A key the file lacks: the finding stands at the key's line in the reference.
    bool inReference = false;

    Severity severity() const { return outdated ? Severity::Warning : finding.severity(); }
};

// How the findings of one file are printed: one line each, or JSON objects. The parts that
// every finding shares are made once.
class FindingForm
{
public:
    FindingForm(bool json, const QString &reference, const QString &language) : m_json(json)
    {
        for (const Check check : allChecks())
            m_checkNames[int(check)] = checkName(check).toUtf8();
        m_checkNames[CheckCount] = "outdated";
        if (json) {
            for (QByteArray &name : m_checkNames)
                name = '"' + name + '"';
            m_file = jsonString(language);
            m_reference = jsonString(reference);
        } else {
            m_file = terminalText(language).toUtf8();
            m_reference = terminalText(reference).toUtf8();
        }
    }

    bool isJson() const { return m_json; }

    // One finding; a JSON object begins with ",\n  ".
    void append(QByteArray &out, const Diagnostic &diagnostic) const
    {
        if (m_json)
            appendJson(out, diagnostic);
        else
            appendText(out, diagnostic);
    }

private:
    static QByteArray jsonString(const QString &text)
    {
        QByteArray json;
        appendJsonString(json, text);
        return json;
    }

    const QByteArray &fileOf(const Diagnostic &diagnostic) const
    {
        return diagnostic.inReference ? m_reference : m_file;
    }
    // Quoted in the JSON form, as are the severities.
    const QByteArray &checkOf(const Diagnostic &diagnostic) const
    {
        return m_checkNames[diagnostic.outdated ? CheckCount : int(diagnostic.finding.check)];
    }
    QByteArrayView severityOf(const Diagnostic &diagnostic) const
    {
        const bool error = diagnostic.severity() == Severity::Error;
        if (m_json)
            return error ? "\"error\"" : "\"warning\"";
        return error ? "error" : "warning";
    }

    // FILE:LINE: SEVERITY: [SECTION] KEY: CHECK: MESSAGE, as terminalText() shows each text;
    // written in place, one line being most of what check does per finding.
    void appendText(QByteArray &out, const Diagnostic &diagnostic) const
    {
        const TerminalUtf8 section(diagnostic.section);
        const TerminalUtf8 key(diagnostic.key);
        const TerminalUtf8 message(diagnostic.finding.message);
        char digits[16];
        const QByteArrayView line(
            digits, std::to_chars(digits, digits + sizeof digits, diagnostic.line).ptr - digits);
        const QByteArrayView parts[] = { fileOf(diagnostic), ":", line, ": ", severityOf(diagnostic),
            ": [" };
        const QByteArrayView afterKey[] = { ": ", checkOf(diagnostic), ": " };
        qsizetype size = section.size() + 2 + key.size() + message.size() + 1;
        for (const QByteArrayView part : parts)
            size += part.size();
        for (const QByteArrayView part : afterKey)
            size += part.size();
        const qsizetype start = out.size();
        out.resize(start + size);
        char *to = out.data() + start;
        for (const QByteArrayView part : parts)
            to = std::copy(part.begin(), part.end(), to);
        to = section.copyTo(to);
        *to++ = ']';
        *to++ = ' ';
        to = key.copyTo(to);
        for (const QByteArrayView part : afterKey)
            to = std::copy(part.begin(), part.end(), to);
        to = message.copyTo(to);
        *to = '\n';
    }

    // A text as terminalText() shows it, in UTF-8: most are printable ASCII, which is its own
    // UTF-8 and shown as it is, so it is taken without a copy.
    class TerminalUtf8
    {
    public:
        explicit TerminalUtf8(QStringView text) : m_text(text)
        {
            // Without an early way out, the loop runs over many characters at once.
            bool outside = false;
            for (const QChar c : text)
                outside |= char16_t(c.unicode() - 0x20) >= 0x5F;
            m_ascii = !outside;
            if (!m_ascii)
                m_shown = terminalText(text).toUtf8();
        }
        qsizetype size() const { return m_ascii ? m_text.size() : m_shown.size(); }
        char *copyTo(char *to) const
        {
            if (!m_ascii)
                return std::copy(m_shown.begin(), m_shown.end(), to);
            return std::transform(
                m_text.begin(), m_text.end(), to, [](QChar c) { return char(c.unicode()); });
        }

    private:
        QStringView m_text;
        bool m_ascii;
        QByteArray m_shown;
    };

    // One JSON object on one line (the layout of JsonObject), straight into out.
    void appendJson(QByteArray &out, const Diagnostic &diagnostic) const
    {
        out += ",\n  {\"file\": ";
        out += fileOf(diagnostic);
        out += ", \"line\": ";
        out += QByteArray::number(diagnostic.line);
        out += ", \"severity\": ";
        out += severityOf(diagnostic);
        out += ", \"language\": ";
        out += m_file;
        out += ", \"section\": ";
        appendJsonString(out, diagnostic.section);
        out += ", \"key\": ";
        appendJsonString(out, diagnostic.key);
        out += ", \"check\": ";
        out += checkOf(diagnostic);
        out += ", \"message\": ";
        appendJsonString(out, diagnostic.finding.message);
        out += '}';
    }

    bool m_json;
    QByteArray m_file; // the file checked, as printed
    QByteArray m_reference;
    std::array<QByteArray, CheckCount + 1> m_checkNames; // by check, then outdated
};

// The findings of one file, printed as they are found and put in their order at the end: those
// in the file by line, then the keys it lacks, which stand at their line in the reference. Only
// the printed form is kept, not the findings and their messages.
class FileFindings
{
public:
    explicit FileFindings(FindingForm form) : m_form(std::move(form)) { }

    void add(const Diagnostic &diagnostic)
    {
        const qsizetype start = m_out.size();
        m_form.append(m_out, diagnostic);
        m_pieces.push_back({ diagnostic.inReference, diagnostic.line, start, m_out.size() - start });
        m_errors += diagnostic.severity() == Severity::Error;
    }

    qsizetype count() const { return m_count; }
    qsizetype errors() const { return m_errors; }

    // Once every finding is added: the findings in order are runs of what m_out holds, most of
    // them long, which are written without being copied together first.
    void putInOrder()
    {
        std::stable_sort(m_pieces.begin(), m_pieces.end(), [](const Piece &a, const Piece &b) {
            return a.inReference != b.inReference ? b.inReference : a.line < b.line;
        });
        m_count = qsizetype(m_pieces.size());
        std::vector<Run> runs;
        for (const Piece &piece : m_pieces) {
            if (!runs.empty() && runs.back().start + runs.back().size == piece.start)
                runs.back().size += piece.size;
            else
                runs.push_back({ piece.start, piece.size });
        }
        m_pieces = {};
        m_runs = std::move(runs);
        m_out.squeeze();
    }

    // The first JSON object gets no comma when it opens the list.
    void write(bool firstInList) const
    {
        bool comma = firstInList && m_form.isJson();
        for (const Run &run : m_runs) {
            const qsizetype skip = comma ? 1 : 0;
            writeOut(QByteArray::fromRawData(m_out.constData() + run.start + skip, run.size - skip));
            comma = false;
        }
    }

private:
    struct Piece
    {
        bool inReference;
        int line;
        qsizetype start;
        qsizetype size;
    };
    struct Run
    {
        qsizetype start;
        qsizetype size;
    };

    FindingForm m_form;
    QByteArray m_out; // the findings as found
    std::vector<Piece> m_pieces; // where each one stands in m_out
    std::vector<Run> m_runs; // once in order
    qsizetype m_count = 0;
    qsizetype m_errors = 0;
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
void addRepeatedKeys(FileFindings &findings, const FileKeyLines &lines, const CheckSet &checks)
{
    if (!checks.isEnabled(Check::Duplicate))
        return;
    for (const FileKeyLines::RepeatedKey &repeated : lines.repeated)
        findings.add({ repeated.line, repeated.section, repeated.key,
            Finding { Check::Duplicate,
                QStringLiteral("the key stands at line %1 already, whose value is the one used")
                    .arg(repeated.firstLine) } });
}

// Load warns once of each key a file gives again; where the duplicate check reports it, the
// warning goes.
void removeRepeatedKeyWarnings(
    QStringList &warnings, const LoadedFiles &loaded, const QList<CheckSet> &checks)
{
    QSet<QString> reported;
    for (qsizetype file = 0; file < qsizetype(loaded.keyLines.size()); ++file) {
        if (!checks[file].isEnabled(Check::Duplicate))
            continue;
        for (const FileKeyLines::RepeatedKey &repeated : loaded.keyLines[file].repeated)
            reported.insert(QStringLiteral("%1: [%2] %3 occurs more than once; the first value is used")
                                .arg(loaded.names[file], repeated.section, repeated.key));
    }
    if (!reported.isEmpty())
        warnings.removeIf([&](const QString &warning) { return reported.contains(warning); });
}

// A copy for one worker thread, with patterns of its own: copies of a QRegularExpression share
// its compiled pattern.
CheckSet workerChecks(const CheckSet &checks)
{
    CheckSet copy;
    for (const Check check : allChecks())
        copy.setEnabled(check, checks.isEnabled(check));
    for (const QRegularExpression &pattern : checks.placeholderPatterns())
        copy.addPlaceholderPattern(QRegularExpression(pattern.pattern(), pattern.patternOptions()));
    return copy;
}

// What check looks at, shared by the languages checked on worker threads, none of which
// changes it.
struct CheckInput
{
    const TranslationTable &table;
    const LoadedFiles &loaded;
    const QList<CheckSet> &checks;
    const std::optional<TextHistory> &history;
    const QList<QList<SpellingFinding>> &spelling;
    const ProjectCheckRules &project;
    const SharedReferenceTexts &sharedTexts; // of the reference
};

void addSpelling(FileFindings &findings, const CheckInput &input, int language,
    const QList<SpellingFinding> &spelling)
{
    const std::vector<int> &lines = input.loaded.keyLines[language].byRow;
    for (const SpellingFinding &found : spelling) {
        const RowNames &data = input.table.row(found.row);
        findings.add({ lines[found.row], data.section, data.key, found.finding });
    }
}

// The findings of the reference: the keys it gives again and its misspelt words.
FileFindings referenceFindings(const CheckInput &input, bool json)
{
    const QStringList &names = input.loaded.names;
    FileFindings findings(FindingForm(json, names[0], names[0]));
    addRepeatedKeys(findings, input.loaded.keyLines[0], input.checks[0]);
    addSpelling(findings, input, 0, input.spelling[0]);
    findings.putInOrder();
    return findings;
}

// Whether checkCell() would find nothing in a translated cell, by the one-pass test that the
// progress counts use, without making the findings' texts: most cells pass.
bool passesContentChecks(CellView reference, CellView text, const CheckSet &checks)
{
    const bool contentOnly = reference && text && !reference->isEmpty() && !text->isEmpty()
        && *reference != *text;
    return contentOnly && !hasFailingFinding(ReferenceCell(reference), text, checks);
}

// The findings of one later language. Cells the project accepts give none.
FileFindings languageFindings(const CheckInput &input, bool json, int language)
{
    const TranslationTable &table = input.table;
    const QString &path = input.loaded.files[language].path;
    const QString &name = input.loaded.names[language];
    const std::vector<int> &lines = input.loaded.keyLines[language].byRow;
    const std::vector<int> &referenceLines = input.loaded.keyLines[0].byRow;
    const CheckSet checks = workerChecks(input.checks[language]);
    const std::optional<TextHistory> &history = input.history;
    FileFindings findings(FindingForm(json, input.loaded.names[0], name));
    addRepeatedKeys(findings, input.loaded.keyLines[language], checks);
    QSet<int> acceptedRows;
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        const CellView reference = table.valueView(row, 0);
        const CellView text = table.valueView(row, language);
        if (input.project.isAccepted(path, data, reference, text)) {
            acceptedRows.insert(row);
            continue;
        }
        const QList<Finding> found = passesContentChecks(reference, text, checks)
            ? QList<Finding>()
            : checkCell(reference, text, checks);
        for (const Finding &finding : found) {
            Diagnostic diagnostic { lines[row], data.section, data.key, finding };
            if (finding.check == Check::Missing) {
                diagnostic.inReference = true;
                diagnostic.line = referenceLines[row];
                // The line names the reference's file, so the message names the one checked.
                diagnostic.finding.message
                    = QStringLiteral("the reference has this key, %1 lacks it").arg(name);
            }
            findings.add(diagnostic);
        }
        const CellHistory *cell
            = history ? history->files[language].find(data.section, data.key) : nullptr;
        if (cell && cell->outdated)
            findings.add({ lines[row], data.section, data.key,
                Finding { Check::Unchanged, outdatedMessage(*history, *cell) },
                /* outdated, so the check named is not read */ true });
    }
    QList<SpellingFinding> spellingShown = input.spelling[language];
    spellingShown.removeIf(
        [&](const SpellingFinding &found) { return acceptedRows.contains(found.row); });
    addSpelling(findings, input, language, spellingShown);
    if (checks.isEnabled(Check::Inconsistent)) {
        for (const RowFinding &found : inconsistentTranslations(table, input.sharedTexts, language)) {
            if (acceptedRows.contains(found.row))
                continue;
            const RowNames &data = table.row(found.row);
            findings.add({ lines[found.row], data.section, data.key, found.finding });
        }
    }
    findings.putInOrder();
    return findings;
}

// How many findings were printed, and how many of them errors.
struct FindingCounts
{
    qsizetype count = 0;
    qsizetype errors = 0;
};

// Languages checked at once, each holding its printed findings until its turn comes (a few
// megabytes for a big file).
constexpr qsizetype CheckingAhead = 8;

// Prints the findings file by file, the later languages checked on worker threads.
FindingCounts printFindings(const CheckInput &input, const QString &format)
{
    const bool json = format == u"json";
    const QStringList &names = input.loaded.names;
    FindingCounts total;
    const auto write = [&](FileFindings &&findings) {
        findings.write(total.count == 0);
        total.count += findings.count();
        total.errors += findings.errors();
    };
    if (json) {
        QByteArray head = "{\"reference\": ";
        appendJsonString(head, names[0]);
        writeOut(head + ", \"findings\": [");
    }
    write(referenceFindings(input, json));
    parallelInOrder(
        input.table.languageCount() - 1, CheckingAhead,
        [&](qsizetype i) { return languageFindings(input, json, int(i + 1)); },
        [&](qsizetype, FileFindings &&findings) { write(std::move(findings)); });
    if (json)
        writeOut((total.count == 0 ? "]" : "\n]") + QByteArray(", \"errors\": ")
            + QByteArray::number(total.errors) + ", \"warnings\": "
            + QByteArray::number(total.count - total.errors) + "}\n");
    return total;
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
    LoadedFiles loaded = loadFilesWithKeyLines(table, parser, names, FileRequirement::AllReadable);
    const std::optional<TextHistory> history = commandLineHistory(parser, loaded);
    const ProjectCheckRules project(parser);
    for (int file = 0; file < checks.size(); ++file)
        checks[file] = project.checksFor(checks[file], loaded.files[file].path);
    const QList<QList<SpellingFinding>> spelling
        = spellingFindings(parser, table, loaded, checks, loaded.warnings);
    removeRepeatedKeyWarnings(loaded.warnings, loaded, checks);
    printWarnings(loaded.warnings);
    const FindingCounts found
        = printFindings({ table, loaded, checks, history, spelling, project,
                               SharedReferenceTexts(table, 0) },
            format);
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));

    const bool fails
        = found.errors > 0 || (parser.isSet(QStringLiteral("strict")) && found.count > 0);
    return fails ? ExitFailure : ExitOk;
}
