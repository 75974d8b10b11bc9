#include "checks.h"

#include "placeholders.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

struct CheckInfo
{
    Check check;
    const char *name;
    Severity severity;
    const char *description;
};

const CheckInfo checkInfos[CheckCount] = {
    { Check::Blank, "blank", Severity::Warning, "the text is empty, the reference's is not" },
    { Check::Unchanged, "unchanged", Severity::Warning,
        "the text is the reference's, which holds a word (more than placeholders, digits and "
        "punctuation)" },
    { Check::Placeholders, "placeholders", Severity::Error,
        "the placeholders (%s %5.2f %%, %1..%9, %n, {0} {name}, [name]) differ" },
    { Check::Accelerators, "accelerators", Severity::Warning,
        "the number of accelerator marks (single '&') differs, or '& ' marks a space" },
    { Check::Whitespace, "whitespace", Severity::Warning,
        "leading or trailing whitespace differs" },
    { Check::Punctuation, "punctuation", Severity::Warning,
        "the end mark (. : ! ? ..., their forms in other scripts alike) differs" },
    { Check::Missing, "missing", Severity::Error, "the file lacks a key the reference has" },
    { Check::Orphan, "orphan", Severity::Warning, "the file has a key the reference lacks" },
    { Check::Duplicate, "duplicate", Severity::Error,
        "the file gives a key again (the first value is the one used)" },
    { Check::Spelling, "spelling", Severity::Warning,
        "a word is not in the language's dictionary" },
    { Check::Inconsistent, "inconsistent", Severity::Warning,
        "another key with the same reference text is translated differently" },
};

const CheckInfo &info(Check check)
{
    return checkInfos[int(check)];
}

QStringList placeholdersOf(QStringView text, const CheckSet &checks)
{
    if (checks.placeholderPatterns().isEmpty() && !mayHoldPlaceholders(text))
        return {};
    return placeholders(text, checks.placeholderPatterns());
}

// Whether the text holds a character that may begin a mark: '&' or the first character of a
// placeholder or a doubled brace. Most texts hold none; the loop has no early exit, so that the
// compiler can test several characters at once.
template <typename Size>
bool mayHoldMarks(const char16_t *chars, Size size)
{
    char16_t marks = 0; // of the character's width, which lets GCC vectorise the loop
    for (Size i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        marks |= char16_t((c == u'&') | (c == u'%') | (c == u'{') | (c == u'}') | (c == u'['));
    }
    return marks != 0;
}

bool mayHoldMarks(QStringView text)
{
    return mayHoldMarks(text.utf16(), text.size());
}

// The scans for marks pass over this many characters at once where none may begin one.
constexpr int MarkFreeRun = 8;

// The placeholders of the built-in kinds, as placeholders() finds them without patterns:
// views into the text, in the order they stand.
QVarLengthArray<QStringView, 8> builtInPlaceholders(QStringView text)
{
    QVarLengthArray<QStringView, 8> found;
    if (!mayHoldMarks(text))
        return found;
    for (qsizetype pos = 0; pos < text.size();) {
        if (!mayBeginPlaceholder(text[pos])) {
            ++pos;
            continue;
        }
        const PlaceholderStep step = placeholderStep(text, pos);
        if (step.placeholder)
            found.append(text.sliced(pos, step.length));
        pos += step.length;
    }
    return found;
}

void writeNumber(FindingWriter &out, qsizetype number)
{
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.words(QLatin1String(digits, end - digits));
}

void writeFinding(FindingWriter &out, Check check, const char *message)
{
    out.begin(check);
    out.words(QLatin1String(message));
    out.end();
}

template <typename Texts>
void writeJoinedWithAnd(FindingWriter &out, const Texts &items)
{
    if (items.isEmpty()) {
        out.words(QLatin1String("none"));
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.words(i + 1 == items.size() ? QLatin1String(" and ") : QLatin1String(", "));
        out.text(items[i]);
    }
}

template <typename Texts>
bool sameMultiset(Texts a, Texts b)
{
    if (a.size() != b.size())
        return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return std::equal(a.begin(), a.end(), b.begin());
}

bool placeholdersDiffer(QStringView reference, QStringView text, const CheckSet &checks)
{
    return !sameMultiset(placeholdersOf(reference, checks), placeholdersOf(text, checks));
}

// A finding that says what the reference has and what the text has instead, each of them
// written by describe(out, what); the two may be kept in lists of different kinds.
template <typename Expected, typename Found, typename Describe>
void writeComparison(FindingWriter &out, Check check, const char *referenceHas,
    const char *textHas, const Expected &expected, const Found &found, const Describe &describe)
{
    out.begin(check);
    out.words(QLatin1String(referenceHas));
    describe(out, expected);
    out.words(QLatin1String(textHas));
    describe(out, found);
    out.end();
}

template <typename Expected, typename Found>
void writePlaceholderDifference(FindingWriter &out, const Expected &expected, const Found &found)
{
    writeComparison(out, Check::Placeholders, "the reference has ", ", this text has ", expected,
        found, [](FindingWriter &to, const auto &placeholders) { writeJoinedWithAnd(to, placeholders); });
}

template <typename Texts>
void placeholderDifference(FindingWriter &out, const Texts &expected, const Texts &found)
{
    if (!sameMultiset(expected, found))
        writePlaceholderDifference(out, expected, found);
}

// The placeholders of each text are found once, for the test and for the message; without the
// project's patterns as views of the texts.
void placeholderDifference(
    QStringView reference, QStringView text, const CheckSet &checks, FindingWriter &out)
{
    if (checks.placeholderPatterns().isEmpty())
        placeholderDifference(out, builtInPlaceholders(reference), builtInPlaceholders(text));
    else
        placeholderDifference(out, placeholdersOf(reference, checks), placeholdersOf(text, checks));
}

bool holdsLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Whether a letter stands outside the text's placeholders (given in the order they stand):
// "%1 (%2)" and "0" hold none.
template <typename Placeholders>
bool holdsWordsOutside(QStringView text, const Placeholders &placeholders)
{
    qsizetype pos = 0;
    for (const auto &placeholder : placeholders) {
        const qsizetype start = text.indexOf(placeholder, pos);
        if (holdsLetter(text.sliced(pos, start - pos)))
            return true;
        pos = start + placeholder.size();
    }
    return holdsLetter(text.sliced(pos));
}

bool holdsWords(QStringView text, const CheckSet &checks)
{
    if (!holdsLetter(text))
        return false;
    return holdsWordsOutside(text, placeholdersOf(text, checks));
}

// QChar::isSpace() without a look into the character tables for most letters of most
// scripts: between U+0080 and U+1680, and above U+3000, only U+0085 and U+00A0 are whitespace.
bool isSpace(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return unit == u' ' || (unit >= 0x09 && unit <= 0x0D);
    if (unit < 0x1680 || unit > 0x3000)
        return unit == 0x85 || unit == 0xA0;
    return c.isSpace();
}

struct Accelerators
{
    int marks = 0; // single '&' before a character other than whitespace
    int beforeSpace = 0; // '&' before whitespace: the space would be the accelerator
};

// Counts the '&' at text[i]; true when it begins an "&&", a plain ampersand, whose second '&'
// counts for nothing.
bool countAmpersand(QStringView text, qsizetype i, int &marks, int &beforeSpace)
{
    if (i + 1 < text.size() && text[i + 1] == u'&')
        return true;
    if (i + 1 < text.size() && isSpace(text[i + 1]))
        ++beforeSpace;
    else
        ++marks;
    return false;
}

Accelerators accelerators(QStringView text)
{
    Accelerators found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && countAmpersand(text, i, found.marks, found.beforeSpace))
            ++i;
    }
    return found;
}

ContentFacts contentFacts(QStringView text)
{
    ContentFacts facts;
    if (!mayHoldMarks(text))
        return facts;
    qsizetype placeholderScan = 0; // where the scan for placeholders goes on
    bool plainAmpersand = false; // text[i] is the second '&' of an "&&"
    const char16_t *chars = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Characters that begin no mark change nothing here.
        while (i + MarkFreeRun <= text.size() && !mayHoldMarks(chars + i, MarkFreeRun))
            i += MarkFreeRun;
        if (i == text.size())
            break;
        const QChar c = text[i];
        if (c == u'&') {
            plainAmpersand = !plainAmpersand
                && countAmpersand(text, i, facts.accelerators, facts.acceleratorsBeforeSpace);
        } else if (i >= placeholderScan && mayBeginPlaceholder(c)) {
            const PlaceholderStep step = placeholderStep(text, i);
            if (step.placeholder)
                facts.placeholders.append(text.sliced(i, step.length));
            placeholderScan = i + step.length;
        }
    }
    return facts;
}

// Placeholders found before, kept elsewhere: views of a text, in the order they stand.
struct PlaceholderViews
{
    const QStringView *first = nullptr;
    qsizetype count = 0;

    const QStringView *begin() const { return first; }
    const QStringView *end() const { return first + count; }
    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    QStringView operator[](qsizetype i) const { return first[i]; }
};

using PlaceholderList = QVarLengthArray<QStringView, 8>;

// Most texts keep the placeholders in their reference's order, which needs no sort.
template <typename Expected, typename Found>
bool placeholdersDiffer(const Expected &expected, const Found &found)
{
    return !std::equal(expected.begin(), expected.end(), found.begin(), found.end())
        && !sameMultiset(PlaceholderList(expected.begin(), expected.end()),
            PlaceholderList(found.begin(), found.end()));
}

void acceleratorDifference(
    QStringView reference, QStringView text, const CheckSet &, FindingWriter &out)
{
    const Accelerators expected = accelerators(reference);
    const Accelerators found = accelerators(text);
    const bool marksDiffer = expected.marks != found.marks;
    const bool markedSpace = found.beforeSpace > expected.beforeSpace;
    if (!marksDiffer && !markedSpace)
        return;
    out.begin(Check::Accelerators);
    if (marksDiffer) {
        out.words(QLatin1String("the reference has "));
        writeNumber(out, expected.marks);
        out.words(QLatin1String(" '&' accelerator(s), this text has "));
        writeNumber(out, found.marks);
    }
    if (marksDiffer && markedSpace)
        out.words(QLatin1String("; "));
    if (markedSpace)
        out.words(QLatin1String("this text has '& ', which makes a space the accelerator (an "
                                "ampersand is written '&&')"));
    out.end();
}

QStringView leadingSpace(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && isSpace(text[end]))
        ++end;
    return text.first(end);
}

QStringView trailingSpace(QStringView text)
{
    qsizetype begin = text.size();
    while (begin > 0 && isSpace(text[begin - 1]))
        --begin;
    return text.sliced(begin);
}

// A run of whitespace as a message shows it: spaces counted, other whitespace escaped.
void describeSpace(FindingWriter &out, QStringView run)
{
    if (run.isEmpty()) {
        out.words(QLatin1String("no whitespace"));
        return;
    }
    if (std::all_of(run.begin(), run.end(), [](QChar c) { return c == u' '; })) {
        if (run.size() == 1) {
            out.words(QLatin1String("1 space"));
        } else {
            writeNumber(out, run.size());
            out.words(QLatin1String(" spaces"));
        }
        return;
    }
    static const char digits[] = "0123456789abcdef";
    out.words(QLatin1String("\""));
    for (const QChar c : run) {
        if (c == u' ') {
            out.words(QLatin1String(" "));
        } else if (c == u'\t') {
            out.words(QLatin1String("\\t"));
        } else {
            const char16_t unit = c.unicode();
            const char escape[] = { '\\', 'u', digits[unit >> 12], digits[(unit >> 8) & 0xF],
                digits[(unit >> 4) & 0xF], digits[unit & 0xF] };
            out.words(QLatin1String(escape, sizeof escape));
        }
    }
    out.words(QLatin1String("\""));
}

void describeSpaceDifference(
    FindingWriter &out, const char *where, QStringView expected, QStringView found)
{
    out.words(QLatin1String("the reference "));
    out.words(QLatin1String(where));
    out.words(QLatin1String(" with "));
    describeSpace(out, expected);
    out.words(QLatin1String(", this text with "));
    describeSpace(out, found);
}

void whitespaceDifference(
    QStringView reference, QStringView text, const CheckSet &, FindingWriter &out)
{
    const QStringView leading[] = { leadingSpace(reference), leadingSpace(text) };
    const QStringView trailing[] = { trailingSpace(reference), trailingSpace(text) };
    const bool beginsDiffer = leading[0] != leading[1];
    const bool endsDiffer = trailing[0] != trailing[1];
    if (!beginsDiffer && !endsDiffer)
        return;
    out.begin(Check::Whitespace);
    if (beginsDiffer)
        describeSpaceDifference(out, "begins", leading[0], leading[1]);
    if (beginsDiffer && endsDiffer)
        out.words(QLatin1String("; "));
    if (endsDiffer)
        describeSpaceDifference(out, "ends", trailing[0], trailing[1]);
    out.end();
}

QChar plainEndMark(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u'\u3002': // ideographic full stop
    case u'\uFF0E': // full-width full stop
    case u'\uFF61': // half-width ideographic full stop
    case u'\u0964': // Devanagari danda
    case u'\u0965': // Devanagari double danda
    case u'\u0589': // Armenian full stop
    case u'\u1362': // Ethiopic full stop
        return u'.';
    case u':':
    case u'\uFF1A':
        return u':';
    case u'!':
    case u'\uFF01':
        return u'!';
    case u'?':
    case u'\uFF1F':
    case u'\u061F': // Arabic question mark
    case u'\u037E': // Greek question mark
        return u'?';
    case u'\u2026':
    case u'\u22EF': // midline ellipsis
        return u'\u2026';
    default:
        return {};
    }
}

QStringView withoutTrailingSpace(QStringView text)
{
    return text.first(text.size() - trailingSpace(text).size());
}

bool holdsScript(QStringView text, QChar::Script script)
{
    return std::any_of(text.begin(), text.end(), [script](QChar c) { return c.script() == script; });
}

// The plain form of the text's end mark; null for none. Greek writes its question mark as
// U+037E, which Unicode normalization turns into ';'.
bool endsWithThreeDots(QStringView body)
{
    const qsizetype n = body.size();
    return n >= 3 && body[n - 1] == u'.' && body[n - 2] == u'.' && body[n - 3] == u'.';
}

QChar endMark(QStringView text)
{
    const QStringView body = withoutTrailingSpace(text);
    if (body.isEmpty())
        return {};
    if (endsWithThreeDots(body))
        return u'\u2026';
    if (body.back() == u';' && holdsScript(body, QChar::Script_Greek))
        return u'?';
    return plainEndMark(body.back());
}

// Thai, Lao and Khmer end their sentences without a full stop.
bool endsWithoutStops(QStringView text)
{
    return holdsScript(text, QChar::Script_Thai) || holdsScript(text, QChar::Script_Lao)
        || holdsScript(text, QChar::Script_Khmer);
}

// `expected` is endMark(reference), which may have been found before.
bool endMarksDiffer(QChar expected, QStringView reference, QStringView text)
{
    const QChar found = endMark(text);
    if (expected == found)
        return false;
    const bool stopLeftOut = (expected == u'.' && found.isNull() && endsWithoutStops(text))
        || (found == u'.' && expected.isNull() && endsWithoutStops(reference));
    return !stopLeftOut;
}

bool endMarksDiffer(QStringView reference, QStringView text)
{
    return endMarksDiffer(endMark(reference), reference, text);
}

// How a text ends as a message shows it: its end mark as written, quoted, or the list of
// marks it lacks.
void describeEnding(FindingWriter &out, QStringView text)
{
    if (endMark(text).isNull()) {
        out.words(QLatin1String("none of . : ! ? "));
        out.text(u"\u2026");
        return;
    }
    const QStringView body = withoutTrailingSpace(text);
    out.words(QLatin1String("'"));
    if (endsWithThreeDots(body))
        out.words(QLatin1String("..."));
    else
        out.text(body.last(1));
    out.words(QLatin1String("'"));
}

void punctuationDifference(
    QStringView reference, QStringView text, const CheckSet &, FindingWriter &out)
{
    if (endMarksDiffer(reference, text))
        writeComparison(out, Check::Punctuation, "the reference ends with ", ", this text with ",
            reference, text, describeEnding);
}

// Each writes its finding where its test fails.
using ContentCheck = void (*)(
    QStringView reference, QStringView text, const CheckSet &checks, FindingWriter &out);

// The checks on a text's content, in the order of allChecks(), with what makes their messages.
const std::pair<Check, ContentCheck> contentChecks[] = {
    { Check::Placeholders, placeholderDifference },
    { Check::Accelerators, acceleratorDifference },
    { Check::Whitespace, whitespaceDifference },
    { Check::Punctuation, punctuationDifference },
};

unsigned bitOf(Check check)
{
    return 1u << unsigned(check);
}

// What the content checks compare of a reference text (not empty), found once for all the
// texts compared with it.
struct ReferenceSide
{
    QStringView text;
    PlaceholderViews placeholders; // of the built-in kinds
    int accelerators = 0;
    int acceleratorsBeforeSpace = 0;
    QStringView leadingSpace;
    QStringView trailingSpace;
    QChar endMark;
};

ReferenceSide referenceSide(QStringView text, const ContentFacts &facts)
{
    return { text, { facts.placeholders.constData(), facts.placeholders.size() },
        facts.accelerators, facts.acceleratorsBeforeSpace, leadingSpace(text), trailingSpace(text),
        endMark(text) };
}

// The content checks (bitOf() each) that fail in a text that holds something, differs from its
// reference and whose reference holds something: the same tests as the messages' (the facts
// of the reference found once), without making the messages.
unsigned failingContentChecks(const ReferenceSide &expected, QStringView text,
    const ContentFacts &found, const CheckSet &checks)
{
    // The project's patterns are looked for by regular expressions, which need the texts'
    // placeholders as strings; the built-in kinds alone are compared as views.
    const bool builtInPlaceholdersOnly = checks.placeholderPatterns().isEmpty();
    unsigned failing = 0;
    // A check switched off is not tested.
    const auto fails = [&](Check check, const auto &differs) {
        if (checks.isEnabled(check) && differs())
            failing |= bitOf(check);
    };
    fails(Check::Placeholders, [&] {
        return builtInPlaceholdersOnly ? placeholdersDiffer(expected.placeholders, found.placeholders)
                                       : placeholdersDiffer(expected.text, text, checks);
    });
    // A '& ' the reference has too is the reference's own fault, not the translation's.
    fails(Check::Accelerators, [&] {
        return expected.accelerators != found.accelerators
            || found.acceleratorsBeforeSpace > expected.acceleratorsBeforeSpace;
    });
    fails(Check::Whitespace, [&] {
        return expected.leadingSpace != leadingSpace(text)
            || expected.trailingSpace != trailingSpace(text);
    });
    fails(Check::Punctuation, [&] { return endMarksDiffer(expected.endMark, expected.text, text); });
    return failing;
}

// The findings of the content checks of a text that holds something and differs from its
// reference, which holds something too.
void writeContentFindings(
    const ReferenceSide &expected, QStringView text, const CheckSet &checks, FindingWriter &found)
{
    const ContentFacts facts = contentFacts(text);
    const unsigned failing = failingContentChecks(expected, text, facts, checks);
    for (const auto &[check, difference] : contentChecks) {
        if (!(failing & bitOf(check)))
            continue;
        // The built-in placeholders are those of the facts, in the order they stand.
        if (check == Check::Placeholders && checks.placeholderPatterns().isEmpty())
            writePlaceholderDifference(found, expected.placeholders, facts.placeholders);
        else
            difference(expected.text, text, checks, found);
    }
}

void reportUnchanged(const CheckSet &checks, FindingWriter &found)
{
    if (checks.isEnabled(Check::Unchanged))
        writeFinding(found, Check::Unchanged, "this text is the same as the reference");
}

// Collects what checkCell() writes as findings with their messages as texts.
class FindingList final : public FindingWriter
{
public:
    void begin(Check check) override { findings.append(Finding { check, {} }); }
    void words(QLatin1String words) override { findings.back().message += words; }
    void text(QStringView text) override { findings.back().message += text; }
    void end() override { }

    QList<Finding> findings;
};

// checkCell() without the reference's facts: every content check enabled runs its own test.
void writeCellFindings(
    CellView reference, CellView text, const CheckSet &checks, FindingWriter &found)
{
    const auto report = [&](Check check, const char *message) {
        if (checks.isEnabled(check))
            writeFinding(found, check, message);
    };
    if (!reference || !text) {
        if (reference)
            report(Check::Missing, "the reference has this key, this file lacks it");
        else if (text)
            report(Check::Orphan, "the reference lacks this key");
        return;
    }
    if (text->isEmpty()) {
        if (!reference->isEmpty())
            report(Check::Blank, "this text is empty");
        return;
    }
    if (reference->isEmpty())
        return;
    if (*text == *reference) {
        if (isUnchanged(*reference, *text, checks))
            reportUnchanged(checks, found);
        return;
    }
    for (const auto &[check, difference] : contentChecks) {
        if (checks.isEnabled(check))
            difference(*reference, *text, checks, found);
    }
}

} // namespace

std::array<Check, CheckCount> allChecks()
{
    std::array<Check, CheckCount> checks;
    for (int i = 0; i < CheckCount; ++i)
        checks[i] = checkInfos[i].check;
    return checks;
}

QString checkName(Check check)
{
    return QLatin1String(info(check).name);
}

std::optional<Check> checkFromName(QStringView name)
{
    for (const CheckInfo &candidate : checkInfos) {
        if (name == QLatin1String(candidate.name))
            return candidate.check;
    }
    return std::nullopt;
}

QString checkDescription(Check check)
{
    return QString::fromUtf8(info(check).description);
}

Severity checkSeverity(Check check)
{
    return info(check).severity;
}

QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

const ContentFacts &ReferenceCell::facts() const
{
    if (!m_facts)
        m_facts = m_text ? contentFacts(*m_text) : ContentFacts();
    return *m_facts;
}

bool hasFailingFinding(CellView reference, CellView text, const CheckSet &checks)
{
    return hasFailingFinding(ReferenceCell(reference), text, checks);
}

bool hasFailingFinding(const ReferenceCell &referenceCell, CellView text, const CheckSet &checks)
{
    const CellView reference = referenceCell.text();
    if (!reference || !text)
        return !reference && text && checks.isEnabled(Check::Orphan);
    if (text->isEmpty() || reference->isEmpty() || *text == *reference)
        return false;
    return failingContentChecks(
               referenceSide(*reference, referenceCell.facts()), *text, contentFacts(*text), checks)
        != 0;
}

bool isUnchanged(QStringView reference, QStringView text, const CheckSet &checks)
{
    return text == reference && !reference.isEmpty() && holdsWords(reference, checks);
}

QList<Finding> checkCell(CellView reference, CellView text, const CheckSet &checks)
{
    FindingList found;
    writeCellFindings(reference, text, checks, found);
    return found.findings;
}

QList<Finding> checkCell(const ReferenceCell &reference, CellView text, const CheckSet &checks)
{
    FindingList found;
    checkCell(reference, text, checks, found);
    return found.findings;
}

void checkCell(const ReferenceCell &referenceCell, CellView text, const CheckSet &checks,
    FindingWriter &found)
{
    const CellView reference = referenceCell.text();
    if (!reference || !text || text->isEmpty() || reference->isEmpty() || *text == *reference)
        return writeCellFindings(reference, text, checks, found);
    writeContentFindings(referenceSide(*reference, referenceCell.facts()), *text, checks, found);
}

ReferenceRows::ReferenceRows(const TranslationTable &table, int reference, int first, int end)
    : m_table(&table), m_reference(reference), m_first(first)
{
    m_facts.resize(size_t(std::max(0, end - first)));
    for (int row = first; row < end; ++row) {
        const CellView text = table.valueView(row, reference);
        // Texts too long for the counts kept, absent and empty ones are checked as cells alone.
        if (!text || text->isEmpty() || text->size() > std::numeric_limits<qint32>::max())
            continue;
        const ContentFacts facts = contentFacts(*text);
        Facts &kept = m_facts[size_t(row - first)];
        kept.kept = true;
        kept.firstPlaceholder = qint32(m_placeholders.size());
        kept.placeholders = qint32(facts.placeholders.size());
        m_placeholders.insert(m_placeholders.end(), facts.placeholders.begin(), facts.placeholders.end());
        kept.accelerators = facts.accelerators;
        kept.acceleratorsBeforeSpace = facts.acceleratorsBeforeSpace;
        kept.leadingSpace = qint32(leadingSpace(*text).size());
        kept.trailingSpace = qint32(trailingSpace(*text).size());
        kept.endMark = endMark(*text).unicode();
        kept.holdsWords = holdsLetter(*text) && holdsWordsOutside(*text, facts.placeholders);
    }
    m_placeholders.shrink_to_fit();
}

void ReferenceRows::checkCell(
    int row, CellView text, const CheckSet &checks, FindingWriter &found) const
{
    const CellView reference = m_table->valueView(row, m_reference);
    const Facts &facts = m_facts[size_t(row - m_first)];
    // The project's patterns count besides the built-in placeholders the facts hold.
    if (!facts.kept || !checks.placeholderPatterns().isEmpty())
        return ::checkCell(ReferenceCell(reference), text, checks, found);
    if (!text || text->isEmpty())
        return writeCellFindings(reference, text, checks, found);
    if (*text == *reference) {
        if (facts.holdsWords)
            reportUnchanged(checks, found);
        return;
    }
    const ReferenceSide expected { *reference,
        { m_placeholders.data() + facts.firstPlaceholder, facts.placeholders }, facts.accelerators,
        facts.acceleratorsBeforeSpace, reference->first(facts.leadingSpace),
        reference->last(facts.trailingSpace), QChar(facts.endMark) };
    writeContentFindings(expected, *text, checks, found);
}
