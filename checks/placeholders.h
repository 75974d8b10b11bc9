#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

// The placeholders of a text, in the order they stand:
// - printf-style conversions: %s, %d, %5.2f, %-10s, %ld, %1$s, %0:s (a Delphi index), and %%;
// - numbered ones, %1 to %9, as QString::arg() and Windows' FormatMessage use them;
// - the line-break marker %n;
// - braces with a number or a name: {0}, {name}, {0:N2}; {{ and }} stand for plain braces;
// - square brackets around lowercase names, as installers' message files use them: [name],
//   [name/ver], [gb] (a '/' joins names; digits, '_', '-' and '.' may follow a name's first
//   letter);
// - whatever one of the project's own patterns matches (those are tried first, so a pattern
//   can claim what would otherwise read as one of the above; empty matches are passed over).
//
// A '%' that no conversion follows is plain text, so "100%" and "50% off" hold no placeholder:
// the space flag of printf is not taken, since "% o" reads far more often as prose than as a
// conversion.
QStringList placeholders(QStringView text, const QList<QRegularExpression> &patterns = {});

// Whether a text may hold a placeholder of the built-in kinds; a cheap test before the scan.
bool mayHoldPlaceholders(QStringView text);

// One step of the scan for built-in placeholders: from text[pos], either the placeholder that
// begins there or `length` characters of plain text (a doubled brace is two).
struct PlaceholderStep
{
    qsizetype length = 1;
    bool placeholder = false;
};
PlaceholderStep placeholderStep(QStringView text, qsizetype pos);
// Whether a built-in placeholder or a doubled brace can begin with c: placeholderStep() of any
// other character is one character of plain text.
inline bool mayBeginPlaceholder(QChar c)
{
    return c == u'%' || c == u'{' || c == u'}' || c == u'[';
}
