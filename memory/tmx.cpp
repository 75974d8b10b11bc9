/*
 * Reads TMX with a pull parser and writes it with a stream writer. Reading goes down one level per
 * method, from read() through readBody() and readUnit() to readVariant(); each starts on the start
 * tag of its element and moves past its children, so the caller's loop goes on with the next
 * sibling. The header has to be read before the body, since units take their source language from
 * it when they name none. Errors leave through fail() as exceptions, so no half-read document is
 * returned.
 */
#include "tmx.h"

#include <verbatrix_error.h>
#include <xliff.h>
#include <xml_text.h>

#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

class TmxReader
{
public:
    TmxReader(QIODevice &device, const QString &name) : m_xml(&device), m_name(name) { }

    TmxDocument read();

private:
    [[noreturn]] void fail(const QString &what, qint64 line = -1) const;
    int line() const { return int(m_xml.lineNumber()); }
    bool readNextStartElement();
    void readHeader(TmxDocument &document);
    void readBody(TmxDocument &document);
    TmxUnit readUnit(const TmxDocument &document);
    TmxUnit::Variant readVariant();

    QXmlStreamReader m_xml;
    QString m_name;
};

void TmxReader::fail(const QString &what, qint64 line) const
{
    throwXmlError(m_xml, m_name, what, line);
}

// readNextStartElement() that refuses a DOCTYPE declaring anything. TMX documents name the
// TMX DTD in their DOCTYPE, which is never fetched; declarations of their own could make the
// reader expand entities without end.
bool TmxReader::readNextStartElement()
{
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            // The bracket opens the declarations inside a DOCTYPE. One that just names tmx14.dtd
            // has none and passes.
            if (m_xml.text().contains(u'['))
                fail(QStringLiteral("a DOCTYPE with declarations is not accepted in a "
                                    "translation memory"));
            break;
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        default:
            break;
        }
    }
    return false;
}

TmxDocument TmxReader::read()
{
    TmxDocument document;
    // A DOCTYPE can stand only before the root element, so this checked version is needed just
    // here; the loops further down use the stream's own. False means a stream error or a document
    // with no element, and the message is chosen accordingly.
    if (!readNextStartElement())
        fail(m_xml.hasError() ? QString() : QStringLiteral("the document is empty"));
    if (m_xml.name() != u"tmx")
        fail(QStringLiteral("not a TMX document: its root is <%1>").arg(m_xml.name()));
    const QStringView version = m_xml.attributes().value(QStringLiteral("version"));
    if (version != u"1.4" && version != u"1.4b")
        fail(QStringLiteral("not a TMX 1.4 document (version \"%1\")").arg(version));
    bool header = false;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"header") {
            readHeader(document);
            header = true;
        } else if (m_xml.name() == u"body") {
            if (!header)
                fail(QStringLiteral("the <body> comes before a <header>"));
            readBody(document);
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // The loop above stops at the root's end tag or at an error. Reading on to the end also brings
    // out errors in what follows the root.
    while (!m_xml.atEnd())
        m_xml.readNext();
    // Checked before the missing header, so that a document broken off early is reported for its
    // XML error and not for a header the reader never reached.
    if (m_xml.hasError())
        fail({});
    if (!header)
        fail(QStringLiteral("the document has no <header>"));
    return document;
}

void TmxReader::readHeader(TmxDocument &document)
{
    document.sourceLanguage = m_xml.attributes().value(QStringLiteral("srclang")).toString();
    if (document.sourceLanguage.isEmpty())
        fail(QStringLiteral("the <header> has no srclang"));
    // Moves to the header's end tag, past any notes or properties in it. Without this the loop in
    // read() would take the header's children for children of the root.
    m_xml.skipCurrentElement();
}

void TmxReader::readBody(TmxDocument &document)
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"tu")
            document.units.append(readUnit(document));
        else
            m_xml.skipCurrentElement();
    }
}

TmxUnit TmxReader::readUnit(const TmxDocument &document)
{
    TmxUnit unit;
    // Taken before the variants are read, while the reader still stands at the unit's start tag.
    unit.line = line();
    const QXmlStreamAttributes attributes = m_xml.attributes();
    unit.id = attributes.value(QStringLiteral("tuid")).toString();
    unit.sourceLanguage = attributes.hasAttribute(QStringLiteral("srclang"))
        ? attributes.value(QStringLiteral("srclang")).toString()
        : document.sourceLanguage;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"tuv")
            unit.variants.append(readVariant());
        else
            m_xml.skipCurrentElement();
    }
    return unit;
}

// Other children, such as notes and properties, are skipped. A variant without a seg element is
// kept with an empty text.
TmxUnit::Variant TmxReader::readVariant()
{
    TmxUnit::Variant variant;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // TMX 1.4 names the language in xml:lang, the versions before it in lang.
    variant.language = attributes.value(QStringLiteral("xml:lang")).toString();
    if (variant.language.isEmpty())
        variant.language = attributes.value(QStringLiteral("lang")).toString();
    if (variant.language.isEmpty())
        fail(QStringLiteral("a <tuv> without xml:lang"));
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"seg")
            variant.text = readInlineText(m_xml, m_name);
        else
            m_xml.skipCurrentElement();
    }
    return variant;
}


// A result of 0 means no bad character, so the larger of the two is nonzero when either text has
// one; if both do, the higher code is named. It is shown with at least four digits: 0x1B becomes
// U+001B.
void requireXmlText(const QString &text, const TmxUnit &unit)
{
    if (const char32_t bad = std::max(firstNonXmlCharacter(unit.id), firstNonXmlCharacter(text)))
        throw Error(QStringLiteral("Cannot write TMX: %1: the text holds U+%2, which XML 1.0 "
                                   "cannot carry")
                        .arg(unit.id,
                            QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0')));
}

} // namespace

TmxDocument readTmx(QIODevice &device, const QString &name)
{
    // A reader uses up its stream, so each document gets a new one.
    return TmxReader(device, name).read();
}

// Writes straight to the device as it goes. When a text is refused part way, what came before it
// has already been written, so the caller has to discard the output on an Error.
void writeTmx(QIODevice &device, const TmxDocument &document, const QString &toolVersion)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tmx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.4"));
    // The attributes that follow belong to this empty element for as long as nothing else is
    // written, and it takes no writeEndElement().
    xml.writeEmptyElement(QStringLiteral("header"));
    xml.writeAttribute(QStringLiteral("creationtool"), QStringLiteral("Verbatrix"));
    xml.writeAttribute(QStringLiteral("creationtoolversion"), toolVersion);
    xml.writeAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    xml.writeAttribute(QStringLiteral("segtype"), QStringLiteral("block"));
    xml.writeAttribute(QStringLiteral("adminlang"), QStringLiteral("en"));
    xml.writeAttribute(QStringLiteral("srclang"), document.sourceLanguage);
    xml.writeAttribute(QStringLiteral("o-tmf"), QStringLiteral("Verbatrix"));
    xml.writeStartElement(QStringLiteral("body"));
    for (const TmxUnit &unit : document.units) {
        xml.writeStartElement(QStringLiteral("tu"));
        if (!unit.id.isEmpty())
            xml.writeAttribute(QStringLiteral("tuid"), unit.id);
        for (const TmxUnit::Variant &variant : unit.variants) {
            requireXmlText(variant.text, unit);
            xml.writeStartElement(QStringLiteral("tuv"));
            xml.writeAttribute(QStringLiteral("xml:lang"), variant.language);
            xml.writeTextElement(QStringLiteral("seg"), variant.text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Closes the elements still open here, the body and the root.
    xml.writeEndDocument();
    // The writer remembers a failed write, so one check after the last write covers the whole
    // document.
    if (xml.hasError())
        throw Error(QStringLiteral("Unable to write the TMX document: %1").arg(device.errorString()));
}
