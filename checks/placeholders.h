#pragma once

#include <QStringList>
#include <QStringView>

// The placeholders of a text, in the order they stand:
// - printf-style conversions: %s, %d, %5.2f, %-10s, %ld, %1$s, %0:s (a Delphi index), and %%;
// - numbered ones, %1 to %9, as QString::arg() and Windows' FormatMessage use them;
// - the line-break marker %n;
// - braces with a number or a name: {0}, {name}, {0:N2}; {{ and }} stand for plain braces.
//
// A '%' that no conversion follows is plain text, so "100%" and "50% off" hold no placeholder:
// the space flag of printf is not taken, since "% o" reads far more often as prose than as a
// conversion.
QStringList placeholders(QStringView text);
