/*
 * Tests how a translation memory is filled from a table of language files and from files on disk,
 * and how a table becomes a TMX document. The table tests share fillTable; matches are flattened
 * to strings by describe. The tests of addMemoryFile first write their input into one shared
 * temporary folder, then check either the matches found or the message of the Error thrown.
 */
#include <memory_files.h>
#include <tmx.h>
#include <translation_memory.h>

#include <load.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_MemoryFiles : public QObject
{
    Q_OBJECT

private slots:
    void tableGivesItsTranslations();
    void tableAsTmxKeepsEveryTranslationOfARow();
    void languageOfFile_data();
    void languageOfFile();
    void readsEachKindOfMemoryFile_data();
    void readsEachKindOfMemoryFile();
    void refusesFilesThatAreNoMemory_data();
    void refusesFilesThatAreNoMemory();

private:
    // Stands under private, not private slots, so Qt Test does not run it as a test of its own.
    // WriteOnly empties a file that is already there, which lets two tests put different contents
    // into English.lng.
    void write(const QString &name, const QByteArray &bytes);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

namespace {

QStringList describe(const QList<Suggestion> &suggestions)
{
    QStringList texts;
    for (const Suggestion &suggestion : suggestions)
        texts << QStringLiteral("%1 %2 (%3)").arg(suggestion.score).arg(suggestion.target, suggestion.origin);
    return texts;
}

// en.lng, de.lng and fr.lng as Load gives them, with a text still in English, an empty one,
// an absent one and a key only German has.
void fillTable(TranslationTable &table)
{
    // The order of the names numbers the columns: 0 is English, 1 German, 2 French. The tests pass
    // these numbers as the source column, and addRow takes its cells in the same order.
    setLanguageFields(table, { "en.lng", "de.lng", "fr.lng" });
    table.open();
    const auto addRow = [&](const QString &key, const QList<Cell> &values) {
        const int row = table.appendRow(QStringLiteral("Menu"), key);
        for (int language = 0; language < int(values.size()); ++language)
            table.setValue(row, language, values[language]);
    };
    addRow("Open", { "Open", "Öffnen", "Ouvrir" });
    addRow("Close", { "Close", "Close", "" });
    addRow("Save", { "Save", std::nullopt, "Enregistrer" });
    addRow("Extra", { std::nullopt, "Nur deutsch", std::nullopt });
}

} // namespace

void tst_MemoryFiles::write(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void tst_MemoryFiles::tableGivesItsTranslations()
{
    TranslationTable table;
    fillTable(table);
    TranslationMemory memory;
    addTable(memory, table, 0);
    // Open gives two segments (German and French) and Save one (French). Close gives none, its
    // German being the source text again and its French empty, and Extra has no English to start
    // from: 2 + 1 = 3.
    QCOMPARE(memory.segmentCount(), 3);
    QCOMPARE(describe(memory.exactMatches(u"Open", u"de")),
        QStringList { "100 Öffnen (de.lng [Menu] Open)" });
    QCOMPARE(describe(memory.exactMatches(u"Save", u"fr")),
        QStringList { "100 Enregistrer (fr.lng [Menu] Save)" });
    QVERIFY(memory.exactMatches(u"Close", u"de").isEmpty());

    TranslationMemory fromGerman;
    addTable(fromGerman, table, 1);
    QCOMPARE(describe(fromGerman.exactMatches(u"Öffnen", u"fr")),
        QStringList { "100 Ouvrir (fr.lng [Menu] Open)" });
    QCOMPARE(describe(fromGerman.exactMatches(u"Öffnen", u"en")),
        QStringList { "100 Open (en.lng [Menu] Open)" });
}

void tst_MemoryFiles::tableAsTmxKeepsEveryTranslationOfARow()
{
    TranslationTable table;
    fillTable(table);
    // A unit is made for each row that has a text in the source column, so Extra is missing. Close
    // stays, with its English variant alone.
    const TmxDocument document = tableAsTmx(table, 0);
    QCOMPARE(document.sourceLanguage, QStringLiteral("en"));
    QStringList units;
    for (const TmxUnit &unit : document.units) {
        QStringList variants;
        for (const TmxUnit::Variant &variant : unit.variants)
            variants << variant.language + u'=' + variant.text;
        units << unit.id + u' ' + variants.join(u' ');
    }
    QCOMPARE(units,
        (QStringList { "Menu/Open en=Open de=Öffnen fr=Ouvrir", "Menu/Close en=Close",
            "Menu/Save en=Save fr=Enregistrer" }));
}

void tst_MemoryFiles::languageOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a code") << "lang/de.lng" << "de";
    QTest::newRow("a code with its region") << "pt_BR.lng" << "pt-BR";
    QTest::newRow("a language's English name") << ".\\German.lng" << "de";
    QTest::newRow("a name that tells no language stands as it is")
        << "old/Project1.lng" << "Project1";
}

void tst_MemoryFiles::languageOfFile()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the plain name finds the test slot
    // languageOfFile(), which takes no argument and hides the function under test.
    QCOMPARE(::languageOfFile(name), expected);
}

void tst_MemoryFiles::readsEachKindOfMemoryFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sourceLanguage");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("language files joined by commas, the reference first")
        << "English.lng,German.lng" << ""
        << QStringList { "100 Datei öffnen (German.lng [Menu] Open)" };
    QTest::newRow("an XLIFF document")
        << "de.xlf" << "" << QStringList { "100 Datei öffnen (de.xlf Menu/Open)" };
    QTest::newRow("a TMX document, its source language the header's")
        << "m.tmx" << "" << QStringList { "100 Datei öffnen (m.tmx 7)" };
    // The header says fr, but the option en wins, so "Open file" is the source. The unit has no
    // tuid, so its origin gives the line where the tu element starts, the second of the file.
    QTest::newRow("a TMX document, its source the reference's language whatever it names")
        << "m-fr.tmx" << "en"
        << QStringList { "100 Datei öffnen (m-fr.tmx line 2)" };
}

void tst_MemoryFiles::readsEachKindOfMemoryFile()
{
    QFETCH(QString, file);
    QFETCH(QString, sourceLanguage);
    QFETCH(QStringList, expected);
    write("English.lng", "[Menu]\nOpen=Open file\nNew=New\n");
    // New must end up without a translation in each kind of input: here its German is empty,
    // de.xlf marks Neu as needs-translation, the unit in m.tmx has no English variant, and
    // m-fr.tmx does not hold it.
    write("German.lng", "[Menu]\nOpen=Datei öffnen\nNew=\n");
    write("de.xlf", R"(<?xml version="1.0"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file original="de.lng" source-language="en" target-language="de" datatype="plaintext">
  <body>
   <trans-unit id="1" resname="Menu/Open"><source>Open file</source><target state="translated">Datei öffnen</target></trans-unit>
   <trans-unit id="2" resname="Menu/New"><source>New</source><target state="needs-translation">Neu</target></trans-unit>
  </body>
 </file>
</xliff>)");
    write("m.tmx", R"(<tmx version="1.4"><header srclang="en"/><body>
<tu tuid="7"><tuv xml:lang="en"><seg>Open file</seg></tuv><tuv xml:lang="de"><seg>Datei öffnen</seg></tuv></tu>
<tu tuid="8"><tuv xml:lang="de"><seg>Neu</seg></tuv></tu>
</body></tmx>)");
    write("m-fr.tmx", R"(<tmx version="1.4"><header srclang="fr"/><body>
<tu><tuv xml:lang="fr"><seg>Ouvrir le fichier</seg></tuv><tuv xml:lang="en"><seg>Open file</seg></tuv>
<tuv xml:lang="de"><seg>Datei öffnen</seg></tuv></tu>
</body></tmx>)");
    const CodePage codePage(QStringLiteral("windows-1252"));
    MemoryFileOptions options;
    options.encoding = Encoding::Utf8;
    // The options hold the address of codePage, which therefore has to outlive the addMemoryFile
    // call.
    options.codePage = &codePage;
    options.baseFolder = m_dir.path();
    options.sourceLanguage = sourceLanguage;
    TranslationMemory memory;
    const QStringList names = file.split(u',');
    QStringList paths;
    // Names in a comma list stay bare, so baseFolder has to complete them, while a single file is
    // passed with its full path.
    for (const QString &name : names)
        paths << (names.size() > 1 ? name : path(name));
    QVERIFY(addMemoryFile(memory, paths.join(u','), options).isEmpty());
    QStringList found = describe(memory.exactMatches(u"Open file", u"de-DE"));
    found.replaceInStrings(m_dir.path() + u'/', QString());
    QCOMPARE(found, expected);
    QVERIFY(memory.exactMatches(u"New", u"de").isEmpty());
}

void tst_MemoryFiles::refusesFilesThatAreNoMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    QTest::newRow("one language file alone")
        << "English.lng" << "English.lng: a memory file is a TMX document (.tmx), an XLIFF "
                            "document (.xlf) or language files joined by commas";
    // A name in a set is completed with baseFolder, so the message shows the folder; gone.tmx in
    // the next row is reported just as it was given.
    QTest::newRow("a set naming a file that does not exist")
        << "English.lng,Gone.lng" << "Cannot open file \"DIR/Gone.lng\". No such file";
    QTest::newRow("a TMX file that does not exist")
        << "gone.tmx" << "Cannot open file \"gone.tmx\". No such file or directory";
    QTest::newRow("an XLIFF document without target language")
        << "bad.xlf" << "bad.xlf:2: the <file> has no target-language";
}

void tst_MemoryFiles::refusesFilesThatAreNoMemory()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    write("English.lng", "[Menu]\nOpen=Open\n");
    write("bad.xlf", "<xliff version=\"1.2\">\n<file original=\"de.lng\"><body/></file></xliff>");
    const CodePage codePage(QStringLiteral("windows-1252"));
    MemoryFileOptions options;
    options.codePage = &codePage;
    options.baseFolder = m_dir.path();
    TranslationMemory memory;
    // Single names such as bad.xlf are passed without a folder and are looked up in the current
    // one. The change holds for the whole process.
    QDir::setCurrent(m_dir.path());
    try {
        addMemoryFile(memory, file, options);
        QFAIL("no error");
    } catch (const Error &error) {
        // The temporary folder gets a new name on each run, so DIR takes its place before
        // comparing.
        QCOMPARE(error.message().replace(m_dir.path(), QStringLiteral("DIR")), message);
    }
}

QTEST_GUILESS_MAIN(tst_MemoryFiles)
#include "tst_memoryfiles.moc"
