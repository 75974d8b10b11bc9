/*
 * Drives the export and import commands of a command line program with --format xliff and checks
 * what comes out: the XLIFF document, the messages, the exit status and the language files
 * themselves. Each test sets up its own CliFixture, writes small language files into it, runs the
 * program and compares. The first language file on a command line is the reference whose keys and
 * texts become the units; the document is for one later file, the target. Results of an import are
 * mostly read back through cells(), which runs the JSON export, so those tests lean on that
 * command as well. Expected statuses are 0 for success, 1 for refused input and 2 for a wrong
 * command line.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Writes the three files most tests start from. en.lng serves as reference, de.lng as target and
// fr.lng as a bystander. The exact export text, the round trip and several error rows are spelled
// out against these contents, so a change here has to be carried into them.
void writeLanguages(const CliFixture &cli)
{
    // The quotes, angle brackets and ampersands need escaping in XML, and the slash in the key
    // Recent/Files needs escaping in a unit id. In Tab\there the \t is a C++ escape, so the value
    // is "Tab", a tab character and "here".
    cli.write("en.lng", utf16("[Menu]\r\nOpen=&Open\r\nExit=E&xit\r\nQuote=Say <\"hi\"> & bye\r\n"
                              "[Dialogs]\r\nRecent/Files=Tab\there\r\n"));
    // Three cases are packed in here: Exit is absent, Quote is present but empty, and Extra/Only
    // has no counterpart in en.lng. The export must give no unit for the last, and an import must
    // leave it where it is.
    cli.write("de.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nQuote=\r\n[Extra]\r\nOnly=de\r\n"));
    cli.write("fr.lng", utf16("[Menu]\r\nOpen=&Ouvrir\r\n"));
}

// Every cell of the merged table by "section/key" and file, absent cells as null.
QMap<QString, QJsonValue> cells(const CliFixture &cli, const QStringList &files)
{
    // Without --format the export prints JSON. The files are passed in the caller's order, which
    // is also the order of each row's values, so values[i] below belongs to files[i].
    const Run run = cli.run(QStringList { "export" } + files);
    QMap<QString, QJsonValue> cells;
    for (const QJsonValue row : QJsonDocument::fromJson(run.out).object().value("rows").toArray()) {
        const QJsonObject object = row.toObject();
        const QJsonArray values = object.value("values").toArray();
        // A map key reads like "Menu/Exit de.lng": section, slash, key, a space, then the file
        // exactly as the caller spelled it, folder included.
        for (qsizetype i = 0; i < values.size(); ++i)
            cells.insert(object.value("section").toString() + u'/' + object.value("key").toString()
                                 + u' ' + files[i],
                         values[i]);
    }
    return cells;
}

// A document for de.lng whose first unit (line 5) changes Menu/Exit, then the given lines.
QByteArray document(const QString &moreLines, const QString &original = QStringLiteral("de.lng"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                          "<file original=\"%1\" source-language=\"en\" target-language=\"de\" datatype=\"plaintext\">\n"
                          "<body>\n"
                          "<trans-unit id=\"1\" resname=\"Menu/Exit\"><source>E&amp;xit</source><target state=\"translated\">&amp;Beenden</target></trans-unit>\n")
                   .arg(original)
                   .toUtf8()
            + moreLines.toUtf8() + "</body></file></xliff>\n";
}

const QString Header = QStringLiteral("<?xml version=\"1.0\"?>\n");

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data is not a test
// but fills the table for the slot named the same without that ending, which then runs once per
// row; renaming one without the other cuts the tie.
class tst_XliffCommands : public QObject
{
    Q_OBJECT

private slots:
    void exportWritesOneUnitPerReferenceKey();
    void exportTakesLanguagesFromOptions();
    void exportTellsLanguagesFromCommonNames_data();
    void exportTellsLanguagesFromCommonNames();
    void exportIdsStayWhenKeysComeAndGo();
    void exportNamesTheFileRelativeToTheDocument_data();
    void exportNamesTheFileRelativeToTheDocument();
    void exportRefusesCharactersXmlCannotCarry();
    void roundTripChangesExactlyTheChangedCells();
    void importTakesTranslatedTargets_data();
    void importTakesTranslatedTargets();
    void importLeavesOutTargetsStillToBeReviewed_data();
    void importLeavesOutTargetsStillToBeReviewed();
    void importFindsTheDocumentsFile_data();
    void importFindsTheDocumentsFile();
    void importReadsStandardInput();
    void importNeedsAReadableReference();
    void importWarnsOfAChangedSource();
    void importKeepsTheEncodingItRead();
    void badDocumentsWriteNothing_data();
    void badDocumentsWriteNothing();
    void wrongCommandLinesExitWithTwo_data();
    void wrongCommandLinesExitWithTwo();
};

// Pins the document down to the byte: indentation, attribute order and escaping. Units follow the
// order of en.lng. Menu/Open alone has German text, so it alone is approved and translated; the
// absent Exit and the empty Quote come out alike, as needs-translation with an empty target.
void tst_XliffCommands::exportWritesOneUnitPerReferenceKey()
{
    CliFixture cli;
    writeLanguages(cli);
    const Run run = cli.run({ "export", "--format", "xliff", "--target", "de.lng", "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The slash inside the key Recent/Files becomes %2F in the id, which leaves one plain slash
    // between section and key. The resname keeps the key as it is.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
                            " <file original=\"de.lng\" source-language=\"en\" target-language=\"de\" datatype=\"plaintext\">\n"
                            "  <body>\n"
                            "   <trans-unit id=\"Menu/Open\" resname=\"Menu/Open\" approved=\"yes\" xml:space=\"preserve\">\n"
                            "    <source>&amp;Open</source>\n"
                            "    <target state=\"translated\">Ö&amp;ffnen</target>\n"
                            "   </trans-unit>\n"
                            "   <trans-unit id=\"Menu/Exit\" resname=\"Menu/Exit\" xml:space=\"preserve\">\n"
                            "    <source>E&amp;xit</source>\n"
                            "    <target state=\"needs-translation\"></target>\n"
                            "   </trans-unit>\n"
                            "   <trans-unit id=\"Menu/Quote\" resname=\"Menu/Quote\" xml:space=\"preserve\">\n"
                            "    <source>Say &lt;&quot;hi&quot;&gt; &amp; bye</source>\n"
                            "    <target state=\"needs-translation\"></target>\n"
                            "   </trans-unit>\n"
                            "   <trans-unit id=\"Dialogs/Recent%2FFiles\" resname=\"Dialogs/Recent/Files\" xml:space=\"preserve\">\n"
                            "    <source>Tab\there</source>\n"
                            "    <target state=\"needs-translation\"></target>\n"
                            "   </trans-unit>\n"
                            "  </body>\n"
                            " </file>\n"
                            "</xliff>\n"));

    // This run leaves out fr.lng and still has to give the same bytes as the first, so further
    // languages leave no trace in the document. With -o the document goes to the file and standard
    // output stays empty.
    const Run toFile = cli.run({ "export", "--format", "xliff", "--target", "de.lng", "-o", "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    QCOMPARE(cli.read("de.xlf"), run.out);
}

// Goes through three ways to the language codes: a name that tells nothing is an error with status
// 2, options supply the codes, and names such as English or pt_BR supply them on their own.
void tst_XliffCommands::exportTakesLanguagesFromOptions()
{
    CliFixture cli;
    cli.write("a.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write("b.lng", utf16("[S]\r\nk=w\r\n"));
    const Run guessed = cli.run({ "export", "--format", "xliff", "--target", "b.lng", "a.lng", "b.lng" });
    QCOMPARE(guessed.status, 2);
    QCOMPARE(guessed.err, "verbatrix-cli: Cannot tell the language of a.lng from its name; give "
                          "--source-language CODE\nTry 'verbatrix-cli export --help'.\n");
    // The target is spelled ./b.lng here but b.lng in the list. The two must be matched as the
    // same file, and the document must name it in the plain form b.lng.
    const Run given = cli.run({ "export", "--format", "xliff", "--target", "./b.lng", "--source-language",
                                "en-GB", "--target-language", "de-CH", "a.lng", "b.lng" });
    QCOMPARE(given.status, 0);
    QVERIFY2(given.out.contains("<file original=\"b.lng\" source-language=\"en-GB\" target-language=\"de-CH\""),
             given.out.constData());
    // The underscore of the file name has to turn into the hyphen of a language tag: pt_BR gives
    // pt-BR.
    cli.write("English.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write("pt_BR.lng", utf16("[S]\r\nk=w\r\n"));
    QVERIFY(cli.run({ "export", "--format", "xliff", "--target", "pt_BR.lng", "English.lng", "pt_BR.lng" })
                    .out.contains("source-language=\"en\" target-language=\"pt-BR\""));
}

// Each row gives the target's file name and the language tag expected from it. Names, codes,
// scripts and countries are mixed because one lookup has to tell them apart.
void tst_XliffCommands::exportTellsLanguagesFromCommonNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language");
    QTest::newRow("a language with its country") << "BrazilianPortuguese.lng" << "pt-BR";
    QTest::newRow("Chinese in simplified script") << "ChineseSimplified.lng" << "zh-Hans";
    QTest::newRow("Chinese in traditional script") << "ChineseTraditional.lng" << "zh-Hant";
    QTest::newRow("Norwegian is Bokmål") << "Norwegian.lng" << "nb";
    QTest::newRow("Serbian in Latin script") << "SerbianLatin.lng" << "sr-Latn";
    QTest::newRow("Farsi") << "Farsi.lng" << "fa";
    QTest::newRow("Scottish Gaelic") << "ScottishGaelic.lng" << "gd";
    QTest::newRow("a name of two words run together") << "NorwegianNynorsk.lng" << "nn";
    QTest::newRow("a name with an underscore") << "Chinese_Simplified.lng" << "zh-Hans";
    QTest::newRow("a name in any case") << "GERMAN.lng" << "de";
    QTest::newRow("a code with a country") << "pt_BR.lng" << "pt-BR";
    // Three letters could pass for a language code of that length; the name has to win, giving lo
    // instead of lao.
    QTest::newRow("a capitalized name that looks like a code") << "Lao.lng" << "lo";
    // The reverse case: here the text is to be taken as the code it is, and must come out
    // unchanged.
    QTest::newRow("a code in lower case that is a language's name too") << "ga.lng" << "ga";
}

// English.lng stays the reference for every row, so the source side is en throughout and the row's
// file decides the target side alone. The empty error output shows that the language was found
// without a complaint.
void tst_XliffCommands::exportTellsLanguagesFromCommonNames()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    CliFixture cli;
    cli.write("English.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write(file, utf16("[S]\r\nk=w\r\n"));
    const Run run = cli.run({ "export", "--format", "xliff", "--target", file, "English.lng", file });
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.contains(("source-language=\"en\" target-language=\"" + language + "\"").toUtf8()),
             run.out.constData());
}

// Ids are made of section and key, not counted, so a key added before others moves no id.
void tst_XliffCommands::exportIdsStayWhenKeysComeAndGo()
{
    CliFixture cli;
    // The second section checks the escaping. Section T/U and key %x give the id T%2FU/%25x: the
    // slash turns into %2F and the percent sign into %25. Were the percent sign left alone, a key
    // a%2Fb would get the same id as a key a/b.
    cli.write("en.lng", utf16("[S]\r\nb=B\r\n[T/U]\r\n%x=X\r\n"));
    cli.write("de.lng", utf16("[S]\r\nb=Be\r\n"));
    const QStringList args { "export", "--format", "xliff", "--target", "de.lng", "en.lng", "de.lng" };
    const QString before = QString::fromUtf8(cli.run(args).out);
    QVERIFY2(before.contains("<trans-unit id=\"S/b\" resname=\"S/b\" approved=\"yes\"")
                     && before.contains("<trans-unit id=\"T%2FU/%25x\" resname=\"T/U/%x\""),
             qPrintable(before));
    // Two keys now stand before b, and the section T/U is gone. A running number would have moved
    // b from first to third place; its id has to remain S/b.
    cli.write("en.lng", utf16("[A]\r\nnew=N\r\n[S]\r\na=A\r\nb=B\r\n"));
    const QString after = QString::fromUtf8(cli.run(args).out);
    QVERIFY2(after.contains("<trans-unit id=\"A/new\" resname=\"A/new\"")
                     && after.contains("<trans-unit id=\"S/a\" resname=\"S/a\"")
                     && after.contains("<trans-unit id=\"S/b\" resname=\"S/b\" approved=\"yes\""),
             qPrintable(after));
}

void tst_XliffCommands::exportNamesTheFileRelativeToTheDocument_data()
{
    // The column output holds either nothing or the pair -o and a path, which is added to the
    // command line as it is; the test finds the document's path at index 1.
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("original");
    QTest::newRow("standard output: relative to the current folder")
            << QStringList {} << "lang/de.lng" << "lang/de.lng";
    QTest::newRow("a document beside the file") << QStringList { "-o", "lang/de.xlf" } << "lang/de.lng" << "de.lng";
    // From the folder out the way leads one step up and then down into lang, hence ../lang/de.lng.
    QTest::newRow("a document in another folder") << QStringList { "-o", "out/de.xlf" } << "lang/de.lng" << "../lang/de.lng";
    // The word in angle brackets is a placeholder. The real absolute path depends on the fixture,
    // which does not exist yet while the rows are being filled, so the test puts it in later.
    QTest::newRow("an absolute path does not leak") << QStringList { "-o", "lang/de.xlf" } << "<absolute>" << "de.lng";
}

void tst_XliffCommands::exportNamesTheFileRelativeToTheDocument()
{
    QFETCH(QStringList, output);
    QFETCH(QString, target);
    QFETCH(QString, original);
    CliFixture cli;
    // Both folders are made for every row, so the language files and a document given with -o have
    // a place to go.
    QVERIFY(QDir(cli.path(QString())).mkpath("lang") && QDir(cli.path(QString())).mkpath("out"));
    cli.write("lang/en.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write("lang/de.lng", utf16("[S]\r\nk=w\r\n"));
    if (target == u"<absolute>")
        target = cli.path("lang/de.lng");
    // The target appears twice in the same spelling, once after --target and once in the list of
    // files.
    const Run run = cli.run(QStringList { "export", "--format", "xliff", "--target", target } + output
                            + QStringList { "lang/en.lng", target });
    QCOMPARE(run.status, 0);
    const QByteArray document = output.isEmpty() ? run.out : cli.read(output[1]);
    // The needle includes both quotes of the attribute, so an expected de.lng does not match a
    // document that says ../lang/de.lng or gives an absolute path.
    QVERIFY2(document.contains(("<file original=\"" + original + "\" ").toUtf8()), document.constData());
}

void tst_XliffCommands::exportRefusesCharactersXmlCannotCarry()
{
    CliFixture cli;
    // The control character sits in the reference's text, not in the translation, so source texts
    // have to be checked too. XML 1.0 has no way to write U+0007, not even as a character
    // reference.
    cli.write("en.lng", utf16(QStringLiteral("[S]\r\nk=bell\x07\r\n")));
    cli.write("de.lng", utf16("[S]\r\nk=Glocke\r\n"));
    const Run run = cli.run({ "export", "--format", "xliff", "--target", "de.lng", "-o", "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "verbatrix-cli: Cannot write XLIFF: [S] k: the text holds U+0007, which XML 1.0 cannot carry\n");
    // The fixture's marker for an absent file is expected here: a refused export must not leave a
    // partial document behind.
    QCOMPARE(cli.read("de.xlf"), QByteArray("<missing>"));
}

// Exports, imports the document untouched, then edits two targets and imports again. The first
// import must change nothing and the second exactly two cells; the other files are held to their
// bytes, not just their cells.
void tst_XliffCommands::roundTripChangesExactlyTheChangedCells()
{
    CliFixture cli;
    writeLanguages(cli);
    const QStringList files { "en.lng", "de.lng", "fr.lng" };
    const QByteArray en = cli.read("en.lng");
    const QByteArray fr = cli.read("fr.lng");
    QCOMPARE(cli.run(QStringList { "export", "--format", "xliff", "--target", "de.lng", "-o", "de.xlf" } + files).status, 0);

    // Taken after the export and before any import, this snapshot is the base for both comparisons
    // below.
    const QMap<QString, QJsonValue> before = cells(cli, files);
    const Run unchanged = cli.run(QStringList { "import", "--format", "xliff", "de.xlf" } + files);
    QCOMPARE(unchanged.status, 0);
    QVERIFY2(unchanged.err.startsWith("de.xlf: 0 text(s) changed in de.lng\n"), qPrintable(unchanged.err));
    // Exit is null in de.lng while Quote is an empty string, and the two compare as different. If
    // the empty needs-translation targets were imported, Exit would turn from null into an empty
    // string and show up here.
    QCOMPARE(cells(cli, files), before);

    QString xliff = QString::fromUtf8(cli.read("de.xlf"));
    // A replace that finds nothing does so silently, so these patterns must follow the exported
    // text exactly, line break and indentation included. The second takes the source along because
    // the same empty target stands in three units: Exit, Quote and Recent/Files. The count of 2
    // expected below proves that both replacements took hold.
    xliff.replace("<target state=\"translated\">Ö&amp;ffnen</target>", "<target state=\"final\">&amp;Öffnen</target>");
    xliff.replace("<source>E&amp;xit</source>\n    <target state=\"needs-translation\"></target>",
                  "<source>E&amp;xit</source>\n    <target state=\"translated\">&amp;Beenden</target>");
    cli.write("de.xlf", xliff.toUtf8());
    const Run changed = cli.run(QStringList { "import", "--format", "xliff", "de.xlf" } + files);
    QCOMPARE(changed.status, 0);
    // The whole output is compared, so a line about writing any further file would fail the test.
    // The encoding is named as well, since the file is written back in the one it had.
    QCOMPARE(changed.err, "de.xlf: 2 text(s) changed in de.lng\nwrote " + cli.path("de.lng") + " (UNICODE)\n");

    QMap<QString, QJsonValue> expected = before;
    expected["Menu/Open de.lng"] = "&Öffnen";
    expected["Menu/Exit de.lng"] = "&Beenden";
    QCOMPARE(cells(cli, files), expected);
    QCOMPARE(cli.read("en.lng"), en);
    QCOMPARE(cli.read("fr.lng"), fr);
    // The changed line changes in place, the new key follows the last key of its section.
    QCOMPARE(cli.read("de.lng"), utf16("[Menu]\r\nOpen=&Öffnen\r\nQuote=\r\nExit=&Beenden\r\n[Extra]\r\nOnly=de\r\n"));
    // By now de.lng already holds both texts, yet --sorted still has to rewrite it: Extra moves
    // before Menu, and within Menu the order becomes Exit, Open, Quote.
    QCOMPARE(cli.run(QStringList { "import", "--sorted", "--format", "xliff", "de.xlf" } + files).status, 0);
    QCOMPARE(cli.read("de.lng"), utf16("[Extra]\r\nOnly=de\r\n[Menu]\r\nExit=&Beenden\r\nOpen=&Öffnen\r\nQuote=\r\n"));
}

void tst_XliffCommands::importTakesTranslatedTargets_data()
{
    // The markup that follows the source element inside the unit; it may be a target, nothing at
    // all, or another element with a target after it.
    QTest::addColumn<QString>("target");
    // Null means that de.lng still has no Exit key, while an empty string means that the key was
    // added without text.
    QTest::addColumn<QJsonValue>("expected"); // de's Menu/Exit afterwards
    QTest::newRow("state translated") << "<target state=\"translated\">Ende</target>" << QJsonValue("Ende");
    QTest::newRow("state final") << "<target state=\"final\">Ende</target>" << QJsonValue("Ende");
    QTest::newRow("state signed-off") << "<target state=\"signed-off\">Ende</target>" << QJsonValue("Ende");
    QTest::newRow("state needs-review-translation is still to be reviewed")
            << "<target state=\"needs-review-translation\">Ende</target>" << QJsonValue(QJsonValue::Null);
    QTest::newRow("no state") << "<target>Ende</target>" << QJsonValue("Ende");
    // An empty target is taken when its state says translated, so the key is created with an empty
    // value. This differs from the empty needs-translation targets that the export writes.
    QTest::newRow("a translated empty target") << "<target state=\"translated\"/>" << QJsonValue("");
    QTest::newRow("state new is not taken") << "<target state=\"new\">Ende</target>" << QJsonValue(QJsonValue::Null);
    QTest::newRow("state needs-translation is not taken")
            << "<target state=\"needs-translation\">Ende</target>" << QJsonValue(QJsonValue::Null);
    QTest::newRow("no target is not taken") << "" << QJsonValue(QJsonValue::Null);
    // The text of the inline elements is joined with the text around them: "&Ende ", "nun", a
    // space, "%s" and "!" give "&Ende nun %s!".
    QTest::newRow("inline codes give their text")
            << "<target>&amp;Ende <g id=\"1\">nun</g> <ph id=\"2\">%s</ph><mrk mtype=\"x\">!</mrk></target>"
            << QJsonValue("&Ende nun %s!");
    // The CDATA part gives " <a> & " with both outer blanks, the reference &#9; adds a tab, and "b
    // " keeps its trailing blank. Nothing may be trimmed or collapsed, since blanks can belong to
    // a text.
    QTest::newRow("CDATA, character references and blanks are kept")
            << "<target><![CDATA[ <a> & ]]>&#9;b </target>" << QJsonValue(" <a> & \tb ");
    QTest::newRow("elements of other namespaces are passed over")
            << "<x:note xmlns:x=\"urn:other\">n</x:note><target>Ende</target>" << QJsonValue("Ende");
}

void tst_XliffCommands::importTakesTranslatedTargets()
{
    QFETCH(QString, target);
    QFETCH(QJsonValue, expected);
    CliFixture cli;
    writeLanguages(cli);
    // The unit lies inside a group instead of directly in the body, the file element has no
    // target-language, and the id is a bare 1. Import has to cope with all three, finding the cell
    // by resname.
    cli.write("de.xlf", (Header + "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"
                                  "<file original=\"de.lng\" source-language=\"en\" datatype=\"plaintext\"><body><group>"
                                  "<trans-unit id=\"1\" resname=\"Menu/Exit\"><source>E&amp;xit</source>"
                         + target + "</trans-unit></group></body></file></xliff>\n")
                                .toUtf8());
    const Run run = cli.run({ "import", "--format", "xliff", "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(cells(cli, { "en.lng", "de.lng" }).value("Menu/Exit de.lng"), expected);
}

void tst_XliffCommands::importLeavesOutTargetsStillToBeReviewed_data()
{
    QTest::addColumn<QString>("unit"); // Menu/Exit's, then Menu/Open's
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QJsonValue>("exit");
    QTest::addColumn<QString>("err");
    // A second unit with no review mark, part of every row. It must arrive even when the unit
    // before it is left out.
    const QString open = "<trans-unit id=\"Menu/Open\" resname=\"Menu/Open\"><source>&amp;Open</source>"
                         "<target state=\"translated\">&amp;Auf</target></trans-unit>\n";
    // Expected although the test passes -q: the option mutes the report of changes but not this
    // warning.
    const QString leftOut = "warning: de.xlf: 1 target(s) still to be reviewed were left out; "
                            "--include-unreviewed takes them\n";
    // The unit's approved="no" outweighs the state translated on its target.
    QTest::newRow("approved=\"no\" is left out")
            << "<trans-unit id=\"Menu/Exit\" resname=\"Menu/Exit\" approved=\"no\"><source>E&amp;xit</source>"
               "<target state=\"translated\">Ende</target></trans-unit>\n" + open
            << QStringList {} << QJsonValue(QJsonValue::Null) << leftOut;
    // Here the state alone holds the target back; the unit has no approved attribute.
    QTest::newRow("a needs-review state is left out")
            << "<trans-unit id=\"Menu/Exit\" resname=\"Menu/Exit\"><source>E&amp;xit</source>"
               "<target state=\"needs-review-l10n\">Ende</target></trans-unit>\n" + open
            << QStringList {} << QJsonValue(QJsonValue::Null) << leftOut;
    // Both marks are set at once and the option has to lift both. With nothing left out there is
    // no warning either, so the expected error output is empty.
    QTest::newRow("--include-unreviewed takes them")
            << "<trans-unit id=\"Menu/Exit\" resname=\"Menu/Exit\" approved=\"no\"><source>E&amp;xit</source>"
               "<target state=\"needs-review-translation\">Ende</target></trans-unit>\n" + open
            << QStringList { "--include-unreviewed" } << QJsonValue("Ende") << "";
    QTest::newRow("approved=\"yes\" is taken")
            << "<trans-unit id=\"Menu/Exit\" resname=\"Menu/Exit\" approved=\"yes\"><source>E&amp;xit</source>"
               "<target state=\"translated\">Ende</target></trans-unit>\n" + open
            << QStringList {} << QJsonValue("Ende") << "";
}

// The targets that are reviewed are taken all the same.
void tst_XliffCommands::importLeavesOutTargetsStillToBeReviewed()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, options);
    QFETCH(QJsonValue, exit);
    QFETCH(QString, err);
    CliFixture cli;
    writeLanguages(cli);
    cli.write("de.xlf", (Header + "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"
                                  "<file original=\"de.lng\" source-language=\"en\" datatype=\"plaintext\"><body>\n"
                         + unit + "</body></file></xliff>\n").toUtf8());
    // With -q the lines about changed texts and written files are gone, which lets the error
    // output be compared as a whole.
    const Run run = cli.run(QStringList { "import", "--format", "xliff", "-q" } + options
                            + QStringList { "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, 0);
    QCOMPARE(cells(cli, { "en.lng", "de.lng" }).value("Menu/Exit de.lng"), exit);
    QCOMPARE(cells(cli, { "en.lng", "de.lng" }).value("Menu/Open de.lng"), QJsonValue("&Auf"));
}

void tst_XliffCommands::importFindsTheDocumentsFile_data()
{
    QTest::addColumn<QString>("document"); // where the document lies
    QTest::addColumn<QString>("original");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("relative to the document's folder, as export writes it")
            << "out/de.xlf" << "../lang/de.lng" << QStringList { "lang/en.lng", "lang/de.lng" };
    QTest::newRow("beside the document")
            << "lang/de.xlf" << "de.lng" << QStringList { "lang/en.lng", "lang/de.lng" };
    // Read from the document's folder this would be out/lang/de.lng, which was not given. The
    // match comes from comparing it with the command line as it stands.
    QTest::newRow("as given on the command line")
            << "out/de.xlf" << "lang/de.lng" << QStringList { "lang/en.lng", "lang/de.lng" };
    // The folders of this path exist nowhere in the fixture, so the last part, de.lng, has to be
    // enough. The path uses backslashes, which must count as separators on other platforms too.
    QTest::newRow("by its file name alone")
            << "out/de.xlf" << "C:\\Users\\someone\\project\\de.lng" << QStringList { "lang/en.lng", "lang/de.lng" };
}

void tst_XliffCommands::importFindsTheDocumentsFile()
{
    QFETCH(QString, document);
    QFETCH(QString, original);
    QFETCH(QStringList, files);
    CliFixture cli;
    QVERIFY(QDir(cli.path(QString())).mkpath("lang") && QDir(cli.path(QString())).mkpath("out"));
    cli.write("lang/en.lng", utf16("[Menu]\r\nExit=E&xit\r\n"));
    cli.write("lang/de.lng", utf16("[Menu]\r\nExit=Ende\r\n"));
    // The leading :: is needed because the local variable document, a path, hides the function of
    // the same name.
    cli.write(document, ::document(QString(), original));
    const Run run = cli.run(QStringList { "import", "--format", "xliff", document } + files);
    QCOMPARE(run.status, 0);
    // The report names the file as it was given on the command line, whatever the original in the
    // document looks like.
    QVERIFY2(run.err.startsWith(document + ": 1 text(s) changed in lang/de.lng\n"), qPrintable(run.err));
    QCOMPARE(cells(cli, files).value("Menu/Exit lang/de.lng"), QJsonValue("&Beenden"));
}

// A lone - in place of the document makes import read it from standard input. Messages then say
// "standard input" where the path would stand, with the line number following it as usual.
void tst_XliffCommands::importReadsStandardInput()
{
    CliFixture cli;
    writeLanguages(cli);
    cli.write("de.xlf", document(QString()));
    const Run run = cli.runWithInput({ "import", "--format", "xliff", "-", "en.lng", "de.lng" }, cli.read("de.xlf"));
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith("standard input: 1 text(s) changed in de.lng\n"), qPrintable(run.err));
    QCOMPARE(cells(cli, { "en.lng", "de.lng" }).value("Menu/Exit de.lng"), QJsonValue("&Beenden"));

    const Run broken = cli.runWithInput({ "import", "--format", "xliff", "-", "en.lng", "de.lng" }, "<xliff");
    QCOMPARE(broken.status, 1);
    QVERIFY2(broken.err.startsWith("verbatrix-cli: standard input:1: not well-formed XML"), qPrintable(broken.err));

    // The same holds for JSON. The table is exported, de.lng is overwritten with a single other
    // text, and importing the table must bring the same export back. No language files are given
    // to this import, since the table itself tells where its values belong.
    const QByteArray json = cli.run({ "export", "en.lng", "de.lng" }).out;
    cli.write("de.lng", utf16("[Menu]\r\nOpen=Auf\r\n"));
    QCOMPARE(cli.runWithInput({ "import", "-q", "-" }, json).status, 0);
    QCOMPARE(cli.run({ "export", "en.lng", "de.lng" }).out, json);
}

void tst_XliffCommands::importNeedsAReadableReference()
{
    CliFixture cli;
    writeLanguages(cli);
    cli.write("de.xlf", document(QString()));
    const QByteArray de = cli.read("de.lng");
    // No file of this name exists, and standing first it is the reference. The message has to be
    // about the missing file, not a complaint that Menu/Exit is a key the reference lacks.
    const Run run = cli.run({ "import", "--format", "xliff", "de.xlf", "Englsh.lng", "de.lng" });
    QCOMPARE(run.err, "verbatrix-cli: Englsh.lng: no such file; nothing was written\n");
    QCOMPARE(run.status, 1);
    QCOMPARE(cli.read("de.lng"), de);
}

void tst_XliffCommands::importWarnsOfAChangedSource()
{
    CliFixture cli;
    writeLanguages(cli);
    cli.write("de.xlf", document(QString()).replace("<source>E&amp;xit</source>", "<source>Exit</source>"));
    const Run run = cli.run({ "import", "--format", "xliff", "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith("warning: de.xlf:5: [Menu] Exit: the source is no longer the reference's "
                                "text; the target was taken all the same\n"),
             qPrintable(run.err));
    QCOMPARE(cells(cli, { "en.lng", "de.lng" }).value("Menu/Exit de.lng"), QJsonValue("&Beenden"));
}

// With --encoding utf-8 the plain bytes of de.lng are read as UTF-8 and must be written back the
// same way, with no byte order mark added. The new key Exit goes after Open, the last key of its
// section.
void tst_XliffCommands::importKeepsTheEncodingItRead()
{
    CliFixture cli;
    cli.write("en.lng", "[Menu]\r\nExit=E&xit\r\n");
    // The bytes C3 96 are Ö in UTF-8. The two letters f after them are written as \x66 because a
    // hex escape in C++ runs on over every hex digit that follows; the same reason turns the e
    // into \x65 further down.
    cli.write("de.lng", "[Menu]\r\nOpen=\xC3\x96\x66\x66nen\r\n");
    cli.write("de.xlf", document(QString()).replace("&amp;Beenden", "&amp;Schlie\xC3\x9F\x65n"));
    const Run run = cli.run({ "import", "--format", "xliff", "--encoding", "utf-8", "de.xlf", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.endsWith("de.lng (UTF-8)\n"), qPrintable(run.err));
    QCOMPARE(cli.read("de.lng"), QByteArray("[Menu]\r\nOpen=\xC3\x96\x66\x66nen\r\nExit=&Schlie\xC3\x9F\x65n\r\n"));
}

void tst_XliffCommands::badDocumentsWriteNothing_data()
{
    QTest::addColumn<QByteArray>("xliff");
    // Holds just the middle of the message; the test adds the program's name before it and the
    // words about nothing being written after it.
    QTest::addColumn<QString>("message");
    QTest::newRow("a key the reference lacks")
            << document("<trans-unit id=\"2\" resname=\"Menu/Nope\"><source>x</source><target>y</target></trans-unit>\n")
            << "de.xlf:6: \"Menu/Nope\" names a key the reference lacks";
    // This key does exist in de.lng, and the unit has no target to import. It is refused all the
    // same, because keys are checked against the reference and for every unit.
    QTest::newRow("a key only the target file has")
            << document("<trans-unit id=\"2\" resname=\"Extra/Only\"><source>x</source></trans-unit>\n")
            << "de.xlf:6: \"Extra/Only\" names a key the reference lacks";
    QTest::newRow("a key given twice")
            << document("<trans-unit id=\"2\" resname=\"Menu/Exit\"><source>E&amp;xit</source></trans-unit>\n")
            << "de.xlf:6: \"Menu/Exit\" stands in the document twice (first at line 5)";
    QTest::newRow("a unit without resname")
            << document("<trans-unit id=\"2\"><source>x</source></trans-unit>\n")
            << "de.xlf:6: a <trans-unit> without resname";
    QTest::newRow("a tag left open")
            << document("<trans-unit id=\"2\" resname=\"Menu/Open\"><source>x</source>\n")
            << "de.xlf:7: not well-formed XML: Opening and ending tag mismatch.";
    QTest::newRow("an entity XML does not define")
            << document("<trans-unit id=\"2\" resname=\"Menu/Open\"><target>&nbsp;</target></trans-unit>\n")
            << "de.xlf:6: not well-formed XML: Entity 'nbsp' not declared.";
    QTest::newRow("a document cut short")
            << document(QString()).left(300) << "de.xlf:5: not well-formed XML: Premature end of document.";
    // Unlike the inline elements g, ph and mrk, which give the text they enclose, x is an empty
    // placeholder. Dropping it would silently lose something from the translation, so the document
    // is refused.
    QTest::newRow("markup a language file cannot hold")
            << document("<trans-unit id=\"2\" resname=\"Menu/Open\"><target>a<x id=\"1\"/>b</target></trans-unit>\n")
            << "de.xlf:6: <x/> stands for markup a language file cannot hold";
    QTest::newRow("not XLIFF") << (Header + "<html/>\n").toUtf8() << "de.xlf:2: not an XLIFF document: its root is <html>";
    QTest::newRow("XLIFF 2.0")
            << (Header + "<xliff version=\"2.0\" xmlns=\"urn:oasis:names:tc:xliff:document:2.0\"/>\n").toUtf8()
            << "de.xlf:2: not an XLIFF 1.2 document (version \"2.0\")";
    QTest::newRow("no file")
            << (Header + "<xliff version=\"1.2\">\n</xliff>\n").toUtf8() << "de.xlf:2: the document has no <file>";
    // These lines close the first file and open a second; the closing tags that document() appends
    // then belong to the second. The document is well-formed, so the number of files is what gets
    // it refused.
    QTest::newRow("two files")
            << document("</body></file><file original=\"fr.lng\" source-language=\"en\" datatype=\"plaintext\"><body>\n")
            << "de.xlf:6: the document has more than one <file>; give one language at a time";
    QTest::newRow("a file without original")
            << document(QString()).replace("original=\"de.lng\" ", "") << "de.xlf:3: the <file> has no original";
    QTest::newRow("a file not given") << document(QString(), "it.lng")
                                      << "de.xlf:3: the document is for \"it.lng\", which is not one of the files given";
    // Being in the list of files is not enough: en.lng stands first there, and the reference
    // cannot be a target.
    QTest::newRow("the reference") << document(QString(), "en.lng")
                                   << "de.xlf:3: the document is for \"en.lng\", the reference";
    QTest::newRow("an empty document") << QByteArray() << "de.xlf:1: not well-formed XML: Premature end of document.";
    const QString external = "<!DOCTYPE xliff [\n<!ENTITY secret SYSTEM \"file:///etc/hostname\">\n]>\n";
    QTest::newRow("a DOCTYPE with an external entity is refused with its line")
            << document("<trans-unit id=\"2\" resname=\"Menu/Open\"><target>&secret;</target></trans-unit>\n")
                       .replace("<xliff ", (external + "<xliff ").toUtf8())
            << "de.xlf:4: the document has a DOCTYPE declaration, which XLIFF documents are read without";
    QTest::newRow("a DOCTYPE without entities is refused too")
            << (Header + "<!DOCTYPE xliff>\n<xliff version=\"1.2\"/>\n").toUtf8()
            << "de.xlf:2: the document has a DOCTYPE declaration, which XLIFF documents are read without";
}

// Many rows carry a valid change of Menu/Exit ahead of the fault. That de.lng keeps its bytes
// shows that the document is judged as a whole before anything is written.
void tst_XliffCommands::badDocumentsWriteNothing()
{
    QFETCH(QByteArray, xliff);
    QFETCH(QString, message);
    CliFixture cli;
    writeLanguages(cli);
    const QByteArray en = cli.read("en.lng");
    const QByteArray de = cli.read("de.lng");
    cli.write("de.xlf", xliff);
    // The list includes fr.lng so that the row with two files names one that was given, and is
    // refused for its second file element rather than for an unknown name.
    const Run run = cli.run({ "import", "--format", "xliff", "de.xlf", "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.err, "verbatrix-cli: " + message + "; nothing was written\n");
    QCOMPARE(run.status, 1);
    QCOMPARE(cli.read("en.lng"), en);
    QCOMPARE(cli.read("de.lng"), de);
}

// None of the documents or tables named in these rows is ever written. The complaint must be about
// the arguments, so they have to be checked before any input is opened.
void tst_XliffCommands::wrongCommandLinesExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("xliff without --target")
            << QStringList { "export", "--format", "xliff", "en.lng", "de.lng" } << "--format xliff needs --target FILE";
    QTest::newRow("a target not in the list")
            << QStringList { "export", "--format", "xliff", "--target", "fr.lng", "en.lng", "de.lng" }
            << "--target must be one of the files given";
    QTest::newRow("the reference as target")
            << QStringList { "export", "--format", "xliff", "--target", "en.lng", "en.lng", "de.lng" }
            << "--target must be a later file, not the reference";
    QTest::newRow("--target for json")
            << QStringList { "export", "--target", "de.lng", "en.lng", "de.lng" } << "--target is only for --format xliff";
    QTest::newRow("--source-language for csv")
            << QStringList { "export", "--format", "csv", "--source-language", "en", "en.lng" }
            << "--source-language is only for --format xliff";
    QTest::newRow("import of xliff without language files")
            << QStringList { "import", "--format", "xliff", "de.xlf" }
            << "import --format xliff takes DOC.xlf and the language files";
    QTest::newRow("--keep-layout with --sorted")
            << QStringList { "import", "--keep-layout", "--sorted", "table.json" } << "--keep-layout and --sorted exclude each other";
    // The value csv is accepted by export, as a row above uses it, but import knows just json and
    // xliff.
    QTest::newRow("an unknown import format")
            << QStringList { "import", "--format", "csv", "table.csv" } << "--format takes json or xliff, not \"csv\"";
}

void tst_XliffCommands::wrongCommandLinesExitWithTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliFixture cli;
    writeLanguages(cli);
    const Run run = cli.run(args);
    // The first argument is the command itself, and the hint has to point to the help of that
    // command.
    QCOMPARE(run.err, "verbatrix-cli: " + message + "\nTry 'verbatrix-cli " + args[0] + " --help'.\n");
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
}

// Supplies a main function with a QCoreApplication, so the tests need no display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_XliffCommands)
#include "tst_xliff_commands.moc"
