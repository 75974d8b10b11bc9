#include "cli_support.h"
#include "history_findings.h"
#include "project_options.h"
#include "spelling_findings.h"
#include "subcommands.h"

#include <cell_texts.h>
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
#include <atomic>
#include <charconv>
#include <future>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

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
    int row = -1; // the table's row, whose names are shown as made once (RowLabels); -1: none

    Severity severity() const { return outdated ? Severity::Warning : finding.severity(); }
};

// A finding of a table's row, at the given line.
Diagnostic rowDiagnostic(int row, int line, const Finding &finding)
{
    Diagnostic diagnostic { line, {}, {}, finding };
    diagnostic.row = row;
    return diagnostic;
}

// What a finding's printed form says besides its names and message.
struct FindingHead
{
    int line;
    bool inReference;
    int check; // the check's index in allChecks(), or CheckCount: outdated
    bool error;
};

FindingHead headOf(const Diagnostic &diagnostic)
{
    return { diagnostic.line, diagnostic.inReference,
        diagnostic.outdated ? CheckCount : int(diagnostic.finding.check),
        diagnostic.severity() == Severity::Error };
}

// A text as terminalText() shows it, in UTF-8: most are printable ASCII, which is its own
// UTF-8 and shown as it is, so it is taken without a copy.
class TerminalUtf8
{
public:
    explicit TerminalUtf8(QStringView text) : m_text(text)
    {
        // Without an early way out, the loop runs over many characters at once; the flags are
        // of the characters' width, which lets GCC vectorise it.
        const char16_t *chars = text.utf16();
        char16_t outside = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            outside |= char16_t(char16_t(chars[i] - 0x20) >= 0x5F);
        m_ascii = outside == 0;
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
    void appendTo(QByteArray &out) const
    {
        const qsizetype start = out.size();
        out.resize(start + size());
        copyTo(out.data() + start);
    }

private:
    QStringView m_text;
    bool m_ascii;
    QByteArray m_shown;
};

// A part of a JSON string, without the quotes.
void appendJsonPart(QByteArray &out, QStringView text)
{
    const bool plain = std::all_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x80 && c != u'"' && c != u'\\'; });
    if (plain) {
        const qsizetype start = out.size();
        out.resize(start + text.size());
        std::transform(text.begin(), text.end(), out.data() + start,
            [](QChar c) { return char(c.unicode()); });
        return;
    }
    const qsizetype start = out.size();
    appendJsonString(out, text);
    out.remove(start, 1);
    out.chop(1);
}

// Writing the findings being most of what check does per finding, the parts of each are copied
// in place, the output grown once.
void appendParts(QByteArray &out, const QByteArrayView *parts, size_t count)
{
    qsizetype size = 0;
    for (size_t i = 0; i < count; ++i)
        size += parts[i].size();
    const qsizetype start = out.size();
    out.resize(start + size);
    char *to = out.data() + start;
    for (size_t i = 0; i < count; ++i)
        to = std::copy(parts[i].begin(), parts[i].end(), to);
}

void appendParts(QByteArray &out, std::initializer_list<QByteArrayView> parts)
{
    appendParts(out, parts.begin(), parts.size());
}

// A row's section and key as a finding shows them: "[SECTION] KEY" in the text form,
// "SECTION", "key": "KEY" (JSON strings) in the JSON form.
void appendNames(QByteArray &out, bool json, QStringView section, QStringView key)
{
    if (json) {
        appendJsonString(out, section);
        out += ", \"key\": ";
        appendJsonString(out, key);
        return;
    }
    out += '[';
    TerminalUtf8(section).appendTo(out);
    out += "] ";
    TerminalUtf8(key).appendTo(out);
}

// A text of each row of the table, in one buffer.
class RowTexts
{
public:
    // append(bytes, row's names) runs on worker threads, parts of the rows at once: the checks
    // wait for the texts before they start.
    template <typename Append>
    RowTexts(const TranslationTable &table, const Append &append)
    {
        struct Part
        {
            QByteArray bytes;
            std::vector<qsizetype> ends; // of each row's text in bytes
        };
        constexpr int RowsPerPart = 2048;
        const int rowCount = table.rowCount();
        m_starts.reserve(size_t(rowCount) + 1);
        m_starts.push_back(0);
        parallelInOrder(
            (rowCount + RowsPerPart - 1) / RowsPerPart, OnePerThread,
            [&](qsizetype part) {
                Part made;
                const int first = int(part) * RowsPerPart;
                const int end = std::min(first + RowsPerPart, rowCount);
                made.ends.reserve(size_t(end - first));
                for (int row = first; row < end; ++row) {
                    append(made.bytes, table.row(row));
                    made.ends.push_back(made.bytes.size());
                }
                return made;
            },
            [&](qsizetype, Part &&made) {
                const qsizetype start = m_bytes.size();
                m_bytes += made.bytes;
                for (const qsizetype end : made.ends)
                    m_starts.push_back(start + end);
            });
        m_bytes.squeeze();
    }

    QByteArrayView operator[](int row) const
    {
        return QByteArrayView(m_bytes.constData() + m_starts[size_t(row)],
            m_starts[size_t(row) + 1] - m_starts[size_t(row)]);
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts; // where each row's text begins in m_bytes, then the end
};

// The names of every row of the table as findings show them, made once for all the files.
class RowLabels
{
public:
    RowLabels(const TranslationTable &table, bool json)
        : m_json(json), m_names(table, [json](QByteArray &out, const RowNames &row) {
              appendNames(out, json, row.section, row.key);
          })
    {
        // "[SECTION] KEY" inside a JSON string: a text of its own, without the quotes.
        if (json)
            m_inJsonMessage.emplace(table, [](QByteArray &out, const RowNames &row) {
                const qsizetype start = out.size();
                appendJsonString(out, u'[' + row.section + QLatin1String("] ") + row.key);
                out.remove(start, 1);
                out.chop(1);
            });
    }

    QByteArrayView operator[](int row) const { return m_names[row]; }

    // inconsistentMessage() as the form shows it, made from the rows' names shown: the rows
    // it names are separated by ASCII, so each one's form is that of the whole message.
    // Appended to `shown`.
    void appendInconsistentMessage(QByteArray &shown, const OtherRows &others) const
    {
        const RowTexts &names = m_inJsonMessage ? *m_inJsonMessage : m_names;
        const QByteArrayView quote = m_json ? "\"" : "";
        std::array<QByteArrayView, 4 + 2 * OtherRows::Named> parts;
        size_t count = 0;
        parts[count++] = quote;
        parts[count++] = InconsistentMessageStart;
        for (const int row : others.named) {
            if (row < 0)
                break;
            if (row != others.named.front())
                parts[count++] = ", ";
            parts[count++] = names[row];
        }
        char more[48] = " and ";
        if (others.count > OtherRows::Named) {
            char *end = std::to_chars(more + 5, more + sizeof more - 5, others.count - OtherRows::Named).ptr;
            end = std::copy_n(" more", 5, end);
            parts[count++] = QByteArrayView(more, end - more);
        }
        parts[count++] = quote;
        appendParts(shown, parts.data(), count);
    }

private:
    bool m_json;
    RowTexts m_names;
    std::optional<RowTexts> m_inJsonMessage;
};

// How the findings of one file are printed: one line each, or JSON objects. The parts that
// every finding shares are made once.
class FindingForm
{
public:
    FindingForm(bool json, const QString &reference, const QString &language) : m_json(json)
    {
        // A key the file lacks: the line names the reference's file, so the message names the
        // one checked.
        m_missing = shownMessage(
            QStringLiteral("the reference has this key, %1 lacks it").arg(language));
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
        makeHeadParts();
    }

    bool isJson() const { return m_json; }

    // What a finding shows before its message, whose names (appendNames()) are given as shown;
    // a JSON object begins with ",\n  ". Its message follows as shownMessage() makes it, then
    // appendTail().
    void appendHead(QByteArray &out, const FindingHead &head, QByteArrayView names) const
    {
        char digits[16];
        const QByteArrayView line(
            digits, std::to_chars(digits, digits + sizeof digits, head.line).ptr - digits);
        appendParts(out,
            { m_beforeLine[head.inReference], line, m_afterLine[head.error], names,
                m_afterNames[size_t(head.check)] });
    }
    void appendTail(QByteArray &out) const { out += m_json ? '}' : '\n'; }

    // A message written in pieces as shownMessage() shows the whole: a JSON string's quotes,
    // then each piece.
    void appendMessageStart(QByteArray &out) const
    {
        if (m_json)
            out += '"';
    }
    void appendMessageEnd(QByteArray &out) const { appendMessageStart(out); }
    // Words of the message's own, printable ASCII: the text form shows them as they are.
    void appendWords(QByteArray &out, QLatin1String words) const
    {
        const auto escaped = [](char c) { return c == '"' || c == '\\'; };
        if (!m_json || std::none_of(words.begin(), words.end(), escaped)) {
            out.append(words.data(), words.size());
            return;
        }
        for (const char c : words) {
            if (escaped(c))
                out += '\\';
            out += c;
        }
    }
    void appendText(QByteArray &out, QStringView text) const
    {
        if (m_json)
            appendJsonPart(out, text);
        else
            TerminalUtf8(text).appendTo(out);
    }

    // The message of a key the file lacks, as shown.
    QByteArrayView missingMessage() const { return m_missing; }

    // A message as this form shows it.
    QByteArray shownMessage(QStringView message) const
    {
        QByteArray shown;
        if (m_json)
            appendJsonString(shown, message);
        else
            TerminalUtf8(message).appendTo(shown);
        return shown;
    }

private:
    static QByteArray jsonString(const QString &text)
    {
        QByteArray json;
        appendJsonString(json, text);
        return json;
    }

    // A finding's head is its line and names between the parts that stand for the file, the
    // severity and the check, each made once:
    // FILE:LINE: SEVERITY: [SECTION] KEY: CHECK: (MESSAGE), or
    // ,\n  {"file": FILE, "line": LINE, "severity": SEVERITY, "language": FILE,
    // "section": SECTION, "key": KEY, "check": CHECK, "message": (MESSAGE).
    void makeHeadParts()
    {
        for (const bool inReference : { false, true }) {
            const QByteArray &file = inReference ? m_reference : m_file;
            m_beforeLine[inReference]
                = m_json ? ",\n  {\"file\": " + file + ", \"line\": " : file + ':';
        }
        for (const bool error : { false, true }) {
            // Quoted in the JSON form, as are the checks' names.
            const QByteArray severity = error ? "error" : "warning";
            m_afterLine[error] = m_json ? ", \"severity\": \"" + severity + "\", \"language\": "
                    + m_file + ", \"section\": "
                                        : ": " + severity + ": ";
        }
        for (size_t check = 0; check < m_checkNames.size(); ++check)
            m_afterNames[check] = m_json ? ", \"check\": " + m_checkNames[check] + ", \"message\": "
                                         : ": " + m_checkNames[check] + ": ";
    }

    bool m_json;
    QByteArray m_file; // the file checked, as printed
    QByteArray m_reference;
    std::array<QByteArray, CheckCount + 1> m_checkNames; // by check, then outdated
    QByteArray m_missing;
    std::array<QByteArray, 2> m_beforeLine; // of the file checked, of the reference
    std::array<QByteArray, 2> m_afterLine; // of a warning, of an error
    std::array<QByteArray, CheckCount + 1> m_afterNames; // by check, then outdated
};

// Findings of one file, printed as they are found: all of a file's findings, or those of a
// part of its rows. Only the printed form is kept, not the findings and their messages.
class FindingsPart
{
public:
    // A file's parts are put together by their `order`, whatever order they were made in.
    FindingsPart(const FindingForm &form, const RowLabels &labels, int order)
        : m_form(&form), m_labels(&labels), m_order(order)
    { }

    void add(const Diagnostic &diagnostic) { add(diagnostic, shownMessage(diagnostic.finding.message)); }
    // A finding whose message is given as the form shows it.
    void add(const Diagnostic &diagnostic, QByteArrayView message)
    {
        QByteArray names;
        if (diagnostic.row < 0)
            appendNames(names, m_form->isJson(), diagnostic.section, diagnostic.key);
        begin(headOf(diagnostic), diagnostic.row < 0 ? names : (*m_labels)[diagnostic.row]);
        m_out += message;
        end();
    }

    // A finding of a table's row whose message is then written into out() as the form shows it
    // (FindingForm::appendMessageStart() and the rest), then end().
    void begin(const FindingHead &head, int row) { begin(head, (*m_labels)[row]); }
    QByteArray &out() { return m_out; }
    const FindingForm &form() const { return *m_form; }
    void end()
    {
        m_form->appendTail(m_out);
        m_placed.push_back({ m_head.inReference, m_head.line, m_start, m_out.size() - m_start });
        m_errors += m_head.error;
    }

    qsizetype errors() const { return m_errors; }

    // Puts the findings in the order they are printed in (inFileOrder()), on the thread that
    // made them, so that the file's parts need only be merged.
    void sortByLine()
    {
        // The part waits for its turn: it holds no room it does not use meanwhile.
        m_out.squeeze();
        m_placed.shrink_to_fit();
        if (std::is_sorted(m_placed.begin(), m_placed.end(), inFileOrder<Placed>))
            return;
        // Most often only the keys the file lacks stand among the others, each sorted already:
        // they are moved to the end, in their order.
        const auto inReference = [](const Placed &placed) { return placed.inReference; };
        if (eachSortedByLine()) {
            std::vector<Placed> lacking;
            std::copy_if(m_placed.begin(), m_placed.end(), std::back_inserter(lacking), inReference);
            m_placed.erase(std::remove_if(m_placed.begin(), m_placed.end(), inReference), m_placed.end());
            m_placed.insert(m_placed.end(), lacking.begin(), lacking.end());
            return;
        }
        // Where they stand in the output keeps the order of findings at the same line, as a
        // stable sort would, without its buffer.
        std::sort(m_placed.begin(), m_placed.end(), [](const Placed &a, const Placed &b) {
            return inFileOrder(a, b) || (!inFileOrder(b, a) && a.start < b.start);
        });
    }

    // Whether those in the file and the keys it lacks are each in the order of their lines.
    bool eachSortedByLine() const
    {
        std::array<int, 2> lastLines { std::numeric_limits<int>::min(),
            std::numeric_limits<int>::min() };
        for (const Placed &placed : m_placed) {
            int &lastLine = lastLines[placed.inReference];
            if (placed.line < lastLine)
                return false;
            lastLine = placed.line;
        }
        return true;
    }

    // Those in the file by line, then the keys it lacks, which stand at their line in the
    // reference.
    template <typename Finding>
    static bool inFileOrder(const Finding &a, const Finding &b)
    {
        return a.inReference != b.inReference ? b.inReference : a.line < b.line;
    }

private:
    friend class FileFindings;

    void begin(const FindingHead &head, QByteArrayView names)
    {
        m_start = m_out.size();
        m_head = head;
        m_form->appendHead(m_out, head, names);
    }

    // Findings in a row may share their message (the same text, not a copy): it is shown once
    // while it is the same.
    QByteArrayView shownMessage(const QString &message)
    {
        if (message.constData() != m_lastMessage.constData()
            || message.size() != m_lastMessage.size()) {
            m_lastMessage = message;
            m_lastShown = m_form->shownMessage(message);
        }
        return m_lastShown;
    }

    struct Placed
    {
        bool inReference;
        int line;
        qsizetype start;
        qsizetype size;
    };

    const FindingForm *m_form; // of the file, shared by its parts
    const RowLabels *m_labels;
    int m_order;
    QByteArray m_out; // the findings as found
    std::vector<Placed> m_placed; // where each one stands in m_out
    qsizetype m_errors = 0;
    qsizetype m_start = 0; // of the finding being written
    FindingHead m_head {};
    QString m_lastMessage; // holds the text, so that no other takes its place meanwhile
    QByteArray m_lastShown;
};

// Sorts items that are runs of sorted items (the same as a stable sort of them): neighbouring runs
// are merged until one is left.
template <typename Item, typename Less>
void mergeSortedRuns(std::vector<Item> &items, const Less &less)
{
    std::vector<size_t> starts { 0 }; // of each run, then the end
    for (size_t i = 1; i < items.size(); ++i) {
        if (less(items[i], items[i - 1]))
            starts.push_back(i);
    }
    starts.push_back(items.size());
    while (starts.size() > 2) {
        std::vector<size_t> merged { 0 };
        for (size_t run = 0; run + 1 < starts.size(); run += 2) {
            if (run + 2 < starts.size()) {
                std::inplace_merge(items.begin() + starts[run], items.begin() + starts[run + 1],
                    items.begin() + starts[run + 2], less);
            }
            merged.push_back(starts[std::min(run + 2, starts.size() - 1)]);
        }
        starts = std::move(merged);
    }
}

// Standard output written in blocks of many small pieces.
class OutputBlocks
{
public:
    OutputBlocks() { m_block.reserve(BlockSize); }
    ~OutputBlocks() { flush(); }

    void write(QByteArrayView bytes)
    {
        if (m_block.size() + bytes.size() > BlockSize || bytes.size() >= WrittenAsTheyAre)
            flush();
        if (bytes.size() >= WrittenAsTheyAre)
            writeOut(QByteArray::fromRawData(bytes.data(), bytes.size()));
        else
            m_block.append(bytes);
    }

private:
    static constexpr qsizetype BlockSize = 256 * 1024;
    // Most of a file's findings come in runs of a piece of rows each, tens of KB long: they are
    // not copied.
    static constexpr qsizetype WrittenAsTheyAre = 16 * 1024;

    void flush()
    {
        if (!m_block.isEmpty())
            writeOut(m_block);
        m_block.truncate(0);
    }

    QByteArray m_block;
};

// The findings of one file, of its parts in the order they were made, printed in their order:
// those in the file by line, then the keys it lacks, which stand at their line in the
// reference.
class FileFindings
{
public:
    void add(FindingsPart &&part)
    {
        m_errors += part.errors();
        m_count += qsizetype(part.m_placed.size());
        m_parts.push_back(std::move(part));
    }

    qsizetype errors() const { return m_errors; }
    qsizetype count() const { return m_count; }

    // Prints the findings in order. They are runs of what the parts hold, each part's in order
    // already (FindingsPart::sortByLine()): the parts' runs are merged, and the findings that
    // follow each other in a part's output are written in blocks. The first JSON object gets no
    // comma when it opens the list.
    void write(bool firstInList) const
    {
        struct Placed
        {
            bool inReference;
            int line;
            const char *start;
            qsizetype size;
        };
        std::vector<const FindingsPart *> parts;
        for (const FindingsPart &part : m_parts)
            parts.push_back(&part);
        std::sort(parts.begin(), parts.end(),
            [](const FindingsPart *a, const FindingsPart *b) { return a->m_order < b->m_order; });
        std::vector<Placed> placed;
        placed.reserve(size_t(m_count));
        for (const FindingsPart *part : parts) {
            for (const FindingsPart::Placed &piece : part->m_placed)
                placed.push_back({ piece.inReference, piece.line,
                    part->m_out.constData() + piece.start, piece.size });
        }
        mergeSortedRuns(placed, FindingsPart::inFileOrder<Placed>);
        bool comma = firstInList && !m_parts.empty() && m_parts.front().m_form->isJson();
        OutputBlocks out;
        for (auto run = placed.begin(); run != placed.end();) {
            auto end = run + 1;
            qsizetype size = run->size;
            while (end != placed.end() && end->start == run->start + size)
                size += (end++)->size;
            const qsizetype skip = comma ? 1 : 0;
            out.write(QByteArrayView(run->start + skip, size - skip));
            comma = false;
            run = end;
        }
    }

private:
    std::vector<FindingsPart> m_parts;
    qsizetype m_errors = 0;
    qsizetype m_count = 0;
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
void addRepeatedKeys(FindingsPart &findings, const FileKeyLines &lines, const CheckSet &checks)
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

// Rows of a later language checked as one piece of work on a worker thread: the languages are
// checked one after the other, each by all threads, so that few findings wait for their turn.
constexpr int RowsPerPiece = 1024;

// The reference's facts of the rows of each piece of work, found by the first piece of those
// rows to run and kept for the languages after it.
class ReferenceBlocks
{
public:
    explicit ReferenceBlocks(const TranslationTable &table)
        : m_table(table)
        , m_found(size_t((table.rowCount() + RowsPerPiece - 1) / RowsPerPiece))
        , m_blocks(m_found.size())
    { }

    // Of the piece whose rows begin at `first`.
    const ReferenceRows &rowsFrom(int first) const
    {
        const size_t block = size_t(first / RowsPerPiece);
        std::call_once(m_found[block], [&] {
            m_blocks[block].emplace(
                m_table, 0, first, std::min(first + RowsPerPiece, m_table.rowCount()));
        });
        return *m_blocks[block];
    }

private:
    const TranslationTable &m_table;
    mutable std::vector<std::once_flag> m_found;
    mutable std::vector<std::optional<ReferenceRows>> m_blocks;
};

// How many bytes the findings of each piece of rows took in the language checked last: the next
// language's piece of those rows gets its room at once instead of by doubling, which copies.
class PieceSizes
{
public:
    explicit PieceSizes(int rowCount) : m_sizes(size_t((rowCount + RowsPerPiece - 1) / RowsPerPiece))
    {
        for (std::atomic<qsizetype> &size : m_sizes)
            size.store(0, std::memory_order_relaxed);
    }

    // Of the piece whose rows begin at `first`; the pieces of those rows in other languages may
    // be checked meanwhile, so the figure is any of theirs.
    qsizetype of(int first) const { return m_sizes[size_t(first / RowsPerPiece)].load(std::memory_order_relaxed); }
    void set(int first, qsizetype size)
    {
        m_sizes[size_t(first / RowsPerPiece)].store(size, std::memory_order_relaxed);
    }

private:
    std::vector<std::atomic<qsizetype>> m_sizes;
};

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
    const RowLabels &labels;
    const std::vector<FindingForm> &forms; // by language
    // Of the reference, found while the first rows are checked: only the inconsistent check
    // waits for them.
    const std::shared_future<SharedReferenceTexts> &sharedTexts;
    const ReferenceBlocks &referenceBlocks;
    PieceSizes &pieceSizes;
    bool json;

    // Without a project the rows' cells are not looked up for it: the inconsistent check's rows
    // lie scattered over the table.
    // `texts` reads the language's cells.
    bool isAccepted(int language, int row, CellTexts &texts) const
    {
        return project.mayAccept()
            && isAccepted(language, row, table.valueView(row, 0), texts.readOne(row));
    }
    bool isAccepted(int language, int row, CellView reference, CellView text) const
    {
        return project.mayAccept()
            && project.isAccepted(loaded.files[language].path, table.row(row), reference, text);
    }
    // Put together in this order: the cells' findings by their rows, then what fileFindings()
    // finds.
    FindingsPart findingsOf(int language, int order) const
    {
        return FindingsPart(forms[size_t(language)], labels, order);
    }
};

// The reference's misspelt words (those of the later files are written with their cells').
void addSpelling(FindingsPart &findings, const CheckInput &input)
{
    const KeyLines &lines = input.loaded.keyLines[0].byRow;
    for (const SpellingFinding &found : input.spelling[0])
        findings.add(rowDiagnostic(found.row, lines.line(found.row), found.finding));
}

// checkCell()'s findings of a row, each written into a part as its pieces come: no finding and no
// message text of its own.
class CellFindingWriter final : public FindingWriter
{
public:
    // The lines of the keys in the file and in the reference.
    CellFindingWriter(FindingsPart &part, const KeyLines &lines, const KeyLines &referenceLines)
        : m_part(part), m_form(part.form()), m_lines(lines), m_referenceLines(referenceLines)
    { }

    // The row whose findings follow. Most rows have none: their lines are looked up only for a
    // finding.
    void setRow(int row) { m_row = row; }

    void begin(Check check) override
    {
        // A key the file lacks stands at its line in the reference, with a message of its own.
        m_missing = check == Check::Missing;
        const int line = (m_missing ? m_referenceLines : m_lines).line(m_row);
        m_part.begin({ line, m_missing, int(check), checkSeverity(check) == Severity::Error }, m_row);
        if (m_missing)
            m_part.out() += m_form.missingMessage();
        else
            m_form.appendMessageStart(m_part.out());
    }
    void words(QLatin1String words) override
    {
        if (!m_missing)
            m_form.appendWords(m_part.out(), words);
    }
    void text(QStringView text) override
    {
        if (!m_missing)
            m_form.appendText(m_part.out(), text);
    }
    void end() override
    {
        if (!m_missing)
            m_form.appendMessageEnd(m_part.out());
        m_part.end();
    }

private:
    FindingsPart &m_part;
    const FindingForm &m_form;
    const KeyLines &m_lines;
    const KeyLines &m_referenceLines;
    int m_row = -1;
    bool m_missing = false;
};

// Parts of the groups of rows that share a reference text, each looked at on a thread.
constexpr int GroupSlices = 4;

// The inconsistent translations of one later language, found slice by slice of the groups on
// worker threads before its cells are checked, and written among the cells' findings: a file's
// findings are then a few long runs of bytes, not the cells' and these interleaved.
class InconsistentRows
{
public:
    struct Row
    {
        int row;
        OtherRows others; // what its message says of the other rows of its group
    };
    using Slice = std::vector<Row>; // in row order

    InconsistentRows()
    {
        for (int slice = 0; slice < GroupSlices; ++slice)
            m_slices[size_t(slice)] = m_found[size_t(slice)].get_future().share();
    }

    // Once for each slice, from the thread that looked at it.
    void setSlice(int slice, Slice rows) { m_found[size_t(slice)].set_value(std::move(rows)); }
    void setFailed(int slice, std::exception_ptr error)
    {
        m_found[size_t(slice)].set_exception(std::move(error));
    }

    // Those of the rows [first, end), in row order. Waits for the slices (started before the
    // cells that ask for them, so they run or have run) and rethrows what stopped one.
    Slice rowsOf(int first, int end) const
    {
        Slice rows;
        const auto before = [](const Row &item, int row) { return item.row < row; };
        for (const std::shared_future<Slice> &found : m_slices) {
            const Slice &slice = found.get();
            rows.insert(rows.end(), std::lower_bound(slice.begin(), slice.end(), first, before),
                std::lower_bound(slice.begin(), slice.end(), end, before));
        }
        // A row is in one group, so in one slice.
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.row < b.row; });
        return rows;
    }

private:
    std::array<std::promise<Slice>, GroupSlices> m_found;
    std::array<std::shared_future<Slice>, GroupSlices> m_slices;
};

// The inconsistent translations of a later language in one slice of the groups, the rows the
// project accepts left out.
InconsistentRows::Slice inconsistentRows(const CheckInput &input, int language, int slice)
{
    InconsistentRows::Slice rows;
    if (!input.checks[language].isEnabled(Check::Inconsistent))
        return rows;
    const SharedReferenceTexts &shared = input.sharedTexts.get();
    const qsizetype groups = shared.groups().size();
    CellTexts texts(input.table, language);
    forEachInconsistentRow(input.table, shared, language, groups * slice / GroupSlices,
        groups * (slice + 1) / GroupSlices, [&](int row, const OtherRows &others) {
            if (!input.isAccepted(language, row, texts))
                rows.push_back({ row, others });
        });
    // The rows come group by group.
    std::sort(rows.begin(), rows.end(),
        [](const InconsistentRows::Row &a, const InconsistentRows::Row &b) { return a.row < b.row; });
    return rows;
}

// Items of a list in row order, taken row by row as the rows of a piece are checked.
template <typename Item>
class RowCursor
{
public:
    RowCursor(const Item *begin, const Item *end, int first) : m_next(begin), m_end(end)
    {
        m_next = std::lower_bound(m_next, m_end, first,
            [](const Item &item, int row) { return item.row < row; });
        m_nextRow = nextRow();
    }

    // Hands each item of the row to take(item), those of the rows before it being passed. Most
    // rows have none: one comparison.
    template <typename Take>
    void take(int row, const Take &take)
    {
        if (row < m_nextRow)
            return;
        while (m_next != m_end && m_next->row < row)
            ++m_next;
        for (; m_next != m_end && m_next->row == row; ++m_next)
            take(*m_next);
        m_nextRow = nextRow();
    }

private:
    int nextRow() const { return m_next == m_end ? std::numeric_limits<int>::max() : m_next->row; }

    const Item *m_next;
    const Item *m_end;
    int m_nextRow;
};

template <typename List>
auto rowCursor(const List &items, int first)
{
    using Item = std::remove_cv_t<std::remove_reference_t<decltype(*items.data())>>;
    return RowCursor<Item>(items.data(), items.data() + items.size(), first);
}

// The findings of the cells of rows [first, end) of one later language, each row's in the
// order the file's findings at one line are printed: the cells' checks, the outdated
// translation, the misspelt words, the inconsistent translation. The keys the file gives again
// come first where the rows are the first ones. Cells the project accepts give none.
FindingsPart cellFindings(const CheckInput &input, const InconsistentRows &inconsistent,
    int language, int first, int end)
{
    const TranslationTable &table = input.table;
    const KeyLines &lines = input.loaded.keyLines[language].byRow;
    const KeyLines &referenceLines = input.loaded.keyLines[0].byRow;
    const CheckSet checks = workerChecks(input.checks[language]);
    const std::optional<TextHistory> &history = input.history;
    FindingsPart findings = input.findingsOf(language, first);
    // A little more than the last language's, which would otherwise double the room for a few
    // more findings.
    const qsizetype expected = input.pieceSizes.of(first);
    findings.out().reserve(expected + expected / 8);
    CellFindingWriter found(findings, lines, referenceLines);
    const ReferenceRows &references = input.referenceBlocks.rowsFrom(first);
    auto misspelt = rowCursor(input.spelling[language], first);
    const InconsistentRows::Slice inconsistentOfPiece = inconsistent.rowsOf(first, end);
    auto inconsistentTranslations = rowCursor(inconsistentOfPiece, first);
    if (first == 0)
        addRepeatedKeys(findings, input.loaded.keyLines[language], checks);
    // Each text is decoded where its column keeps UTF-8, into room kept for the next one.
    CellTexts texts(table, language);
    for (int row = first; row < end; ++row) {
        const CellView reference = table.valueView(row, 0);
        const CellView text = texts.readOne(row);
        if (input.isAccepted(language, row, reference, text))
            continue;
        // Most cells pass: their findings are not made. Those found go straight into the output.
        found.setRow(row);
        references.checkCell(row, text, checks, found);
        const RowNames &data = table.row(row);
        const CellHistory *cell
            = history ? history->files[language].find(data.section, data.key) : nullptr;
        if (cell && cell->outdated) {
            Diagnostic outdated = rowDiagnostic(
                row, lines.line(row), Finding { Check::Unchanged, outdatedMessage(*history, *cell) });
            outdated.outdated = true; // so the check named is not read
            findings.add(outdated);
        }
        misspelt.take(row, [&](const SpellingFinding &spelling) {
            findings.add(rowDiagnostic(row, lines.line(row), spelling.finding));
        });
        inconsistentTranslations.take(row, [&](const InconsistentRows::Row &inconsistentRow) {
            findings.begin({ lines.line(row), false, int(Check::Inconsistent),
                               checkSeverity(Check::Inconsistent) == Severity::Error },
                row);
            input.labels.appendInconsistentMessage(findings.out(), inconsistentRow.others);
            findings.end();
        });
    }
    input.pieceSizes.set(first, findings.out().size());
    return findings;
}

// What needs a whole file, of the reference alone: the keys it gives again, its misspelt words.
FindingsPart fileFindings(const CheckInput &input, int language)
{
    FindingsPart findings = input.findingsOf(language, input.table.rowCount());
    if (language == 0) {
        addRepeatedKeys(findings, input.loaded.keyLines[0], input.checks[0]);
        addSpelling(findings, input);
    }
    return findings;
}

// How many findings were printed, and how many of them errors.
struct FindingCounts
{
    qsizetype count = 0;
    qsizetype errors = 0;
};

// A piece of work of a language: the cells of rows [first, end), a slice of the groups of
// inconsistent translations, or what fileFindings() finds.
struct WorkPiece
{
    enum Kind { Cells, Inconsistent, File };
    int language;
    Kind kind;
    int first = 0; // the first row, or the slice
    int end = 0;
    bool lastOfLanguage = false; // of the pieces whose findings the language prints
};

// A language's inconsistent translations, the longest pieces, are looked at beside the cells of
// the language before it, so that its cells seldom wait for them.
std::vector<WorkPiece> workPieces(int languageCount, int rowCount)
{
    std::vector<WorkPiece> pieces;
    const auto addInconsistent = [&](int language) {
        for (int slice = 0; slice < GroupSlices && language < languageCount; ++slice)
            pieces.push_back({ language, WorkPiece::Inconsistent, slice });
    };
    addInconsistent(1);
    pieces.push_back({ 0, WorkPiece::File });
    for (int language = 1; language < languageCount; ++language) {
        addInconsistent(language + 1);
        pieces.push_back({ language, WorkPiece::File });
        for (int first = 0; first < rowCount; first += RowsPerPiece)
            pieces.push_back(
                { language, WorkPiece::Cells, first, std::min(first + RowsPerPiece, rowCount) });
    }
    int language = -1;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece->kind != WorkPiece::Inconsistent && piece->language != language) {
            piece->lastOfLanguage = true;
            language = piece->language;
        }
    }
    return pieces;
}

// The findings a piece prints (none for a slice of inconsistent translations, which its
// language's cells write), each piece's in the order of their lines.
FindingsPart findingsOf(
    const CheckInput &input, std::vector<InconsistentRows> &inconsistent, const WorkPiece &piece)
{
    FindingsPart findings = input.findingsOf(piece.language, piece.first);
    switch (piece.kind) {
    case WorkPiece::Cells:
        findings = cellFindings(
            input, inconsistent[size_t(piece.language)], piece.language, piece.first, piece.end);
        break;
    case WorkPiece::Inconsistent:
        try {
            inconsistent[size_t(piece.language)].setSlice(
                piece.first, inconsistentRows(input, piece.language, piece.first));
        } catch (...) {
            inconsistent[size_t(piece.language)].setFailed(piece.first, std::current_exception());
        }
        break;
    case WorkPiece::File:
        findings = fileFindings(input, piece.language);
        break;
    }
    findings.sortByLine();
    return findings;
}

// Prints the findings file by file, the pieces of work done on worker threads.
FindingCounts printFindings(const CheckInput &input)
{
    const QStringList &names = input.loaded.names;
    if (input.json) {
        QByteArray head = "{\"reference\": ";
        appendJsonString(head, names[0]);
        writeOut(head + ", \"findings\": [");
    }
    FindingCounts total;
    FileFindings file;
    // A file's findings are put in order and written on a thread of their own while the next
    // file is checked, file after file.
    std::future<void> printing;
    const std::vector<WorkPiece> pieces
        = workPieces(input.table.languageCount(), input.table.rowCount());
    // Two pieces per thread are started (about a language), so that a thread that finishes one
    // goes on with the next while the one whose turn it is is still being checked. Four took 5 MB
    // more peak memory at 40 x 25,000 and were no faster, since this thread only hands the
    // pieces on.
    const qsizetype ahead = 2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    std::vector<InconsistentRows> inconsistent(size_t(input.table.languageCount()));
    parallelInOrder(
        qsizetype(pieces.size()), ahead,
        [&](qsizetype i) { return findingsOf(input, inconsistent, pieces[size_t(i)]); },
        [&](qsizetype i, FindingsPart &&part) {
            if (pieces[size_t(i)].kind == WorkPiece::Inconsistent)
                return; // of a later language
            file.add(std::move(part));
            if (!pieces[size_t(i)].lastOfLanguage)
                return;
            // The language's inconsistent translations are written: no piece reads them again.
            inconsistent[size_t(pieces[size_t(i)].language)] = InconsistentRows();
            const bool firstInList = total.count == 0;
            total.count += file.count();
            total.errors += file.errors();
            if (printing.valid())
                printing.get(); // the file before is printed (and freed) first
            printing = std::async(std::launch::async, [file = std::move(file), firstInList]() mutable {
                const FileFindings findings = std::move(file); // freed once printed
                findings.write(firstInList);
            });
            file = FileFindings();
        },
        AheadOfThreads::Allowed);
    if (printing.valid())
        printing.get();
    if (input.json)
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
    SpellingDictionaries dictionaries = SpellingDictionaries::start(parser, names, checks);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    LoadedFiles &loaded = keptUntilEnd<LoadedFiles>(
        loadFilesWithKeyLines(table, parser, names, FileRequirement::AllReadable));
    const std::optional<TextHistory> history = commandLineHistory(parser, loaded);
    const ProjectCheckRules project(parser);
    for (int file = 0; file < checks.size(); ++file)
        checks[file] = project.checksFor(checks[file], loaded.files[file].path);
    const QList<QList<SpellingFinding>> spelling
        = spellingFindings(parser, table, loaded, checks, loaded.warnings, dictionaries);
    removeRepeatedKeyWarnings(loaded.warnings, loaded, checks);
    printWarnings(loaded.warnings);
    const bool json = format == u"json";
    // The rows that share a reference text are found while the first rows are checked.
    const std::shared_future<SharedReferenceTexts> sharedTexts
        = std::async(std::launch::async, [&table] { return SharedReferenceTexts(table, 0); });
    const RowLabels labels(table, json);
    std::vector<FindingForm> forms;
    for (const QString &name : loaded.names)
        forms.emplace_back(json, loaded.names[0], name);
    const ReferenceBlocks referenceBlocks(table);
    PieceSizes pieceSizes(table.rowCount());
    const FindingCounts found = printFindings({ table, loaded, checks, history, spelling, project,
        labels, forms, sharedTexts, referenceBlocks, pieceSizes, json });
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));

    const bool fails
        = found.errors > 0 || (parser.isSet(QStringLiteral("strict")) && found.count > 0);
    return fails ? ExitFailure : ExitOk;
}
