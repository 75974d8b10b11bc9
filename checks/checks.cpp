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
    { Check::Unchanged, "unchanged", Severity::Warning, "the text is the reference's" },
    { Check::Placeholders, "placeholders", Severity::Error,
        "the placeholders (%s %5.2f %%, %1..%9, %n, {0} {name}) differ" },
    { Check::Accelerators, "accelerators", Severity::Warning,
        "the number of accelerator marks (single '&') differs" },
    { Check::Whitespace, "whitespace", Severity::Warning,
        "leading or trailing whitespace differs" },
    { Check::Punctuation, "punctuation", Severity::Warning,
        "the end mark (. : ! ? ..., full-width alike) differs" },
    { Check::Missing, "missing", Severity::Error, "the file lacks a key the reference has" },
    { Check::Orphan, "orphan", Severity::Warning, "the file has a key the reference lacks" },
    { Check::Inconsistent, "inconsistent", Severity::Warning,
        "another key with the same reference text is translated differently" },
};

const CheckInfo &info(Check check)
{
    return checkInfos[int(check)];
}

QString joinedWithAnd(const QStringList &items)
{
    if (items.isEmpty())
        return QStringLiteral("none");
    if (items.size() == 1)
        return items.front();
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
        + items.back();
}

bool mayHoldPlaceholders(QStringView text)
{
    return text.contains(u'%') || text.contains(u'{');
}

bool placeholdersDiffer(QStringView reference, QStringView text)
{
    if (!mayHoldPlaceholders(reference) && !mayHoldPlaceholders(text))
        return false;
    QStringList expected = placeholders(reference);
    QStringList found = placeholders(text);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    return expected != found;
}

std::optional<QString> placeholderDifference(QStringView reference, QStringView text)
{
    if (!placeholdersDiffer(reference, text))
        return std::nullopt;
    return QStringLiteral("the reference has %1, this text has %2")
        .arg(joinedWithAnd(placeholders(reference)), joinedWithAnd(placeholders(text)));
}

int acceleratorCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&')
            ++i; // "&&" is a plain ampersand
        else
            ++count;
    }
    return count;
}

std::optional<QString> acceleratorDifference(QStringView reference, QStringView text)
{
    const int expected = acceleratorCount(reference);
    const int found = acceleratorCount(text);
    if (expected == found)
        return std::nullopt;
    return QStringLiteral("the reference has %1 '&' accelerator(s), this text has %2")
        .arg(expected)
        .arg(found);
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

std::optional<QString> whitespaceDifference(QStringView reference, QStringView text)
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

// The plain form of the text's end mark; null for none.
QChar endMark(QStringView text)
{
    const QStringView body = withoutTrailingSpace(text);
    if (body.endsWith(u"..."))
        return u'\u2026';
    return body.isEmpty() ? QChar() : plainEndMark(body.back());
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

std::optional<QString> punctuationDifference(QStringView reference, QStringView text)
{
    const Ending expected = ending(reference);
    const Ending found = ending(text);
    if (expected.plain == found.plain)
        return std::nullopt;
    return QStringLiteral("the reference ends with %1, this text with %2")
        .arg(describeEnding(expected), describeEnding(found));
}

using ContentCheck = std::optional<QString> (*)(QStringView reference, QStringView text);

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

bool hasFailingFinding(CellView reference, CellView text, const CheckSet &checks)
{
    if (!reference || !text)
        return !reference && text && checks.isEnabled(Check::Orphan);
    if (text->isEmpty() || *text == *reference)
        return false;
    const auto on = [&](Check check) { return checks.isEnabled(check); };
    return (on(Check::Placeholders) && placeholdersDiffer(*reference, *text))
        || (on(Check::Accelerators) && acceleratorCount(*reference) != acceleratorCount(*text))
        || (on(Check::Whitespace)
            && (leadingSpace(*reference) != leadingSpace(*text)
                || trailingSpace(*reference) != trailingSpace(*text)))
        || (on(Check::Punctuation) && endMark(*reference) != endMark(*text));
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
    if (*text == *reference) {
        report(Check::Unchanged, QStringLiteral("this text is the same as the reference"));
        return findings;
    }
    const std::pair<Check, ContentCheck> contentChecks[] = {
        { Check::Placeholders, placeholderDifference },
        { Check::Accelerators, acceleratorDifference },
        { Check::Whitespace, whitespaceDifference },
        { Check::Punctuation, punctuationDifference },
    };
    for (const auto &[check, difference] : contentChecks) {
        if (!checks.isEnabled(check))
            continue;
        if (const std::optional<QString> message = difference(*reference, *text))
            findings.append(Finding { check, *message });
    }
    return findings;
}
