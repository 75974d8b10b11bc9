/*
 * Turns one language column of a translation table into an XLIFF 1.2 document, and such a document
 * back into a list of units. Writing goes row by row. Reading is a single forward pass: read()
 * finds the root, then each method hands the elements it knows down to the next, from file through
 * body to a unit's text, and skips the others. Parse errors just end those loops, so read() asks
 * for them at the end.
 */
#include "xliff.h"

#include "xml_text.h"

#include <language_code.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString XliffNamespace = QStringLiteral("urn:oasis:names:tc:xliff:document:1.2");


void requireXmlText(QStringView text, const RowNames &row)
{
    if (const char32_t bad = firstNonXmlCharacter(text))
        throw Error(QStringLiteral("Cannot write XLIFF: [%1] %2: the text holds U+%3, which XML "
                                   "1.0 cannot carry")
                        .arg(row.section, row.key,
                            QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0')));
}

// '%' and '/' percent-encoded, so that "SECTION/KEY" tells section and key apart.
QString idPart(QString name)
{
    // '%' goes first: the other way round, the '%' of a fresh "%2F" would be encoded again. So
    // "a/b" gives "a%2Fb", and a name that already reads "a%2Fb" gives "a%252Fb".
    return name.replace(u'%', QStringLiteral("%25")).replace(u'/', QStringLiteral("%2F"));
}

void writeUnit(
    QXmlStreamWriter &xml, const RowNames &row, const QString &source, const Cell &target)
{
    // Checked before the unit's first tag, but the units of earlier rows are already with the
    // writer, so a throw here can leave an unfinished document on the device.
    requireXmlText(row.section, row);
    requireXmlText(row.key, row);
    requireXmlText(source, row);
    requireXmlText(target.value_or(QString()), row);
    const bool translated = target && !target->isEmpty();
    xml.writeStartElement(QStringLiteral("trans-unit"));
    xml.writeAttribute(QStringLiteral("id"), xliffUnitId(row.section, row.key));
    xml.writeAttribute(QStringLiteral("resname"), xliffResname(row.section, row.key));
    if (translated)
        xml.writeAttribute(QStringLiteral("approved"), QStringLiteral("yes"));
    // Leading, trailing and repeated spaces belong to the text; without this attribute a tool may
    // collapse them.
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeTextElement(QStringLiteral("source"), source);
    xml.writeStartElement(QStringLiteral("target"));
    xml.writeAttribute(QStringLiteral("state"),
        translated ? QStringLiteral("translated") : QStringLiteral("needs-translation"));
    xml.writeCharacters(target.value_or(QString()));
    xml.writeEndElement();
    xml.writeEndElement();
}

// The methods share one reader position. Those below read() are entered on the start tag of their
// element and must leave the reader on its end tag, or the caller's loop would take a stray end
// tag for its own and stop early.
class XliffReader
{
public:
    XliffReader(QIODevice &device, const QString &name)
        : m_xml(&device)
        , m_name(name)
    { }

    XliffDocument read();

private:
    [[noreturn]] void fail(const QString &what, qint64 line = -1) const;
    bool isXliff(QStringView name) const;
    int line() const { return int(m_xml.lineNumber()); }
    void readXliff(XliffDocument &document);
    void readFile(XliffDocument &document);
    void readBody(XliffDocument &document);
    XliffUnit readUnit();
    QString readText();

    QXmlStreamReader m_xml;
    QString m_name;
    int m_files = 0;
};

// If the parser itself has failed, its error replaces what, so callers may report a missing
// element without asking first whether the document was cut short.
void XliffReader::fail(const QString &what, qint64 line) const
{
    throwXmlError(m_xml, m_name, what, line);
}

bool XliffReader::isXliff(QStringView name) const
{
    return m_xml.name() == name
        && (m_xml.namespaceUri().isEmpty() || m_xml.namespaceUri() == XliffNamespace);
}

XliffDocument XliffReader::read()
{
    XliffDocument document;
    // A DOCTYPE could declare entities, whose text QXmlStreamReader leaves out (and external
    // ones would name other files): such a document is refused, not read in part.
    while (!m_xml.atEnd() && m_xml.readNext() != QXmlStreamReader::StartElement) {
        if (m_xml.tokenType() == QXmlStreamReader::DTD)
            fail(QStringLiteral("the document has a DOCTYPE declaration, which XLIFF documents "
                                "are read without"));
    }
    if (!m_xml.isStartElement())
        fail(QStringLiteral("the document is empty"));
    if (m_xml.name() != u"xliff")
        fail(QStringLiteral("not an XLIFF document: its root is <%1>").arg(m_xml.name()));
    const int rootLine = line();
    const QStringView version = m_xml.attributes().value(QStringLiteral("version"));
    // Comes after the check of the root's name, so that the message can give the version: "2.0"
    // ends here, as does "1.2" in a foreign namespace.
    if (version != u"1.2" || !isXliff(u"xliff"))
        fail(QStringLiteral("not an XLIFF 1.2 document (version \"%1\")").arg(version));
    readXliff(document);
    // Reads on past the root's end tag so that broken content after it is found as well.
    while (!m_xml.atEnd())
        m_xml.readNext();
    if (m_xml.hasError())
        fail({});
    if (m_files == 0)
        fail(QStringLiteral("the document has no <file>"), rootLine);
    return document;
}

void XliffReader::readXliff(XliffDocument &document)
{
    while (m_xml.readNextStartElement()) {
        if (!isXliff(u"file")) {
            m_xml.skipCurrentElement();
            continue;
        }
        if (++m_files > 1)
            fail(QStringLiteral("the document has more than one <file>; give one language at "
                                "a time"));
        readFile(document);
    }
}

void XliffReader::readFile(XliffDocument &document)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    document.fileLine = line();
    if (!attributes.hasAttribute(QStringLiteral("original")))
        fail(QStringLiteral("the <file> has no original"));
    document.file.original = attributes.value(QStringLiteral("original")).toString();
    document.file.sourceLanguage = attributes.value(QStringLiteral("source-language")).toString();
    document.file.targetLanguage = attributes.value(QStringLiteral("target-language")).toString();
    while (m_xml.readNextStartElement()) {
        if (isXliff(u"body"))
            readBody(document);
        else
            m_xml.skipCurrentElement();
    }
}

// Trans-units stand in the body or, at any depth, in its groups.
void XliffReader::readBody(XliffDocument &document)
{
    // Counts the open groups. readUnit() and skipCurrentElement() consume their own end tags, so
    // an end tag seen here closes a group or, at depth 0, the body. With one group holding a unit,
    // the depth is 1 at its start and 0 after its end tag, and the next end tag returns.
    int groupDepth = 0;
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (isXliff(u"trans-unit"))
                document.units.append(readUnit());
            else if (isXliff(u"group"))
                ++groupDepth;
            else
                m_xml.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            if (groupDepth-- == 0)
                return;
            break;
        default:
            break;
        }
    }
}

XliffUnit XliffReader::readUnit()
{
    XliffUnit unit;
    unit.line = line();
    const QXmlStreamAttributes attributes = m_xml.attributes();
    if (!attributes.hasAttribute(QStringLiteral("resname")))
        fail(QStringLiteral("a <trans-unit> without resname"));
    unit.resname = attributes.value(QStringLiteral("resname")).toString();
    unit.reviewed = attributes.value(QStringLiteral("approved")) != u"no";
    while (m_xml.readNextStartElement()) {
        if (isXliff(u"source")) {
            unit.source = readText();
        } else if (isXliff(u"target")) {
            const QStringView state = m_xml.attributes().value(QStringLiteral("state"));
            // Decided before readText() moves the reader off the tag that state is a view of.
            // "needs-review-translation" keeps the text but clears reviewed; "needs-translation"
            // drops the text.
            const bool translated = state != u"new" && state != u"needs-translation";
            if (state.startsWith(u"needs-review"))
                unit.reviewed = false;
            // Read even when the text is not wanted, to bring the reader to the target's end tag.
            const QString text = readText();
            if (translated)
                unit.target = text;
        } else {
            // Also passes over elements that hold a target of their own, such as alt-trans, which
            // must not replace the unit's.
            m_xml.skipCurrentElement();
        }
    }
    return unit;
}

QString refuseMarkup(QStringView element)
{
    if (element == u"x" || element == u"bx" || element == u"ex")
        return QStringLiteral("<%1/> stands for markup a language file cannot hold").arg(element);
    return {};
}

// The text of the current element with the text of its inline codes.
QString XliffReader::readText()
{
    return readInlineText(m_xml, m_name, refuseMarkup);
}

} // namespace

char32_t firstNonXmlCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A valid pair is stepped over whole, so a surrogate that gets past this test is unpaired.
        // The bound on i + 1 covers a high surrogate at the very end of the text.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        if (control || QChar::isSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF)
            return unit;
    }
    return 0;
}

QString languageFromFileName(const QString &name)
{
    return languageCodeForFileName(name);
}

// The names go in as they are, so section "a" with key "b/c" and section "a/b" with key "c" both
// give "a/b/c"; xliffUnitId() is what tells them apart.
QString xliffResname(const QString &section, const QString &key)
{
    return section + u'/' + key;
}

QString xliffUnitId(const QString &section, const QString &key)
{
    return idPart(section) + u'/' + idPart(key);
}

void writeXliff(QIODevice &device, const TranslationTable &table, int reference, int target,
    const XliffFile &file)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(XliffNamespace);
    xml.writeStartElement(QStringLiteral("xliff"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeAttribute(QStringLiteral("original"), file.original);
    xml.writeAttribute(QStringLiteral("source-language"), file.sourceLanguage);
    xml.writeAttribute(QStringLiteral("target-language"), file.targetLanguage);
    xml.writeAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    xml.writeStartElement(QStringLiteral("body"));
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        // A row without a reference value gets no unit, even when the target has one; an empty
        // reference text still gets one.
        if (const Cell source = table.value(row, reference))
            writeUnit(xml, data, *source, table.value(row, target));
    }
    xml.writeEndDocument();
    // The writer remembers a failed write, so one test after the last write covers the earlier
    // ones too.
    if (xml.hasError())
        throw Error(QStringLiteral("Unable to write the XLIFF document"));
}

XliffDocument readXliff(QIODevice &device, const QString &name)
{
    return XliffReader(device, name).read();
}
