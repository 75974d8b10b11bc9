#pragma once

#include <translation_table.h>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <optional>
#include <vector>

// What a later-language cell is checked for, against the reference cell of its row.
enum class Check {
    Blank, // the text is empty, the reference's is not
    Unchanged, // the text equals the reference's
    Placeholders, // the multiset of placeholders (placeholders.h) differs
    Accelerators, // the number of single '&' differs
    Whitespace, // leading or trailing whitespace differs
    Punctuation, // the ending . : ! ? or ellipsis differs
    Missing, // the reference has the key, this file lacks it
    Orphan, // this file has a key the reference lacks
    Duplicate, // this file gives the key more than once (found in the file, not in a cell)
    Spelling, // a word the language's dictionary lacks: found by spelling/, not by checkCell()
    Inconsistent, // another row with the same reference text has another translation
};
inline constexpr int CheckCount = int(Check::Inconsistent) + 1;

enum class Severity { Warning, Error };

// The checks in the order their findings are reported.
std::array<Check, CheckCount> allChecks();
// "blank", "unchanged", "placeholders", "accelerators", "whitespace", "punctuation",
// "missing", "orphan", "duplicate", "inconsistent": the names the command line and the
// messages use.
QString checkName(Check check);
std::optional<Check> checkFromName(QStringView name);
// One line saying what the check finds, for help texts.
QString checkDescription(Check check);
// placeholders, missing and duplicate are errors (the program would show a wrong or no text), the rest
// warnings.
Severity checkSeverity(Check check);
QString severityName(Severity severity); // "warning", "error"

// Which checks run (all of them unless switched off), and the project's own placeholder
// patterns, which count besides the built-in kinds (placeholders.h).
class CheckSet
{
public:
    bool isEnabled(Check check) const { return !m_disabled[int(check)]; }
    void setEnabled(Check check, bool enabled) { m_disabled[int(check)] = !enabled; }

    const QList<QRegularExpression> &placeholderPatterns() const { return m_placeholderPatterns; }
    void addPlaceholderPattern(const QRegularExpression &pattern)
    {
        m_placeholderPatterns.append(pattern);
    }

    bool operator==(const CheckSet &other) const
    {
        return m_disabled == other.m_disabled
            && m_placeholderPatterns == other.m_placeholderPatterns;
    }
    bool operator!=(const CheckSet &other) const { return !(*this == other); }

private:
    std::array<bool, CheckCount> m_disabled {};
    QList<QRegularExpression> m_placeholderPatterns;
};

struct Finding
{
    Check check;
    QString message; // what differs, e.g. "the reference has %1 and %2, this text has %1"

    QString name() const { return checkName(check); }
    Severity severity() const { return checkSeverity(check); }
    // "placeholders: the reference has %1 and %2, this text has %1", as a tooltip shows it.
    QString text() const { return name() + QStringLiteral(": ") + message; }
};

// A cell's text without a copy (a Cell converts to one): nullopt when absent.
using CellView = std::optional<QStringView>;

// The findings of one later-language cell against the reference cell of its row, in the order
// of allChecks(). An absent cell can only be missing (or nothing, when the reference lacks the
// key too); a cell whose reference is absent can only be an orphan. An empty text is only
// blank: the checks on the text's content look at texts that hold something, and at texts whose
// reference holds something (an empty reference, such as a translator's credits, leaves the
// translation free). A text without letters (digits, placeholders and punctuation only) that
// equals the reference's needs no translation and is not unchanged.
QList<Finding> checkCell(CellView reference, CellView text, const CheckSet &checks = {});
// Whether checkCell() finds something other than blank, unchanged and missing, without making
// the findings and their messages: progress counts ask it of every cell of a table.
bool hasFailingFinding(CellView reference, CellView text, const CheckSet &checks = {});

// What the content checks of hasFailingFinding() compare of a text, found in one pass over it:
// its placeholders of the built-in kinds (views into the text, in the order they stand; no heap
// allocation while there are few) and its accelerator marks.
struct ContentFacts
{
    QVarLengthArray<QStringView, 8> placeholders;
    int accelerators = 0; // single '&' before a character other than whitespace
    int acceleratorsBeforeSpace = 0; // '&' before whitespace: the space would be the accelerator
};

// A reference cell compared with the cells of many languages (a row of a table): the facts of
// its text are found once, when first needed. It refers to the text, which must outlive it.
class ReferenceCell
{
public:
    explicit ReferenceCell(CellView text)
        : m_text(text)
    { }
    CellView text() const { return m_text; }
    const ContentFacts &facts() const;

private:
    CellView m_text;
    mutable std::optional<ContentFacts> m_facts;
};

// Where checkCell() puts the findings it makes, each one's message in pieces as it is made: a
// caller that shows many findings writes them straight into its output, without a text per
// message. Each finding is begin(), its pieces in order, then end().
class FindingWriter
{
public:
    virtual ~FindingWriter() = default;
    virtual void begin(Check check) = 0;
    // The message's own words: printable ASCII.
    virtual void words(QLatin1String words) = 0;
    // A part of a text checked (placeholders, an end mark): any characters.
    virtual void text(QStringView text) = 0;
    virtual void end() = 0;
};

bool hasFailingFinding(const ReferenceCell &reference, CellView text, const CheckSet &checks = {});
// checkCell() with the reference's facts found once; the content checks make their messages
// only where their test fails, and a cell without findings costs no more than
// hasFailingFinding().
QList<Finding> checkCell(const ReferenceCell &reference, CellView text, const CheckSet &checks = {});
// The same findings, in the same order, written to `found`.
void checkCell(const ReferenceCell &reference, CellView text, const CheckSet &checks,
    FindingWriter &found);
// Whether a text counts as unchanged: it equals the reference's text, which is not empty and
// holds a letter outside its placeholders.
bool isUnchanged(QStringView reference, QStringView text, const CheckSet &checks = {});

// The reference texts of the rows [first, end) of a table with their facts (those of
// ReferenceCell and how each text begins and ends), found once for all the languages checked
// against them, in little room. It refers to the table, which must not change meanwhile.
class ReferenceRows
{
public:
    ReferenceRows(const TranslationTable &table, int reference, int first, int end);
    // checkCell() of the given row's reference cell and `text`: the same findings.
    void checkCell(int row, CellView text, const CheckSet &checks, FindingWriter &found) const;

private:
    struct Facts
    {
        qint32 firstPlaceholder = 0; // in m_placeholders
        qint32 placeholders = 0; // of the built-in kinds
        qint32 accelerators = 0;
        qint32 acceleratorsBeforeSpace = 0;
        qint32 leadingSpace = 0; // characters of whitespace
        qint32 trailingSpace = 0;
        char16_t endMark = 0; // the plain form, 0 for none
        bool holdsWords = false; // a letter outside the built-in placeholders
        bool kept = false; // false: the text is absent, empty or too long for these counts
    };

    const TranslationTable *m_table;
    int m_reference;
    int m_first;
    std::vector<Facts> m_facts; // by row from m_first
    std::vector<QStringView> m_placeholders; // of all the rows' texts, row after row
};
