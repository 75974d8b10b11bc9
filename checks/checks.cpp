#include "checks.h"

#include "placeholders.h"

#include <algorithm>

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
bool mayHoldMarks(QStringView text)
{
    const char16_t *chars = text.utf16();
    char16_t marks = 0; // of the character's width, which lets GCC vectorise the loop
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        marks |= char16_t((c == u'&') | (c == u'%') | (c == u'{') | (c == u'}') | (c == u'['));
    }
    return marks != 0;
}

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

template <typename Texts>
QString joinedWithAnd(const Texts &items)
{
    if (items.isEmpty())
        return QStringLiteral("none");
    QString joined;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += i + 1 == items.size() ? QLatin1String(" and ") : QLatin1String(", ");
        joined += items[i];
    }
    return joined;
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

template <typename Texts>
std::optional<QString> placeholderDifference(const Texts &expected, const Texts &found)
{
    if (sameMultiset(expected, found))
        return std::nullopt;
    return QStringLiteral("the reference has %1, this text has %2")
        .arg(joinedWithAnd(expected), joinedWithAnd(found));
}

// The placeholders of each text are found once, for the test and for the message; without the
// project's patterns as views of the texts.
std::optional<QString> placeholderDifference(
    QStringView reference, QStringView text, const CheckSet &checks)
{
    if (checks.placeholderPatterns().isEmpty())
        return placeholderDifference(builtInPlaceholders(reference), builtInPlaceholders(text));
    return placeholderDifference(placeholdersOf(reference, checks), placeholdersOf(text, checks));
}

bool holdsLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Whether a letter stands outside the text's placeholders: "%1 (%2)" and "0" hold none.
bool holdsWords(QStringView text, const CheckSet &checks)
{
    if (!holdsLetter(text))
        return false;
    qsizetype pos = 0;
    for (const QString &placeholder : placeholdersOf(text, checks)) {
        const qsizetype start = text.indexOf(placeholder, pos);
        if (holdsLetter(text.sliced(pos, start - pos)))
            return true;
        pos = start + placeholder.size();
    }
    return holdsLetter(text.sliced(pos));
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
    if (i + 1 < text.size() && text[i + 1].isSpace())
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

// A '& ' the reference has too is the reference's own fault, not the translation's.
bool acceleratorsDiffer(const ContentFacts &expected, const ContentFacts &found)
{
    return expected.accelerators != found.accelerators
        || found.acceleratorsBeforeSpace > expected.acceleratorsBeforeSpace;
}

ContentFacts contentFacts(QStringView text)
{
    ContentFacts facts;
    if (!mayHoldMarks(text))
        return facts;
    qsizetype placeholderScan = 0; // where the scan for placeholders goes on
    bool plainAmpersand = false; // text[i] is the second '&' of an "&&"
    for (qsizetype i = 0; i < text.size(); ++i) {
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

// Most texts keep the placeholders in their reference's order, which needs no sort.
bool placeholdersDiffer(const ContentFacts &expected, const ContentFacts &found)
{
    return !std::equal(expected.placeholders.begin(), expected.placeholders.end(),
               found.placeholders.begin(), found.placeholders.end())
        && !sameMultiset(expected.placeholders, found.placeholders);
}

std::optional<QString> acceleratorDifference(
    QStringView reference, QStringView text, const CheckSet &)
{
    const Accelerators expected = accelerators(reference);
    const Accelerators found = accelerators(text);
    QStringList parts;
    if (expected.marks != found.marks)
        parts << QStringLiteral("the reference has %1 '&' accelerator(s), this text has %2")
                     .arg(expected.marks)
                     .arg(found.marks);
    if (found.beforeSpace > expected.beforeSpace)
        parts << QStringLiteral("this text has '& ', which makes a space the accelerator (an "
                                "ampersand is written '&&')");
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("; "));
}

QStringView leadingSpace(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end].isSpace())
        ++end;
    return text.first(end);
}

QStringView trailingSpace(QStringView text)
{
    qsizetype begin = text.size();
    while (begin > 0 && text[begin - 1].isSpace())
        --begin;
    return text.sliced(begin);
}

QString describeSpace(QStringView run)
{
    if (run.isEmpty())
        return QStringLiteral("no whitespace");
    if (std::all_of(run.begin(), run.end(), [](QChar c) { return c == u' '; }))
        return run.size() == 1 ? QStringLiteral("1 space")
                               : QStringLiteral("%1 spaces").arg(run.size());
    QString escaped;
    for (const QChar c : run) {
        if (c == u' ')
            escaped += c;
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return u'"' + escaped + u'"';
}

std::optional<QString> whitespaceDifference(
    QStringView reference, QStringView text, const CheckSet &)
{
    QStringList parts;
    const auto compare = [&](QStringView expected, QStringView found, const char *where) {
        if (expected != found)
            parts << QStringLiteral("the reference %1 with %2, this text with %3")
                         .arg(QLatin1String(where), describeSpace(expected), describeSpace(found));
    };
    compare(leadingSpace(reference), leadingSpace(text), "begins");
    compare(trailingSpace(reference), trailingSpace(text), "ends");
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("; "));
}

// How a text ends: the mark as written and the plain form it counts as ('.', ':', '!', '?',
// or u'…' for an ellipsis); both empty when it ends in none of them.
struct Ending
{
    QString written;
    QChar plain;
};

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
QChar endMark(QStringView text)
{
    const QStringView body = withoutTrailingSpace(text);
    if (body.endsWith(u"..."))
        return u'\u2026';
    if (body.endsWith(u';') && holdsScript(body, QChar::Script_Greek))
        return u'?';
    return body.isEmpty() ? QChar() : plainEndMark(body.back());
}

// Thai, Lao and Khmer end their sentences without a full stop.
bool endsWithoutStops(QStringView text)
{
    return holdsScript(text, QChar::Script_Thai) || holdsScript(text, QChar::Script_Lao)
        || holdsScript(text, QChar::Script_Khmer);
}

bool endMarksDiffer(QStringView reference, QStringView text)
{
    const QChar expected = endMark(reference);
    const QChar found = endMark(text);
    if (expected == found)
        return false;
    const bool stopLeftOut = (expected == u'.' && found.isNull() && endsWithoutStops(text))
        || (found == u'.' && expected.isNull() && endsWithoutStops(reference));
    return !stopLeftOut;
}

Ending ending(QStringView text)
{
    const QChar plain = endMark(text);
    if (plain.isNull())
        return {};
    const QStringView body = withoutTrailingSpace(text);
    return { body.endsWith(u"...") ? QStringLiteral("...") : QString(body.back()), plain };
}

QString describeEnding(const Ending &end)
{
    return end.written.isEmpty() ? QStringLiteral("none of . : ! ? \u2026")
                                 : u'\'' + end.written + u'\'';
}

std::optional<QString> punctuationDifference(
    QStringView reference, QStringView text, const CheckSet &)
{
    if (!endMarksDiffer(reference, text))
        return std::nullopt;
    const Ending expected = ending(reference);
    const Ending found = ending(text);
    return QStringLiteral("the reference ends with %1, this text with %2")
        .arg(describeEnding(expected), describeEnding(found));
}

using ContentCheck = std::optional<QString> (*)(
    QStringView reference, QStringView text, const CheckSet &checks);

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

// The content checks (bitOf() each) that fail in a text that holds something, differs from its
// reference and whose reference holds something: the same tests as the messages' (the facts
// of the reference found once), without making the messages.
unsigned failingContentChecks(const ReferenceCell &referenceCell, QStringView text,
    const ContentFacts &found, const CheckSet &checks)
{
    const QStringView reference = *referenceCell.text();
    // The project's patterns are looked for by regular expressions, which need the texts'
    // placeholders as strings; the built-in kinds alone are compared as views.
    const bool builtInPlaceholdersOnly = checks.placeholderPatterns().isEmpty();
    const ContentFacts &expected = referenceCell.facts();
    unsigned failing = 0;
    const auto fails = [&](Check check, bool differs) {
        if (differs && checks.isEnabled(check))
            failing |= bitOf(check);
    };
    fails(Check::Placeholders,
        builtInPlaceholdersOnly ? placeholdersDiffer(expected, found)
                                : placeholdersDiffer(reference, text, checks));
    fails(Check::Accelerators, acceleratorsDiffer(expected, found));
    fails(Check::Whitespace,
        leadingSpace(reference) != leadingSpace(text)
            || trailingSpace(reference) != trailingSpace(text));
    fails(Check::Punctuation, endMarksDiffer(reference, text));
    return failing;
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
    return failingContentChecks(referenceCell, *text, contentFacts(*text), checks) != 0;
}

bool isUnchanged(QStringView reference, QStringView text, const CheckSet &checks)
{
    return text == reference && !reference.isEmpty() && holdsWords(reference, checks);
}

QList<Finding> checkCell(CellView reference, CellView text, const CheckSet &checks)
{
    QList<Finding> findings;
    const auto report = [&](Check check, const QString &message) {
        if (checks.isEnabled(check))
            findings.append(Finding { check, message });
    };
    if (!reference || !text) {
        if (reference)
            report(
                Check::Missing, QStringLiteral("the reference has this key, this file lacks it"));
        else if (text)
            report(Check::Orphan, QStringLiteral("the reference lacks this key"));
        return findings;
    }
    if (text->isEmpty()) {
        if (!reference->isEmpty())
            report(Check::Blank, QStringLiteral("this text is empty"));
        return findings;
    }
    if (reference->isEmpty())
        return findings;
    if (*text == *reference) {
        if (isUnchanged(*reference, *text, checks))
            report(Check::Unchanged, QStringLiteral("this text is the same as the reference"));
        return findings;
    }
    for (const auto &[check, difference] : contentChecks) {
        if (!checks.isEnabled(check))
            continue;
        if (const std::optional<QString> message = difference(*reference, *text, checks))
            findings.append(Finding { check, *message });
    }
    return findings;
}

QList<Finding> checkCell(const ReferenceCell &referenceCell, CellView text, const CheckSet &checks)
{
    const CellView reference = referenceCell.text();
    if (!reference || !text || text->isEmpty() || reference->isEmpty() || *text == *reference)
        return checkCell(reference, text, checks);
    const ContentFacts found = contentFacts(*text);
    const unsigned failing = failingContentChecks(referenceCell, *text, found, checks);
    QList<Finding> findings;
    for (const auto &[check, difference] : contentChecks) {
        if (!(failing & bitOf(check)))
            continue;
        // The built-in placeholders are those of the facts, in the order they stand.
        const std::optional<QString> message
            = check == Check::Placeholders && checks.placeholderPatterns().isEmpty()
            ? placeholderDifference(referenceCell.facts().placeholders, found.placeholders)
            : difference(*reference, *text, checks);
        if (message)
            findings.append(Finding { check, *message });
    }
    return findings;
}
