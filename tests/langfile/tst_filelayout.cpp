/*
 * Checks that a settings file written back from the bytes it was read from differs only where its
 * table of keys was edited. A row of test data gives the bytes, the encodings to read and write,
 * edits in a short notation and the expected bytes. The test loads the keys through FileStore,
 * applies the edits to that list, hands the resulting table to a LayoutEdit over a FileLayout of
 * the same bytes, and compares what comes out. Removal has no call of its own: a key missing from
 * the table loses its line. Generated files of over a megabyte go through the same path as the
 * short ones.
 */
#include <encoding.h>
#include <file_layout.h>
#include <file_store.h>

#include <QSet>
#include <QTest>

#include <optional>

// Makes Encoding known to Qt's metatype system, through which addColumn and QFETCH pass the values
// of a column. The macro specialises a Qt template, so it stands at global scope and not in the
// namespace below.
Q_DECLARE_METATYPE(Encoding)

namespace {

// The code page is built on the first call and lives until the program ends, so the reference
// stays valid for whatever keeps it.
const CodePage &windows1252()
{
    static const CodePage page(QStringLiteral("windows-1252"));
    return page;
}

// Writes the byte-order mark and then each UTF-16 code unit as two bytes. К (U+041A) becomes 1A
// 04, or 04 1A in big-endian order. A character beyond U+FFFF is two QChars in the string and so
// comes out as its surrogate pair.
QByteArray utf16(const QString &text, bool bigEndian = false)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// One key of the flat table the tests edit. It holds strings of its own, so the list outlives the
// FileStore it was filled from.
struct Entry
{
    QString section;
    QString key;
    QString value;
};

// The keys as Load takes them: in file order, the first of each name.
QList<Entry> loadedEntries(const QByteArray &bytes, Encoding encoding)
{
    QList<Entry> entries;
    QSet<QString> names;
    const FileStore store = FileStore::parse(bytes, encoding, windows1252());
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries) {
            // The line break keeps section and key apart in the set's names. It ends a line for
            // the reader, so neither name can hold it, whereas with '/' section "a/b" with key "c"
            // would equal section "a" with key "b/c".
            const QString name = section.name + u'\n' + entry.key;
            if (!names.contains(name)) {
                names.insert(name);
                entries.append(Entry { section.name, entry.key, entry.value });
            }
        }
    }
    return entries;
}

// A file of some 1.2 MB, long enough to be parsed in parts: a line before the first section,
// a section [Dup] at the start and again at the end (with a later copy of its key a), then
// 400 sections of 50 keys with comments and blank lines. keyLine(s, k) gives each key line of
// section S<s> (without its line break; empty: no line).
template <typename KeyLine>
QByteArray longFile(const QByteArray &lineBreak, const QByteArray &ending, const KeyLine &keyLine)
{
    // The keys of [Dup] stand at both ends of the file, so dealing with a later copy means looking
    // across the whole length of it.
    QByteArray bytes = "first=outside any section" + lineBreak + "[Dup]" + lineBreak + "a=1" + lineBreak;
    // 400 sections of 50 keys make 20,000 key lines, each up to 57 bytes long with CRLF when
    // longKeyLine() writes it in UTF-8.
    for (int s = 0; s < 400; ++s) {
        bytes += "; section " + QByteArray::number(s) + lineBreak + "[S" + QByteArray::number(s) + "]" + lineBreak;
        for (int k = 0; k < 50; ++k) {
            // An empty result leaves out the line together with its break. A blank line in its
            // place would not match a file from which the key was removed.
            const QByteArray line = keyLine(s, k);
            if (!line.isEmpty())
                bytes += line + lineBreak;
        }
        // This blank line ends the section, so a key added to the section has to go in front of
        // it, straight after the last key line.
        bytes += lineBreak;
    }
    // The last break is a parameter of its own: passing an empty one gives a file whose last line
    // is not ended.
    return bytes + "[Dup]" + lineBreak + "a=later copy" + lineBreak + "b=2" + ending;
}

// The number at the end differs on each line of the file: S300/k49 gets 300 * 50 + 49 = 15049. Key
// names repeat in every section, but a search for such a number finds one line. The word is a
// parameter so that "längerer" can also be given in windows-1252 bytes, which are not valid UTF-8.
QByteArray longKeyLine(int s, int k, const QByteArray &word = "l\xC3\xA4ngerer")
{
    return "k" + QByteArray::number(k) + " = ein etwas " + word + " Wert, der Platz braucht "
            + QByteArray::number(s * 50 + k);
}

// Turns entries into strings, which QCOMPARE can print and sort() can order; Entry defines no
// comparison.
QStringList described(const QList<Entry> &entries)
{
    QStringList lines;
    for (const Entry &entry : entries)
        lines << entry.section + u'/' + entry.key + u'=' + entry.value;
    return lines;
}

// Edits as the table makes them: "S/k=v" sets or adds a key, "-S/k" removes one.
QList<Entry> edited(QList<Entry> entries, const QStringList &edits)
{
    // Edits apply in the order given, and the order shows in the result: "-A/k" followed by
    // "A/k=20" moves the key to the end of the list.
    for (const QString &edit : edits) {
        const bool removes = edit.startsWith(u'-');
        // The name ends at the first '=', and the value is the rest of the edit. "S/k= y" gives
        // the name "S/k" and the value " y" with its blank. A section name in an edit cannot hold
        // '/', as the key starts after the first one.
        const QString names = removes ? edit.mid(1) : edit.section(u'=', 0, 0);
        const QString section = names.section(u'/', 0, 0);
        const QString key = names.section(u'/', 1);
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
            return entry.section == section && entry.key == key;
        });
        // The key to remove must be in the list, because erasing end() is undefined. A row may
        // therefore remove only what its file holds or an earlier edit added.
        if (removes)
            entries.erase(at);
        else if (at != entries.end())
            at->value = edit.section(u'=', 1);
        else
            entries.append(Entry { section, key, edit.section(u'=', 1) });
    }
    return entries;
}

} // namespace

// Writing a file back from the bytes it was read from: only what the table changed changes.
class tst_FileLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row, so the two names must change together.
    void keepsWhatDidNotChange_data();
    void keepsWhatDidNotChange();
    void keepsTheBytesOfValuesReadWithTheAnsiFallback();
    void writesFourByteUtf8WhenAsked();
};

// The columns are filled by position: each row streams its five values in the order of the
// addColumn() calls, with exactly their types. QFETCH later finds them by these names.
void tst_FileLayout::keepsWhatDidNotChange_data()
{
    QTest::addColumn<Encoding>("readAs");
    QTest::addColumn<Encoding>("writeAs");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QByteArray>("after");

    const Encoding ansi = Encoding::Ansi;
    const Encoding utf8 = Encoding::Utf8;
    const Encoding unicode = Encoding::Unicode;
    // Of these lines only two reach the table, Menu/Open with the value "Open " and Menu/Empty
    // with an empty one. The others are a comment, a key before the first section, blank lines,
    // lines without '=' or without a key name, and a second copy of Open.
    const QByteArray everyKind("; Credits: translators\r\n"
                               "before=the first section\r\n"
                               "\r\n"
                               "[ Menu ]\r\n"
                               "  Open = \"Open \"  \r\n"
                               "; keep this key empty\r\n"
                               "Empty=\r\n"
                               "no equals sign\r\n"
                               "=no key name\r\n"
                               "Open=a later copy\r\n"
                               "\t\r\n");
    QTest::newRow("every kind of line of an unchanged file comes back byte for byte")
            << ansi << ansi << everyKind << QStringList() << everyKind;
    // "Opened" has no blank at its ends, so the quotes go, and with them the blanks after the old
    // value. The indent and the blanks around '=' belong to the key and stay.
    QTest::newRow("a changed value rewrites only its line, keeping the key's spelling")
            << ansi << ansi << everyKind << QStringList { "Menu/Open=Opened" }
            << QByteArray(everyKind).replace("  Open = \"Open \"  ", "  Open = Opened");
    // Removed and set again, a key comes last in the table: the values then come in another
    // order than the file's lines.
    QTest::newRow("a key of another section after the line before it is not its line")
            << ansi << ansi << QByteArray("[A]\r\nx=1\r\nk=2\r\n[B]\r\nk=3\r\n")
            << QStringList { "-A/k", "A/k=20", "B/k=30" }
            << QByteArray("[A]\r\nx=1\r\nk=20\r\n[B]\r\nk=30\r\n");
    // The table now reads j=2, k=10. The line after j=2 in the file is also a k, but a later copy;
    // the value belongs to the first k, the one a reader takes.
    QTest::newRow("a key's later copy after the line before it is not its line")
            << ansi << ansi << QByteArray("[A]\r\nk=1\r\nj=2\r\nk=3\r\n")
            << QStringList { "-A/k", "A/k=10" } << QByteArray("[A]\r\nk=10\r\nj=2\r\nk=3\r\n");
    // Without the quotes the reader would trim the leading blank and give back "y".
    QTest::newRow("a value that needs quotes gets them")
            << ansi << ansi << QByteArray("[S]\r\nk=x\r\n") << QStringList { "S/k= y" }
            << QByteArray("[S]\r\nk=\" y\"\r\n");
    // The later copy has to go too: with a=1 gone, a=3 would be the first of its name and the
    // removed key would be back on the next load.
    QTest::newRow("a removed key loses its line and its later copies")
            << ansi << ansi << QByteArray("[S]\r\na=1\r\nb=2\r\na=3\r\n") << QStringList { "-S/a" }
            << QByteArray("[S]\r\nb=2\r\n");
    QTest::newRow("removing every key leaves the comments and the section line")
            << ansi << ansi << QByteArray("; c\r\n[S]\r\na=1\r\n") << QStringList { "-S/a" }
            << QByteArray("; c\r\n[S]\r\n");
    // The new line goes straight after a=1, ahead of the comment and the blank line that stand
    // between the last key and [T].
    QTest::newRow("a new key goes after the last key line of its section")
            << ansi << ansi << QByteArray("[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nc=3\r\n")
            << QStringList { "S/b=2" } << QByteArray("[S]\r\na=1\r\nb=2\r\n; note\r\n\r\n[T]\r\nc=3\r\n");
    QTest::newRow("a new key of a section given twice goes after its last key")
            << ansi << ansi << QByteArray("[S]\r\na=1\r\n[T]\r\nc=3\r\n[S]\r\nb=2\r\n[U]\r\n")
            << QStringList { "S/z=9" } << QByteArray("[S]\r\na=1\r\n[T]\r\nc=3\r\n[S]\r\nb=2\r\nz=9\r\n[U]\r\n");
    QTest::newRow("a new key of a section without keys follows its section line")
            << ansi << ansi << QByteArray("[S]\r\n[T]\r\nc=3\r\n") << QStringList { "S/a=1" }
            << QByteArray("[S]\r\na=1\r\n[T]\r\nc=3\r\n");
    QTest::newRow("a new key whose section's last key is removed takes its place")
            << ansi << ansi << QByteArray("[S]\r\na=1\r\nb=2\r\n[T]\r\n") << QStringList { "-S/b", "S/c=3" }
            << QByteArray("[S]\r\na=1\r\nc=3\r\n[T]\r\n");
    QTest::newRow("a new section goes to the end of the file, in its line breaks")
            << ansi << ansi << QByteArray("[S]\na=1\n") << QStringList { "T/b=2", "T/c=3" }
            << QByteArray("[S]\na=1\n[T]\nb=2\nc=3\n");
    // The old last line gains a break because a line now follows it, and the new last line ends
    // the file without one.
    QTest::newRow("a file without a final line break keeps lacking one")
            << ansi << ansi << QByteArray("[S]\r\na=1") << QStringList { "S/b=2" }
            << QByteArray("[S]\r\na=1\r\nb=2");
    QTest::newRow("the last line removed, the new last line loses its break")
            << ansi << ansi << QByteArray("[S]\r\na=1\r\nb=2") << QStringList { "-S/b" }
            << QByteArray("[S]\r\na=1");
    QTest::newRow("a CR file stays a CR file")
            << ansi << ansi << QByteArray("[S]\ra=1\r") << QStringList { "S/a=2", "S/b=3" }
            << QByteArray("[S]\ra=2\rb=3\r");
    // a=0 keeps the LF of its line and b=2 its CR. The new line has no break to keep and takes
    // CRLF, the first one found in the file.
    QTest::newRow("mixed line breaks stay line by line; new lines take the first one")
            << ansi << ansi << QByteArray("[S]\r\na=1\nb=2\r") << QStringList { "S/a=0", "S/c=3" }
            << QByteArray("[S]\r\na=0\nb=2\rc=3\r\n");
    // There is no line break in the file to copy, so CRLF is used.
    QTest::newRow("an empty file gets sections in the design's line breaks")
            << ansi << ansi << QByteArray() << QStringList { "S/a=1" } << QByteArray("[S]\r\na=1\r\n");
    QTest::newRow("a UTF-8 byte-order mark stays")
            << utf8 << utf8 << QByteArray("\xEF\xBB\xBF[S]\r\na=\xC3\xA9\r\n") << QStringList { "S/a=ü" }
            << QByteArray("\xEF\xBB\xBF[S]\r\na=\xC3\xBC\r\n");
    // Windows-1252 has no codes for these Cyrillic letters, so a detour through the code page
    // would lose them.
    QTest::newRow("a UTF-16 file keeps its layout too")
            << unicode << unicode << utf16("; Кредиты\n[S]\na = да\nb=1\n") << QStringList { "S/b=нет" }
            << utf16("; Кредиты\n[S]\na = да\nb=нет\n");

    // Long files, parsed in parts: as one.
    const auto plain = [](int s, int k) { return longKeyLine(s, k); };
    const QByteArray crlf("\r\n");
    const QByteArray longOne = longFile(crlf, crlf, plain);
    QTest::newRow("a long file comes back byte for byte") << utf8 << utf8 << longOne << QStringList() << longOne;
    // The edited sections 0, 133, 266 and 399 lie at the start, after one third, after two thirds
    // and at the end of the file.
    const auto editedInEveryPart = [](int s, int k) {
        const bool edited = (s == 0 && k == 0) || (s == 133 && k == 25) || (s == 266 && k == 7)
                || (s == 399 && k == 49);
        return edited ? "k" + QByteArray::number(k) + " = neu" : longKeyLine(s, k);
    };
    QTest::newRow("edits all over a long file rewrite only their lines")
            << utf8 << utf8 << longOne << QStringList { "S0/k0=neu", "S133/k25=neu", "S266/k7=neu", "S399/k49=neu" }
            << longFile(crlf, crlf, editedInEveryPart);
    QByteArray dupChanged = longOne;
    // The first replacement takes out the a=1 at the start. The one after it takes out the later
    // copy at the end and puts c=3 behind b=2, the last key of the section's second part.
    dupChanged.replace("[Dup]\r\na=1\r\n", "[Dup]\r\n");
    dupChanged.replace("a=later copy\r\nb=2\r\n", "b=2\r\nc=3\r\n");
    QTest::newRow("a key of a long file goes with its later copy; a new key follows its section's last")
            << utf8 << utf8 << longOne << QStringList { "-Dup/a", "Dup/c=3" } << dupChanged;
    const auto removedAndAdded = [](int s, int k) {
        return (s == 300 && k < 10) ? QByteArray() : longKeyLine(s, k);
    };
    // The expected file is generated without the ten removed lines. The new key is then put in by
    // hand after the line numbered 15049, which is k49 of S300, and so before the section's blank
    // line.
    QByteArray added = longFile(crlf, crlf, removedAndAdded);
    added.replace("k49 = ein etwas l\xC3\xA4ngerer Wert, der Platz braucht 15049\r\n",
                  "k49 = ein etwas l\xC3\xA4ngerer Wert, der Platz braucht 15049\r\nnew=key\r\n");
    QStringList removals { "S300/new=key" };
    for (int k = 0; k < 10; ++k)
        removals << QStringLiteral("-S300/k%1").arg(k);
    QTest::newRow("keys removed and added in a long file") << utf8 << utf8 << longOne << removals << added;
    const auto ansiLine = [](int s, int k) { return longKeyLine(s, k, "l\xE4ngerer"); };
    const auto inAnsiEdited = [](int s, int k) {
        return s == 250 && k == 1 ? QByteArray("k1 = \xE9") : longKeyLine(s, k, "l\xE4ngerer");
    };
    QTest::newRow("a long ANSI file") << ansi << ansi << longFile(crlf, crlf, ansiLine) << QStringList { "S250/k1=é" }
                                       << longFile(crlf, crlf, inAnsiEdited);
    // Not valid UTF-8, read in the code page: the bytes stay.
    QTest::newRow("a long file with values read with the ANSI fallback")
            << utf8 << utf8 << longFile(crlf, crlf, ansiLine) << QStringList { "S250/k1=é" }
            << longFile(crlf, crlf, [](int s, int k) {
                   // Only the edited value comes out as UTF-8; the other lines keep the single
                   // byte E4 they were read with.
                   return s == 250 && k == 1 ? QByteArray("k1 = \xC3\xA9") : longKeyLine(s, k, "l\xE4ngerer");
               });
    const QByteArray cr("\r");
    QTest::newRow("a long file of carriage returns alone, one part")
            << utf8 << utf8 << longFile(cr, cr, plain) << QStringList { "S399/k49=neu" }
            << longFile(cr, cr, [](int s, int k) { return s == 399 && k == 49 ? QByteArray("k49 = neu") : longKeyLine(s, k); });
    const QByteArray lf("\n");
    // Dup/b is the last line, so this edit rewrites the one line that has no break, and it must
    // not get one.
    QTest::newRow("a long file of line feeds without a final line break")
            << utf8 << utf8 << longFile(lf, {}, plain) << QStringList { "S0/k1=neu", "Dup/b=3" }
            << longFile(lf, QByteArray(), [](int s, int k) { return s == 0 && k == 1 ? QByteArray("k1 = neu") : longKeyLine(s, k); })
                       .replace("b=2", "b=3");
    const QString longText = QString::fromUtf8(longOne);
    QTest::newRow("a long UTF-16 file")
            << unicode << unicode << utf16(longText) << QStringList { "S399/k49=neu", "S1/k2=ja" }
            << utf16(QString::fromUtf8(longFile(crlf, crlf, [](int s, int k) {
                   return s == 399 && k == 49 ? QByteArray("k49 = neu") : s == 1 && k == 2 ? QByteArray("k2 = ja") : longKeyLine(s, k);
               })));
    QTest::newRow("a long file made UTF-16") << utf8 << unicode << longOne << QStringList() << utf16(longText);

    // Conversions: every line in the new encoding, the layout kept.
    const QString text = QStringLiteral("; é\r\n[S]\r\nk = \"é \"\r\nx\r\n");
    const QByteArray inAnsi("; \xE9\r\n[S]\r\nk = \"\xE9 \"\r\nx\r\n");
    const QByteArray inUtf8("; \xC3\xA9\r\n[S]\r\nk = \"\xC3\xA9 \"\r\nx\r\n");
    QTest::newRow("ANSI to UNICODE") << ansi << unicode << inAnsi << QStringList() << utf16(text);
    QTest::newRow("ANSI to UTF-8") << ansi << utf8 << inAnsi << QStringList() << inUtf8;
    QTest::newRow("UTF-8 to ANSI") << utf8 << ansi << inUtf8 << QStringList() << inAnsi;
    QTest::newRow("UTF-8 to UNICODE") << utf8 << unicode << inUtf8 << QStringList() << utf16(text);
    QTest::newRow("UNICODE to ANSI") << unicode << ansi << utf16(text) << QStringList() << inAnsi;
    QTest::newRow("UNICODE to UTF-8") << unicode << utf8 << utf16(text) << QStringList() << inUtf8;
    // The old value needed its quotes for the blank at its end; "ü" does not, so they go along
    // with it.
    QTest::newRow("UNICODE to UTF-8 with an edit")
            << unicode << utf8 << utf16(text) << QStringList { "S/k=ü" }
            << QByteArray(inUtf8).replace("\"\xC3\xA9 \"", "\xC3\xBC");
    QTest::newRow("a file read as UNICODE without byte-order mark is ANSI, made UTF-16")
            << unicode << unicode << inAnsi << QStringList() << utf16(text);
    QTest::newRow("UTF-16 big-endian becomes little-endian")
            << unicode << unicode << utf16(text, true) << QStringList() << utf16(text);
    // With the mark left in front, the file would still be read as UTF-8 when ANSI is chosen.
    QTest::newRow("UTF-8 to ANSI drops the UTF-8 byte-order mark")
            << utf8 << ansi << QByteArray("\xEF\xBB\xBF") + inUtf8 << QStringList() << inAnsi;
    QTest::newRow("UTF-8 to UNICODE does not carry the UTF-8 byte-order mark over")
            << utf8 << unicode << QByteArray("\xEF\xBB\xBF") + inUtf8 << QStringList() << utf16(text);
}

void tst_FileLayout::keepsWhatDidNotChange()
{
    QFETCH(Encoding, readAs);
    QFETCH(Encoding, writeAs);
    QFETCH(QByteArray, before);
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, after);
    // The bytes are parsed twice, by FileStore for the keys and by FileLayout for the lines, so
    // the row also checks that the two agree on what a key is.
    const QList<Entry> table = edited(loadedEntries(before, readAs), edits);
    const FileLayout layout = FileLayout::parse(before, readAs, windows1252());
    LayoutEdit edit(layout);
    // Unchanged keys are set as well. One that is left out here counts as removed, so passing only
    // the changed keys would empty the file of the others.
    for (const Entry &entry : table)
        edit.setValue(entry.section, entry.key, entry.value);
    const QByteArray written = edit.bytes(writeAs, windows1252(), false);
    // In hex, a failure shows line breaks and byte-order marks, which are invisible as text.
    QCOMPARE(written.toHex(' '), after.toHex(' '));
    // What was written reads back as the table (in the file's order of sections).
    QStringList readBack = described(loadedEntries(written, writeAs));
    QStringList expected = described(table);
    // Added keys stand at the end of the table but within their section in the file, so both lists
    // are sorted before they are compared.
    readBack.sort();
    expected.sort();
    QCOMPARE(readBack, expected);
}

void tst_FileLayout::keepsTheBytesOfValuesReadWithTheAnsiFallback()
{
    // "été" in windows-1252 is no UTF-8: UTF-8 mode reads it in the code page.
    const QByteArray before("[S]\r\na=\xE9t\xE9\r\nb=x\r\n");
    const FileLayout layout = FileLayout::parse(before, Encoding::Utf8, windows1252());
    QVERIFY(layout.hasKeptValueBytes());
    // The kept bytes are given out only for the text they were read as. An edited text gets none,
    // and neither does b, whose value was valid UTF-8 from the start.
    QCOMPARE(layout.keptValueBytes("S", "a", u"été"), QByteArray("\xE9t\xE9"));
    QCOMPARE(layout.keptValueBytes("S", "a", u"edited"), std::nullopt);
    QCOMPARE(layout.keptValueBytes("S", "b", u"x"), std::nullopt);

    LayoutEdit edit(layout);
    edit.setValue("S", "a", u"été");
    edit.setValue("S", "b", u"y");
    // The file stays mixed: the untouched value keeps its windows-1252 bytes while b is written
    // anew beside it.
    QCOMPARE(edit.bytes(Encoding::Utf8, windows1252(), false), QByteArray("[S]\r\na=\xE9t\xE9\r\nb=y\r\n"));
    // Edited, the value is written as UTF-8 like any other.
    LayoutEdit changed(layout);
    changed.setValue("S", "a", u"étés");
    // Setting b to the value it already has keeps its line; leaving out the call would remove it.
    changed.setValue("S", "b", u"x");
    QCOMPARE(changed.bytes(Encoding::Utf8, windows1252(), false),
             QByteArray("[S]\r\na=\xC3\xA9t\xC3\xA9s\r\nb=x\r\n"));
}

void tst_FileLayout::writesFourByteUtf8WhenAsked()
{
    const QByteArray before("[S]\r\na=\xF0\x9F\x98\x80\r\nb=x\r\n");
    const FileLayout layout = FileLayout::parse(before, Encoding::Utf8, windows1252());
    QVERIFY(layout.usesFourByteUtf8());
    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");
    // U+1F601, the surrogates D83D and DE01 in UTF-16.
    const QString beaming = QString::fromUtf8("\xF0\x9F\x98\x81");
    LayoutEdit edit(layout);
    edit.setValue("S", "a", grinning);
    edit.setValue("S", "b", beaming);
    QCOMPARE(edit.bytes(Encoding::Utf8, windows1252(), true),
             QByteArray("[S]\r\na=\xF0\x9F\x98\x80\r\nb=\xF0\x9F\x98\x81\r\n"));
    // Without the four-byte form each surrogate is encoded by itself: D83D gives ED A0 BD and DE01
    // gives ED B8 81. The value of a did not change, so its line keeps the four bytes it was read
    // with even here.
    QCOMPARE(edit.bytes(Encoding::Utf8, windows1252(), false),
             QByteArray("[S]\r\na=\xF0\x9F\x98\x80\r\nb=\xED\xA0\xBD\xED\xB8\x81\r\n"));
}

// Runs the slots under a QCoreApplication, without a GUI. The class is declared in a .cpp file, so
// the moc output for its Q_OBJECT has to be included after it.
QTEST_GUILESS_MAIN(tst_FileLayout)
#include "tst_filelayout.moc"
