/*
 * Reports errors in an XML document by name and line, and collects the text of an element. The
 * text reader sends its refusals through the error function, where a parser failure takes
 * precedence.
 */
#include "xml_text.h"

#include <verbatrix_error.h>

#include <QXmlStreamReader>

void throwXmlError(const QXmlStreamReader &xml, const QString &name, const QString &what, qint64 line)
{
    if (xml.hasError())
        throw Error(QStringLiteral("%1:%2: not well-formed XML: %3")
                        .arg(name, QString::number(xml.lineNumber()), xml.errorString()));
    // One arg() call fills all three places, so a "%2" inside name or what stays as it is.
    throw Error(QStringLiteral("%1:%2: %3")
                    .arg(name, QString::number(line < 0 ? xml.lineNumber() : line), what));
}

QString readInlineText(QXmlStreamReader &xml, const QString &name, QString (*refuse)(QStringView element))
{
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EntityReference:
            throwXmlError(xml, name, QStringLiteral("the entity &%1; is not defined").arg(xml.name()));
        case QXmlStreamReader::StartElement:
            if (refuse) {
                const QString why = refuse(xml.name());
                if (!why.isEmpty())
                    throwXmlError(xml, name, why);
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return text;
            break;
        default:
            break;
        }
    }
    // The loop ends without a return when the reader has failed, and its error then replaces the
    // empty what.
    throwXmlError(xml, name, {});
}
