#pragma once

#include <QString>
#include <QStringView>

class QXmlStreamReader;

// Throws Error "NAME:LINE: what" for the document being read, or, when the reader failed,
// "NAME:LINE: not well-formed XML: ..." (a document cut short or broken reads as missing
// elements; that says what really is wrong). A line below 0 is the reader's.
[[noreturn]] void throwXmlError(
    const QXmlStreamReader &xml, const QString &name, const QString &what, qint64 line = -1);

// The text of the current element up to its end, with the text of the elements in it; walks
// without recursion so that deep nesting cannot exhaust the stack. refuse, when given, says
// for an element in the text why it is not accepted (empty: it is). An undefined entity is
// refused too.
QString readInlineText(
    QXmlStreamReader &xml, const QString &name, QString (*refuse)(QStringView element) = nullptr);
