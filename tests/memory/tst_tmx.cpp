/*
 * Tests reading and writing TMX documents in memory, without files on disk. readBytes and
 * writeBytes wrap readTmx and writeTmx in a QBuffer, and describe turns a document into lines of
 * text that can be compared in one step. One test goes from document to bytes and back, one reads
 * markup that the round trip does not use, and the last two expect an Error and compare its
 * message.
 */
#include <tmx.h>
#include <verbatrix_error.h>

#include <QBuffer>
#include <QTest>

class tst_Tmx : public QObject
{
    Q_OBJECT

private slots:
    void writtenDocumentReadsBack();
    void readsUnitsOfOtherTools();
    void refusesBadDocuments_data();
    void refusesBadDocuments();
    void refusesTextsXmlCannotCarry();
};

namespace {

TmxDocument readBytes(const QByteArray &bytes)
{
    // QBuffer takes a pointer to a non-const QByteArray, so the const argument is copied first.
    // The copy is declared before the buffer and so outlives it.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readTmx(buffer, QStringLiteral("m.tmx"));
}

QByteArray writeBytes(const TmxDocument &document)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    writeTmx(buffer, document, QStringLiteral("1.0"));
    return data;
}

QString describe(const TmxDocument &document)
{
    QStringList lines { document.sourceLanguage };
    for (const TmxUnit &unit : document.units) {
        QStringList variants;
        for (const TmxUnit::Variant &variant : unit.variants)
            variants << variant.language + u'=' + variant.text;
        // The three values go in with one arg call, which replaces them in a single pass, so a %1
        // inside a variant such as "Delete %1 files?" stays as text.
        lines << QStringLiteral("%1 (%2): %3").arg(unit.id, unit.sourceLanguage, variants.join(u'|'));
    }
    return lines.join(u'\n');
}

} // namespace

void tst_Tmx::writtenDocumentReadsBack()
{
    TmxDocument document;
    document.sourceLanguage = QStringLiteral("en");
    // The texts of the two units hold what a round trip can lose: the markup characters &, < and
    // >, quotes, blanks at both ends, a tab, and an emoji that takes two UTF-16 units.
    document.units.append({ QStringLiteral("Menu/Open"), {},
        { { "en", "&Open <file> & \"more\"" }, { "de", "&Öffnen" }, { "ja", "開く" } }, 0 });
    document.units.append({ QStringLiteral("Menu/Tab"), {},
        { { "en", "  a\tb  " }, { "ru", "Открыть 😀" } }, 0 });
    const TmxDocument read = readBytes(writeBytes(document));
    // The units were written without a source language of their own, and reading fills in the
    // header's, so the original gets en before the comparison. describe leaves out the line, which
    // is 0 in the original.
    for (TmxUnit &unit : document.units)
        unit.sourceLanguage = QStringLiteral("en");
    QCOMPARE(describe(read), describe(document));
}

void tst_Tmx::readsUnitsOfOtherTools()
{
    // Text inside ph, hi, bpt and ept is kept, so the escaped b tags come back as plain text,
    // while prop and note are dropped. The second variant has lang in place of xml:lang, and its
    // code is returned as written, DE-DE.
    const TmxDocument read = readBytes(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tmx SYSTEM "tmx14.dtd">
<tmx version="1.4">
  <header srclang="*all*" datatype="plaintext" segtype="sentence" adminlang="en"
          creationtool="x" creationtoolversion="1" o-tmf="x"><note>n</note></header>
  <body>
    <tu tuid="1" srclang="en-US">
      <prop type="x-note">ignored</prop>
      <tuv xml:lang="en-US"><seg>Delete <ph x="1">%1</ph> <hi>files</hi>?</seg></tuv>
      <tuv lang="DE-DE"><note>old</note><seg>Lösche <bpt i="1">&lt;b&gt;</bpt>%1<ept i="1">&lt;/b&gt;</ept> Dateien?</seg></tuv>
    </tu>
    <tu><tuv xml:lang="fr"><seg>Fichier &amp; dossier</seg></tuv></tu>
  </body>
</tmx>
)");
    QCOMPARE(describe(read),
        QStringLiteral("*all*\n"
                       "1 (en-US): en-US=Delete %1 files?|DE-DE=Lösche <b>%1</b> Dateien?\n"
                       " (*all*): fr=Fichier & dossier"));
    QCOMPARE(read.units[1].line, 12);
}

void tst_Tmx::refusesBadDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("a DOCTYPE that declares entities")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE tmx [<!ENTITY a \"aaaa\">]>\n"
                      "<tmx version=\"1.4\"><header srclang=\"en\"/><body/></tmx>")
        << "m.tmx:2: a DOCTYPE with declarations is not accepted in a translation memory";
    // A DTD named without declarations is accepted, as readsUnitsOfOtherTools shows; it is the
    // bracketed part that is refused, even with no entity in it.
    QTest::newRow("a DOCTYPE that declares nothing but names its DTD too")
        << QByteArray("<!DOCTYPE tmx SYSTEM \"tmx14.dtd\" [<!ATTLIST tmx a CDATA \"x\">]>\n"
                      "<tmx version=\"1.4\"><header srclang=\"en\"/><body/></tmx>")
        << "m.tmx:1: a DOCTYPE with declarations is not accepted in a translation memory";
    QTest::newRow("an entity no DOCTYPE declares")
        << QByteArray("<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu>"
                      "<tuv xml:lang=\"en\"><seg>&nbsp;</seg></tuv></tu></body></tmx>")
        << "m.tmx:1: not well-formed XML: Entity 'nbsp' not declared.";
    QTest::newRow("a document cut short")
        << QByteArray("<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu>")
        << "m.tmx:1: not well-formed XML: Premature end of document.";
    QTest::newRow("an empty file") << QByteArray() << "m.tmx:1: not well-formed XML: Premature end of document.";
    QTest::newRow("another kind of document")
        << QByteArray("<xliff version=\"1.2\"/>") << "m.tmx:1: not a TMX document: its root is <xliff>";
    QTest::newRow("another version of TMX")
        << QByteArray("<tmx version=\"2.0\"><header srclang=\"en\"/></tmx>")
        << "m.tmx:1: not a TMX 1.4 document (version \"2.0\")";
    QTest::newRow("no header") << QByteArray("<tmx version=\"1.4\">\n</tmx>")
                               << "m.tmx:2: the document has no <header>";
    QTest::newRow("a header without source language")
        << QByteArray("<tmx version=\"1.4\"><header/><body/></tmx>")
        << "m.tmx:1: the <header> has no srclang";
    QTest::newRow("a variant without language")
        << QByteArray("<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n<tu><tuv><seg>a</seg>"
                      "</tuv></tu></body></tmx>")
        << "m.tmx:2: a <tuv> without xml:lang";
}

void tst_Tmx::refusesBadDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        readBytes(bytes);
        // Reached only if readBytes returned without throwing.
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
}

void tst_Tmx::refusesTextsXmlCannotCarry()
{
    TmxDocument document;
    document.sourceLanguage = QStringLiteral("en");
    // The literal is split because \x takes as many hex digits as follow: \x07b would be the
    // single character U+007B, a brace, instead of U+0007 and a b.
    document.units.append({ QStringLiteral("Menu/Bell"), {}, { { "en", "a\x07" "b" } }, 0 });
    try {
        writeBytes(document);
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(),
            QStringLiteral("Cannot write TMX: Menu/Bell: the text holds U+0007, which XML 1.0 "
                           "cannot carry"));
    }
}

QTEST_GUILESS_MAIN(tst_Tmx)
#include "tst_tmx.moc"
