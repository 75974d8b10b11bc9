/*
 * Checks reading and writing of section/key/value files: parsing bytes in each encoding, reading
 * from disk in pieces, parsing pieces separately and joining the results, digests, and the two
 * ways to write, FileStoreWriter and FileBytes. Helper functions flatten a store or the calls of a
 * visitor into lists of strings, so that one way of reading can be compared with another. Many
 * tests need no expected text for that reason: they hold a fast or divided path against the plain
 * parse of the same bytes. Random input comes from fixed seeds and repeats from run to run.
 */
#include <encoding.h>
#include <file_store.h>
#include <line_syntax.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>

namespace {

// "section/key=value" per entry, in file order.
QStringList entries(const FileStore &store)
{
    QStringList lines;
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            lines << section.name + u'/' + entry.key + u'=' + entry.value;
    }
    return lines;
}

// Writes the low byte of each code unit first: Ж (U+0416) becomes 16 04.
QByteArray utf16le(const QString &text, bool withMark = true)
{
    QByteArray bytes = withMark ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// A device that accepts a fixed number of bytes and then fails, like a full disk.
class FullDevice : public QIODevice
{
public:
    // A QIODevice refuses writes until it is open, so the device opens itself and can be handed
    // over as it is.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    // Required because QIODevice declares it pure virtual; the device is opened for writing only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A block that does not fit is refused as a whole, and the room stays as it was. With 10
        // bytes left, a write of 11 fails and a later one of 10 still succeeds.
        if (length > m_room)
            return -1;
        m_room -= length;
        return length;
    }

private:
    // Bytes still accepted. The check before the subtraction keeps it from falling below zero.
    qint64 m_room;
};

// The whole literal, NUL bytes included.
template<size_t Size>
QByteArray literal(const char (&text)[Size])
{
    // Size counts the NUL that ends the literal, hence the - 1: "a\0b" has a Size of 4 and gives 3
    // bytes. A QByteArray made from the bare pointer would stop at the first NUL.
    return QByteArray(text, qsizetype(Size - 1));
}

// Writes the entries of a store and nothing else, so comments, blank lines and the original
// spacing are gone. A section given twice in the file comes out once, because sections() has
// already merged it.
QByteArray rewritten(const FileStore &store, Encoding encoding, const CodePage &codePage)
{
    FileStoreWriter writer(encoding, codePage);
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            writer.writeValue(section.name, entry.key, entry.value);
    }
    return writer.toBytes();
}

// The arg() taking several strings fills the markers in one pass, so a "%1" inside a key or value
// is left as it is.
QStringList described(const FileStore &store)
{
    QStringList lines;
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            lines << QStringLiteral("[%1] %2=%3").arg(section.name, entry.key, entry.value);
    }
    return lines;
}

// Random bytes, one in odds of them taken from common, the others any byte.
QByteArray randomBytes(QRandomGenerator &random, qsizetype maxSize, QByteArrayView common, int odds)
{
    // bounded() excludes its upper limit, so the size runs from 0 to maxSize - 1 and empty input
    // turns up too. The bytes start out undefined, and the loop sets each of them.
    QByteArray bytes(random.bounded(int(maxSize)), Qt::Uninitialized);
    // bounded(odds) is 0 once in odds draws on average, and only then can the byte be any of the
    // 256. With odds 2 half of the bytes come from common, with 4 three out of four do.
    for (char &byte : bytes)
        byte = random.bounded(odds) ? common[random.bounded(int(common.size()))] : char(random.bounded(256));
    return bytes;
}

// Entries with their lines, and what the reader counted besides them.
QStringList readingOf(const FileStore &store)
{
    // Gives two readings of the same content in a form that can be compared, line numbers and
    // counts included. The line number is turned into a string first, so that the single-pass
    // arg() for strings can take it with names that may hold a "%".
    QStringList lines;
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            lines << QStringLiteral("%1: [%2] %3=%4").arg(QString::number(entry.line), section.name, entry.key, entry.value);
    }
    const IgnoredLines &ignored = store.ignoredLines();
    lines << QStringLiteral("comments %1, before sections %2, no key name %3, no '=' %4, text %5, NUL %6")
                     .arg(ignored.comments).arg(ignored.beforeFirstSection).arg(ignored.withoutKeyName)
                     .arg(ignored.withoutEquals).arg(store.holdsText()).arg(store.holdsNul());
    return lines;
}

// Every key a reading visits, with its line, and all the store reports besides; the store's
// digest, where asked for, goes to `digest`.
QStringList viewsOf(const std::function<FileStore(const FileStore::ViewVisitor &)> &reading,
                    QByteArray *digest = nullptr)
{
    // The reading comes in as a function, so that bytes in memory and a file on disk go through
    // the same visitor and the same report.
    QStringList lines;
    // The views own no text, so each visit copies them into a string before it returns.
    const FileStore store = reading([&](QStringView section, QStringView key, QStringView value, int line) {
        lines << QStringLiteral("%1: [%2] %3=%4").arg(QString::number(line), section, key, value);
    });
    if (digest)
        *digest = store.digest();
    const IgnoredLines &ignored = store.ignoredLines();
    lines << QStringLiteral("comments %1, before sections %2, no key name %3, no '=' %4")
                     .arg(ignored.comments).arg(ignored.beforeFirstSection).arg(ignored.withoutKeyName)
                     .arg(ignored.withoutEquals);
    lines << QStringLiteral("text %1, NUL %2, non-ASCII %3, looks like UTF-8 %4, UTF-8 mark %5")
                     .arg(store.holdsText()).arg(store.holdsNul()).arg(store.holdsNonAscii())
                     .arg(store.looksLikeUtf8()).arg(store.hasUtf8Mark());
    // The read error is part of the report, so a file that could not be read does not pass for one
    // without keys.
    lines << QStringLiteral("read as %1, UTF-16 %2, invalid UTF-8 %3, four-byte %4, error '%5'")
                     .arg(int(store.readAs())).arg(store.isUtf16()).arg(store.invalidUtf8Values())
                     .arg(store.usesFourByteUtf8()).arg(store.readError());
    return lines;
}

// Every key readViews() visits, with its line, and all the store reports besides.
QStringList readViewsOf(const QString &path, Encoding encoding, const CodePage &page,
                        FileStore::FileDigest digesting, QByteArray *digest = nullptr)
{
    return viewsOf(
            [&](const FileStore::ViewVisitor &visit) {
                return FileStore::readViews(path, encoding, page, visit, digesting);
            },
            digest);
}

// Keys with values of every length class and script, numbered from first, each line ending in
// lineBreak, until the bytes reach size.
QByteArray manyKeys(qsizetype size, const QByteArray &lineBreak, int first = 0)
{
    // ASCII, two-byte, three-byte and four-byte UTF-8, a quoted value and an empty one; key % 6
    // goes through them in turn, so key 7 gets "café crème".
    static const char *const values[] = { "Open", "caf\xC3\xA9 cr\xC3\xA8me", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                          "\xF0\x9F\x98\x80 ok", "\"quoted\"", "" };
    QByteArray bytes;
    // The size is tested before each key, so the result ends with a whole line and may pass size
    // by the last lines added.
    for (int key = first; bytes.size() < size; ++key) {
        // A section line comes before each key whose number divides by 500. Starting at 0 opens
        // [Section0] at once; starting at 1 adds keys to whatever section the caller has begun.
        if (key % 500 == 0)
            bytes += "[Section" + QByteArray::number(key / 500) + "]" + lineBreak;
        bytes += "Key" + QByteArray::number(key) + " = " + values[key % 6] + lineBreak;
        // The comments make line numbers run ahead of key numbers, so a count that forgets ignored
        // lines gives wrong positions.
        if (key % 97 == 0)
            bytes += "; a comment" + lineBreak;
    }
    return bytes;
}

// What the store reports besides the keys.
QStringList reportOf(const FileStore &store)
{
    // Leaves out the read error and the digest, and takes in the line count, which must add up
    // when the stores of several pieces are joined.
    const IgnoredLines &ignored = store.ignoredLines();
    return { QStringLiteral("comments %1, before sections %2, no key name %3, no '=' %4, lines %5")
                     .arg(ignored.comments).arg(ignored.beforeFirstSection).arg(ignored.withoutKeyName)
                     .arg(ignored.withoutEquals).arg(store.lineCount()),
             QStringLiteral("text %1, NUL %2, non-ASCII %3, looks like UTF-8 %4, UTF-8 mark %5")
                     .arg(store.holdsText()).arg(store.holdsNul()).arg(store.holdsNonAscii())
                     .arg(store.looksLikeUtf8()).arg(store.hasUtf8Mark()),
             QStringLiteral("read as %1, UTF-16 %2, invalid UTF-8 %3, four-byte %4")
                     .arg(int(store.readAs())).arg(store.isUtf16()).arg(store.invalidUtf8Values())
                     .arg(store.usesFourByteUtf8()) };
}

// A key as parseValues() hands it: its line, names, and its value as bytes or as text.
QString describedValue(QStringView section, QStringView key, const FileStore::ValueView &value, int line)
{
    // The ending "(bytes)" makes the form part of the comparison: a value handed out as UTF-8
    // bytes in one parse and as text in another counts as a difference.
    return value.isUtf8 ? QStringLiteral("%1: [%2] %3=%4 (bytes)").arg(QString::number(line), section, key, QString::fromUtf8(value.utf8))
                        : QStringLiteral("%1: [%2] %3=%4").arg(QString::number(line), section, key, value.text);
}

// The lines forEachLine() finds in bytes that end in a line break: CRLF is one break.
int linesIn(QByteArrayView bytes)
{
    // An LF counts in any case and a CR only when no LF follows, so "a\r\nb\r" has two lines. Text
    // after the last break is not counted, which is why the bytes have to end in one. The size is
    // tested before the next byte is looked at.
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

} // namespace

class tst_FileStore : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row; slots without such a partner run once.
    void piecesParsedAloneGiveWhatTheWholeGives_data();
    void piecesParsedAloneGiveWhatTheWholeGives();
    void utf16IsNotCutIntoPieces();
    void readingInPiecesGivesWhatAWholeReadGives_data();
    void readingInPiecesGivesWhatAWholeReadGives();
    void digestOfPiecesIsTheDigestOfTheWhole_data();
    void digestOfPiecesIsTheDigestOfTheWhole();
    void digestTellsAByteChangedInAnyBlock_data();
    void digestTellsAByteChangedInAnyBlock();
    void utf16ReadsTheSameAtAnyAddress_data();
    void utf16ReadsTheSameAtAnyAddress();
    void writingWhatWasReadGivesItBack_data();
    void writingWhatWasReadGivesItBack();
    void tellsTextFilesFromOthers_data();
    void tellsTextFilesFromOthers();
    void parsesLayout_data();
    void parsesLayout();
    void recordsLineNumbers();
    void utf16MarkWinsOverChoice_data();
    void utf16MarkWinsOverChoice();
    void readAsFollowsTheBytes_data();
    void readAsFollowsTheBytes();
    void utf8ModeKeepsInvalidValuesAsAnsi();
    void utf8ModeDoesNotNarrowUtf16Files();
    void namesAndValuesAreNeverCut();
    void oddUtf16LengthIsNoticed();
    void missingFileHasNoSections();
    void folderIsReportedUnreadable();
    void anyBytesReadWithoutLoss_data();
    void anyBytesReadWithoutLoss();
    void writerFollowsProfileOrder();
    void writerOutputIsByteExact_data();
    void writerOutputIsByteExact();
    void writerQuotesValuesTheReaderWouldChange_data();
    void writerQuotesValuesTheReaderWouldChange();
    void writerReportsFullDevice();
    void fileBytesMatchTheWriterForKeysInOrder();
    void fileBytesTakeNamesEncodedOnceForManyFiles_data();
    void fileBytesTakeNamesEncodedOnceForManyFiles();
    void visitorSeesEntriesInFileOrder();
    void valuesReadAsTheirEncodingGivesThem_data();
    void valuesReadAsTheirEncodingGivesThem();
    void bytesReadAsTheirDecodedText_data();
    void bytesReadAsTheirDecodedText();
};

void tst_FileStore::parsesLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("CRLF line ends") << QByteArray("[Menu]\r\nOpen=Open\r\nExit=Exit\r\n") << QStringList { "Menu/Open=Open", "Menu/Exit=Exit" };
    // Each of the three breaks ends a line here, and the last line ends with the file.
    QTest::newRow("LF and CR line ends mixed") << QByteArray("[Menu]\nOpen=Open\rExit=Exit\r\n[Main]\rTitle=Editor") << QStringList { "Menu/Open=Open", "Menu/Exit=Exit", "Main/Title=Editor" };
    QTest::newRow("blank, comment, stray and key-less lines are ignored")
            << QByteArray("stray=before\r\n[Menu]\r\n\r\n  ; Open=comment\r\njust text\r\nOpen=Open\r\n")
            << QStringList { "Menu/Open=Open" };
    QTest::newRow("blanks around names and values are trimmed")
            << QByteArray("  [ Menu ]  \r\n\t Open \t=  Open file \t\r\n") << QStringList { "Menu/Open=Open file" };
    // Blanks are trimmed outside the quotes before the quotes come off, so those inside survive.
    QTest::newRow("one pair of double quotes is removed") << QByteArray("[S]\r\nk=\" padded \"\r\n") << QStringList { "S/k= padded " };
    // Only the outer pair goes: ''quoted'' keeps its inner quotes.
    QTest::newRow("one pair of single quotes is removed") << QByteArray("[S]\r\nk=''quoted''\r\n") << QStringList { "S/k='quoted'" };
    // A pair needs the same quote at both ends and two characters at least, so a lone quote is a
    // value.
    QTest::newRow("unmatched quotes stay") << QByteArray("[S]\r\nk=\"open\r\nl='a\"\r\nm=\"\r\n") << QStringList { "S/k=\"open", "S/l='a\"", "S/m=\"" };
    QTest::newRow("the value runs to the end of the line, '=' and ';' included")
            << QByteArray("[S]\r\nk=a=b ; c\r\n") << QStringList { "S/k=a=b ; c" };
    QTest::newRow("empty value is kept") << QByteArray("[S]\r\nk=\r\n") << QStringList { "S/k=" };
    QTest::newRow("line with an empty key is ignored") << QByteArray("[S]\r\n=value\r\nk=v\r\n") << QStringList { "S/k=v" };
    // The entries of the second [A] are listed with the first, ahead of B, although they stand
    // after it in the file.
    QTest::newRow("a section that occurs again continues the first")
            << QByteArray("[A]\r\na=1\r\n[B]\r\nb=2\r\n[A]\r\nc=3\r\n") << QStringList { "A/a=1", "A/c=3", "B/b=2" };
    QTest::newRow("names are case-sensitive") << QByteArray("[Menu]\r\nOpen=1\r\nopen=2\r\n[menu]\r\nOpen=3\r\n") << QStringList { "Menu/Open=1", "Menu/open=2", "menu/Open=3" };
    // Both copies are kept in file order, so a caller can take the first, as profile files are
    // read, or tell that there are two.
    QTest::newRow("a key given twice is kept twice for the caller to settle")
            << QByteArray("[S]\r\nk=first\r\nk=second\r\n") << QStringList { "S/k=first", "S/k=second" };
    QTest::newRow("section line without closing bracket") << QByteArray("[Menu\r\nk=v\r\n") << QStringList { "Menu/k=v" };
    QTest::newRow("empty section name") << QByteArray("[]\r\nk=v\r\n") << QStringList { "/k=v" };
    QTest::newRow("UTF-8 byte-order mark is skipped") << QByteArray("\xEF\xBB\xBF[S]\r\nk=v\r\n") << QStringList { "S/k=v" };
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    // The length is given because the bytes hold a NUL; as a C string they would end after "k=a".
    QTest::newRow("NUL bytes stay inside the text") << QByteArray("[S]\r\nk=a\0b\r\n", 13) << QStringList { QStringLiteral("S/k=a") + QChar(0) + u'b' };
}

void tst_FileStore::parsesLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const CodePage page(QStringLiteral("windows-1252"));
    // Apart from a byte-order mark the rows are ASCII, which reads the same in each of these
    // encodings, so one expected list serves them all.
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 })
        QCOMPARE(entries(FileStore::parse(bytes, encoding, page)), expected);
    // The same text as a UTF-16 file must give the same entries, even with ANSI chosen. The row
    // with the UTF-8 mark is left out: fromLatin1() would turn its three bytes into characters in
    // front of the first bracket.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        QCOMPARE(entries(FileStore::parse(utf16le(QString::fromLatin1(bytes)), Encoding::Ansi, page)),
                 expected);
}

void tst_FileStore::recordsLineNumbers()
{
    const CodePage page(QStringLiteral("windows-1252"));
    const FileStore store = FileStore::parse("; head\r\n[S]\r\n\r\na=1\nb=2\rc=3", Encoding::Ansi, page);
    QList<int> lines;
    for (const FileEntry &entry : store.sections().at(0).entries)
        lines << entry.line;
    QCOMPARE(lines, (QList<int> { 4, 5, 6 }));
}

void tst_FileStore::utf16MarkWinsOverChoice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("little-endian") << utf16le(QStringLiteral("[Меню]\r\nOpen=Открыть\r\n"));
    QByteArray bigEndian("\xFE\xFF");
    // The same text with the high byte of each unit first, matching the mark FE FF.
    for (const QChar c : QStringLiteral("[Меню]\r\nOpen=Открыть\r\n")) {
        bigEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() & 0xFF);
    }
    QTest::newRow("big-endian") << bigEndian;
}

void tst_FileStore::utf16MarkWinsOverChoice()
{
    QFETCH(QByteArray, bytes);
    const CodePage page(QStringLiteral("windows-1252"));
    // The mark decides against each choice; read as single bytes, the Cyrillic names could not
    // come out.
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
        const FileStore store = FileStore::parse(bytes, encoding, page);
        QVERIFY(store.isUtf16());
        QCOMPARE(entries(store), QStringList { QStringLiteral("Меню/Open=Открыть") });
    }
}

// The UTF-8 byte-order mark reads a file as UTF-8 whatever the choice; Auto picks by the bytes;
// a file read as ANSI whose bytes are valid UTF-8 beyond ASCII says so.
void tst_FileStore::readAsFollowsTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("choice");
    QTest::addColumn<Encoding>("readAs");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("looksLikeUtf8");
    // é is C3 A9 in UTF-8 and E9 in windows-1252. An E9 followed by a line break is an unfinished
    // UTF-8 sequence, so the second file can be told from the first by its bytes.
    const QByteArray utf8("[S]\r\nk=caf\xC3\xA9\r\n");
    const QByteArray ansi("[S]\r\nk=caf\xE9\r\n");
    const QByteArray marked = "\xEF\xBB\xBF" + utf8;
    for (const Encoding choice : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8, Encoding::Auto }) {
        // The name of the encoding goes into the row's name to keep the four rows apart in the
        // output.
        const QByteArray name = encodingName(choice).toUtf8();
        QTest::newRow(name + ": the UTF-8 mark reads UTF-8") << marked << choice << Encoding::Utf8 << "café" << false;
    }
    // Read in windows-1252, C3 is Ã and A9 is ©.
    QTest::newRow("ANSI: UTF-8 bytes look like UTF-8") << utf8 << Encoding::Ansi << Encoding::Ansi << "cafÃ©" << true;
    QTest::newRow("UNICODE without a mark reads ANSI") << utf8 << Encoding::Unicode << Encoding::Ansi << "cafÃ©" << true;
    QTest::newRow("ANSI: ANSI bytes are no UTF-8") << ansi << Encoding::Ansi << Encoding::Ansi << "café" << false;
    QTest::newRow("ANSI: ASCII alone is no sign of UTF-8")
            << QByteArray("[S]\r\nk=cafe\r\n") << Encoding::Ansi << Encoding::Ansi << "cafe" << false;
    // The same bytes report false here: the flag speaks of files read as ANSI, and this one was
    // read as UTF-8.
    QTest::newRow("auto: valid UTF-8 beyond ASCII is UTF-8") << utf8 << Encoding::Auto << Encoding::Utf8 << "café" << false;
    QTest::newRow("auto: anything else is ANSI") << ansi << Encoding::Auto << Encoding::Ansi << "café" << false;
    QTest::newRow("auto: UTF-16 stays UTF-16")
            << utf16le(QStringLiteral("[S]\r\nk=café\r\n")) << Encoding::Auto << Encoding::Unicode << "café" << false;
}

void tst_FileStore::readAsFollowsTheBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, choice);
    QFETCH(Encoding, readAs);
    QFETCH(QString, value);
    QFETCH(bool, looksLikeUtf8);
    const CodePage page(QStringLiteral("windows-1252"));
    const FileStore store = FileStore::parse(bytes, choice, page);
    QCOMPARE(store.readAs(), readAs);
    QCOMPARE(entries(store), QStringList { "S/k=" + value });
    QCOMPARE(store.looksLikeUtf8(), looksLikeUtf8);
}

// A file loaded with the wrong choice keeps its texts; the reader counts what it kept.
void tst_FileStore::utf8ModeKeepsInvalidValuesAsAnsi()
{
    const CodePage page(QStringLiteral("windows-1252"));
    // C3 opens a two-byte sequence, but 41 is no continuation byte, so the value "cut" is invalid
    // UTF-8 and reads as Ã and A. The choice is made per value: the é before it is still read as
    // UTF-8.
    const QByteArray bytes("[S]\r\nutf8=caf\xC3\xA9\r\nansi=caf\xE9\r\ncut=\xC3\x41\r\nplain=cafe\r\n");
    const FileStore store = FileStore::parse(bytes, Encoding::Utf8, page);
    QCOMPARE(entries(store), (QStringList { QStringLiteral("S/utf8=café"), QStringLiteral("S/ansi=café"),
                                            QStringLiteral("S/cut=ÃA"), QStringLiteral("S/plain=cafe") }));
    // The two are "ansi" and "cut". "plain" is ASCII and therefore valid UTF-8.
    QCOMPARE(store.invalidUtf8Values(), 2);

    const FileStore asAnsi = FileStore::parse(bytes, Encoding::Ansi, page);
    QCOMPARE(asAnsi.sections()[0].entries[0].value, QStringLiteral("cafÃ©"));
    // In ANSI mode no value is tried as UTF-8, so there is none to count as invalid.
    QCOMPARE(asAnsi.invalidUtf8Values(), 0);
}

void tst_FileStore::utf8ModeDoesNotNarrowUtf16Files()
{
    const CodePage page(QStringLiteral("windows-1252"));
    // None of these characters has a code in windows-1252, so a reader that took the values
    // through the code page would lose them.
    const FileStore store = FileStore::parse(utf16le(QStringLiteral("[Ж]\r\n日=日本語\r\n")), Encoding::Utf8, page);
    QCOMPARE(entries(store), QStringList { QStringLiteral("Ж/日=日本語") });
    QCOMPARE(store.invalidUtf8Values(), 0);
}

void tst_FileStore::namesAndValuesAreNeverCut()
{
    // The lengths are chosen to overrun buffers of a fixed size: 300 characters of section name,
    // 200 of key, 100,000 of value.
    const QString section(300, u's');
    const QString key(200, u'k');
    const QString value(100000, u'v');
    const CodePage page(QStringLiteral("windows-1252"));
    const QByteArray bytes = ('[' + section + "]\r\n" + key + '=' + value + "\r\n").toLatin1();
    QCOMPARE(entries(FileStore::parse(bytes, Encoding::Ansi, page)),
             QStringList { section + u'/' + key + u'=' + value });
}

void tst_FileStore::oddUtf16LengthIsNoticed()
{
    const CodePage page(QStringLiteral("windows-1252"));
    // The extra byte is half a code unit. It is left out of the value, which stays "v", and
    // reported by hasTrailingByte().
    const FileStore store = FileStore::parse(utf16le(QStringLiteral("[S]\r\nk=v")) + 'x', Encoding::Unicode, page);
    QVERIFY(store.hasTrailingByte());
    QCOMPARE(entries(store), QStringList { "S/k=v" });
}

void tst_FileStore::missingFileHasNoSections()
{
    QTemporaryDir dir;
    const CodePage page(QStringLiteral("windows-1252"));
    const FileStore store = FileStore::read(dir.filePath("none.lng"), Encoding::Unicode, page);
    QVERIFY(store.sections().isEmpty());
    // A file that does not exist reads as an empty one and not as an error.
    QVERIFY(store.readError().isEmpty());
}

void tst_FileStore::folderIsReportedUnreadable()
{
    QTemporaryDir dir;
    const CodePage page(QStringLiteral("windows-1252"));
    const FileStore store = FileStore::read(dir.path(), Encoding::Unicode, page);
    QVERIFY(store.sections().isEmpty());
    // Unlike a missing file, a path that exists but cannot be read as a file must leave an error
    // text, or it would look like a file without keys.
    QVERIFY(!store.readError().isEmpty());
}

void tst_FileStore::anyBytesReadWithoutLoss_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::newRow("Western") << "windows-1252";
    // In this code page a character can take two bytes, and 81, one of the common bytes below,
    // opens such a pair.
    QTest::newRow("Japanese") << "windows-932";
}

// Reading is total: random bytes (biased towards the layout's own characters) never crash
// the reader, and every entry it finds is one line of the text, never cut or merged.
void tst_FileStore::anyBytesReadWithoutLoss()
{
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    // The length is given so that the NUL belongs to the set. FF FE and EF BB BF are in it too, so
    // some rounds may start with a byte-order mark or part of one.
    const QByteArray common("[]=;\"' \t\r\nab\xFF\xFE\xEF\xBB\xBF\xC3\xA9\x81\x00", 22);
    for (int round = 0; round < 2000; ++round) {
        const QByteArray bytes = randomBytes(random, 64, common, 2);
        for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
            const FileStore store = FileStore::parse(bytes, encoding, page);
            for (const FileSection &section : store.sections()) {
                // A line break in a name would mean that two lines were merged.
                QVERIFY(!section.name.contains(u'\n') && !section.name.contains(u'\r'));
                for (const FileEntry &entry : section.entries) {
                    QVERIFY(!entry.key.isEmpty());
                    // A key ends at the first '=' of its line, so it can hold none.
                    QVERIFY(!entry.key.contains(u'='));
                    QVERIFY(!entry.value.contains(u'\n') && !entry.value.contains(u'\r'));
                    QVERIFY(entry.line >= 1);
                }
            }
        }
    }
}

void tst_FileStore::writerFollowsProfileOrder()
{
    const CodePage page(QStringLiteral("windows-1252"));
    FileStoreWriter writer(Encoding::Ansi, page);
    writer.writeValue("Menu", "Open", "Open");
    writer.writeValue("Main", "Title", "Editor");
    writer.writeValue("Menu", "Exit", "Exit");
    writer.writeValue("Menu", "Open", "Changed");
    // A section and a key keep the place of their first writing: Exit goes under [Menu] although
    // [Main] was begun before it, and the second value for Open replaces the first where it
    // stands.
    QCOMPARE(writer.toBytes(), QByteArray("[Menu]\r\nOpen=Changed\r\nExit=Exit\r\n[Main]\r\nTitle=Editor\r\n"));
}

void tst_FileStore::writerOutputIsByteExact_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // FC and E9 are ü and é in windows-1252. Ж has no code there and is written as '?'.
    QTest::newRow("ANSI is the code page without a mark")
            << int(Encoding::Ansi) << QByteArray("[Men\xFC]\r\nK\xE9y=caf\xE9 ?\r\n");
    QTest::newRow("UNICODE is UTF-16LE after FF FE")
            << int(Encoding::Unicode) << utf16le(QStringLiteral("[Menü]\r\nKéy=café Ж\r\n"));
    // UTF-8 mode mixes two encodings in one line: é is E9 in the key and C3 A9 in the value, where
    // Ж can be written as D0 96.
    QTest::newRow("UTF-8 has code-page names and UTF-8 values, no mark")
            << int(Encoding::Utf8) << QByteArray("[Men\xFC]\r\nK\xE9y=caf\xC3\xA9 \xD0\x96\r\n");
}

void tst_FileStore::writerOutputIsByteExact()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    const CodePage page(QStringLiteral("windows-1252"));
    FileStoreWriter writer(Encoding(encoding), page);
    writer.writeValue(QStringLiteral("Menü"), QStringLiteral("Kéy"), QStringLiteral("café Ж"));
    QCOMPARE(writer.toBytes().toHex(' '), bytes.toHex(' '));
    // FileBytes is the second way to write and takes keys in file order with explicit section
    // starts. It must give the same bytes as the writer.
    FileBytes inOrder(Encoding(encoding), page);
    inOrder.startSection(u"Menü");
    inOrder.appendKey(u"Kéy", u"café Ж");
    QCOMPARE(inOrder.take().toHex(' '), bytes.toHex(' '));
}

// Unlike sections(), the visitor gets a section that occurs again where it stands.
void tst_FileStore::visitorSeesEntriesInFileOrder()
{
    const CodePage page(QStringLiteral("windows-1252"));
    QStringList seen;
    const FileStore store = FileStore::parse(
            "x=outside\r\n[A]\r\na=1\r\n[B]\r\nb=caf\xC3\xA9\r\n[A]\r\nc=caf\xE9\r\n", Encoding::Utf8,
            page, [&](QStringView section, QStringView key, QString &&value, int line) {
                seen << QStringLiteral("%1/%2=%3 @%4").arg(section, key, value).arg(line);
            });
    QCOMPARE(seen, (QStringList { "A/a=1 @3", QStringLiteral("B/b=café @5"), QStringLiteral("A/c=café @7") }));
    // With a visitor the entries go to it alone, and the store keeps only what it counted.
    QVERIFY(store.sections().isEmpty());
    // The single E9 in c is no UTF-8 and was read in the code page; the counts are kept although
    // the entries are not.
    QCOMPARE(store.invalidUtf8Values(), 1);
}

// Sections one after the other, quoted and empty values among the keys, in every encoding.
void tst_FileStore::fileBytesMatchTheWriterForKeysInOrder()
{
    const CodePage page(QStringLiteral("windows-1252"));
    // Keys of one section stand together, as FileBytes needs them. Among them are values that need
    // quotes, an empty value, a section with an empty name, and 日本, which windows-1252 cannot
    // hold.
    const QList<std::array<QString, 3>> keys {
        { "A", "a", "1" }, { "A", "b", " padded " }, { "A", "c", "" },
        { "B", "a", "\"quoted\"" }, { "", "k", QStringLiteral("日本") }, { "Z", "z", "last" },
    };
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
        FileStoreWriter writer(encoding, page);
        FileBytes inOrder(encoding, page);
        QVERIFY(inOrder.isEmpty());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto &[section, key, value] = keys[i];
            writer.writeValue(section, key, value);
            // The writer finds the section by its name, but FileBytes has to be told once when it
            // changes; telling it for each key would repeat the section line.
            if (i == 0 || keys[i - 1][0] != section)
                inOrder.startSection(section);
            inOrder.appendKey(key, value);
        }
        QVERIFY(!inOrder.isEmpty());
        QCOMPARE(inOrder.take().toHex(' '), writer.toBytes().toHex(' '));
    }
}

void tst_FileStore::fileBytesTakeNamesEncodedOnceForManyFiles_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("codePage");
    // ü has a code in windows-1252 and 日本 in Shift_JIS, so with either page some name below does
    // not fit.
    for (const char *page : { "windows-1252", "Shift_JIS" }) {
        for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
            const QString name = encodingName(encoding) + QStringLiteral(" with names in ") + QLatin1String(page);
            QTest::newRow(qPrintable(name)) << int(encoding) << QString::fromLatin1(page);
        }
    }
}

// The sorted rewrite encodes the rows' names once and hands every file the same bytes: the file
// is what the names as texts give, values longer than the room taken at first among them.
void tst_FileStore::fileBytesTakeNamesEncodedOnceForManyFiles()
{
    QFETCH(int, encoding);
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    // A code page the platform cannot supply ends the test here, before its results are compared.
    QVERIFY(page.isValid());
    // Names are written in the code page in UTF-8 mode too, so only UTF-16 files need another
    // encoder. An encoder made for UTF-8 would give names the reader does not read back.
    const LineSyntax::LineEncoder names(Encoding(encoding) == Encoding::Unicode ? Encoding::Unicode : Encoding::Ansi, page);
    const QString longText = QStringLiteral("Ein langer Text \u00FCber viele Zeilen, \u65E5\u672C ").repeated(20);
    const QList<std::array<QString, 3>> keys {
        { QStringLiteral("Men\u00FC"), "a", "1" }, { QStringLiteral("Men\u00FC"), "b", " padded " },
        { QStringLiteral("Men\u00FC"), "c", "" }, { "B", QStringLiteral("K\u00E9y"), longText },
        { QStringLiteral("\u65E5\u672C"), "k", QStringLiteral("'\u65E5\u672C'") }, { "Z", "z", "last" },
    };
    FileBytes asTexts(Encoding(encoding), page);
    // The last argument is the room taken at first: 16 bytes, far less than longText needs, so the
    // buffer has to grow while the file is built.
    FileBytes encoded(Encoding(encoding), page, false, 16);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto &[section, key, value] = keys[i];
        if (i == 0 || keys[i - 1][0] != section) {
            asTexts.startSection(section);
            QByteArray line;
            // The section line is encoded once here and handed over as bytes; the other object
            // encodes the same name itself.
            names.appendSectionLine(line, section);
            encoded.startSection(QByteArrayView(line));
        }
        QByteArray keyStart;
        // These bytes are the key line up to its value, which is all that files with the same rows
        // share.
        names.appendKeyStart(keyStart, key);
        // For one key the value's bytes are handed over as they are, the way a value kept from a
        // single-byte file would be. UTF-16 output has no such bytes, so there the key takes the
        // ordinary path.
        if (i == 2 && Encoding(encoding) != Encoding::Unicode) {
            asTexts.appendKeyKeepingBytes(key, u" x", "\xFF\xFE");
            encoded.appendKeyKeepingBytes(QByteArrayView(keyStart), u" x", "\xFF\xFE");
            continue;
        }
        asTexts.appendKey(key, value);
        encoded.appendKey(QByteArrayView(keyStart), value);
    }
    const QByteArray bytes = asTexts.take();
    // Makes sure that the long value is really in the file; two outputs that both lack it would
    // also be equal.
    QVERIFY(bytes.size() > longText.size());
    QCOMPARE(encoded.take().toHex(' '), bytes.toHex(' '));
}

void tst_FileStore::writerQuotesValuesTheReaderWouldChange_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain value") << "Open" << "Open";
    // Unquoted, the value would lose the blank when it is read.
    QTest::newRow("leading space") << " Open" << "\" Open\"";
    QTest::newRow("trailing tab") << "Open\t" << "\"Open\t\"";
    QTest::newRow("only spaces") << "  " << "\"  \"";
    // The text has quotes of its own at both ends, which a reader would take off. The added pair
    // goes in their place.
    QTest::newRow("wrapped in double quotes") << "\"Open\"" << "\"\"Open\"\"";
    // A pair of single quotes is taken off as well, so the value is put in double ones; reading
    // removes only the outer pair.
    QTest::newRow("wrapped in single quotes") << "'Open'" << "\"'Open'\"";
    // The ends do not match, so the reader takes nothing off and nothing has to be added.
    QTest::newRow("different quotes at the ends") << "\"Open'" << "\"Open'";
    QTest::newRow("a lone quote") << "\"" << "\"";
    QTest::newRow("empty") << "" << "";
}

void tst_FileStore::writerQuotesValuesTheReaderWouldChange()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(FileStoreWriter::quotedIfNeeded(value), written);
    const CodePage page(QStringLiteral("windows-1252"));
    FileStoreWriter writer(Encoding::Unicode, page);
    writer.writeValue("S", "k", value);
    const FileStore back = FileStore::parse(writer.toBytes(), Encoding::Unicode, page);
    // The rule behind the table: whatever is written reads back as the same value. UTF-16 is used
    // so that the encoding itself cannot change it.
    QCOMPARE(back.sections().at(0).entries.at(0).value, value);
}

void tst_FileStore::writerReportsFullDevice()
{
    const CodePage page(QStringLiteral("windows-1252"));
    FileStoreWriter writer(Encoding::Ansi, page);
    // 10,000 lines of 24 to 27 bytes make 268,895 bytes with the section line, well over the
    // 100,000 the device takes.
    for (int i = 0; i < 10000; ++i)
        writer.writeValue("S", QString::number(i), QString(20, u'x'));
    FullDevice full(100000);
    QVERIFY(!writer.writeTo(full));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The failed attempt leaves the writer as it was, so the same object can then write everything
    // to another device.
    QVERIFY(writer.writeTo(buffer));
    QCOMPARE(buffer.data(), writer.toBytes());
}

// A file is read in pieces of 256 KiB where it can be, with or without its digest.
void tst_FileStore::readingInPiecesGivesWhatAWholeReadGives_data()
{
    // The tables below are built around this size; if the reader's piece size changes, these rows
    // no longer meet its borders.
    constexpr qsizetype Piece = 256 * 1024;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::newRow("UTF-8, CRLF, many pieces") << manyKeys(3 * Piece, "\r\n") << Encoding::Utf8;
    QTest::newRow("UTF-8, LF") << manyKeys(2 * Piece, "\n") << Encoding::Utf8;
    QTest::newRow("UTF-8, CR only") << manyKeys(2 * Piece, "\r") << Encoding::Utf8;
    QTest::newRow("UTF-8 byte-order mark, read as UTF-8 whatever the choice")
            << "\xEF\xBB\xBF" + manyKeys(2 * Piece, "\r\n") << Encoding::Ansi;
    QTest::newRow("UTF-8 bytes read as ANSI look like UTF-8") << manyKeys(2 * Piece, "\r\n") << Encoding::Ansi;
    QTest::newRow("the choice UNICODE reads a file without a mark as ANSI")
            << manyKeys(2 * Piece, "\r\n") << Encoding::Unicode;
    // Whether a file looks like UTF-8 is known only after its last piece: each piece before this
    // byte would say yes.
    QTest::newRow("a byte that is no UTF-8 in the last piece, read as ANSI")
            << manyKeys(2 * Piece, "\r\n") + "[Last]\r\nAnsi=caf\xE9\r\n" << Encoding::Ansi;
    QTest::newRow("a value that is no UTF-8 in UTF-8 mode, after the first piece")
            << manyKeys(2 * Piece, "\r\n") + "[Last]\r\nAnsi=caf\xE9\r\n" << Encoding::Utf8;
    QTest::newRow("a NUL byte in the last piece")
            << manyKeys(2 * Piece, "\r\n") + QByteArray("[Last]\r\nNul=a\0b\r\n", 18) << Encoding::Utf8;
    // The middle pieces hold no line break at all, so the line has to be carried over until its
    // end arrives.
    QTest::newRow("a line longer than three pieces")
            << "[S]\r\nshort=1\r\nlong=" + QByteArray(3 * Piece + 17, 'x') + "\r\nafter=2\r\n" << Encoding::Utf8;
    QTest::newRow("a last line without a line break") << manyKeys(Piece + 10, "\r\n") + "[End]\r\nlast=1" << Encoding::Utf8;
    // The CRLF lies within the first piece, then across the border with CR as its last byte and LF
    // as the first of the next, then wholly in the second. Counting the divided pair as two breaks
    // would shift the line numbers after it.
    for (const qsizetype at : { Piece - 2, Piece - 1, Piece }) {
        // A CRLF whose CR is the byte at `at`, around the end of the first piece.
        QByteArray bytes = "[S]\r\n";
        // "[S]\r\n" and "fill=" take 10 bytes, so at - 10 letters bring the size to exactly `at`,
        // where the CR follows.
        bytes += "fill=" + QByteArray(at - bytes.size() - 5, 'f');
        // Counting from key 1 writes no section line, so these keys still belong to [S].
        bytes += "\r\nnext=1\r\n" + manyKeys(1000, "\r\n", 1);
        QTest::addRow("a CRLF at byte %lld, around the end of a piece", at) << bytes << Encoding::Utf8;
        QByteArray crOnly = bytes;
        crOnly.replace("\r\n", "\r");
        QTest::addRow("a CR at byte %lld, around the end of a piece", at) << crOnly << Encoding::Utf8;
    }
    QTest::newRow("UTF-16 is read whole") << utf16le(QString::fromUtf8(manyKeys(Piece, "\r\n"))) << Encoding::Utf8;
    QTest::newRow("an empty file") << QByteArray() << Encoding::Utf8;
    // Two of the mark's three bytes: too short to be a mark, so they have to be read as ordinary
    // text.
    QTest::newRow("a file of two bytes") << QByteArray("\xEF\xBB") << Encoding::Utf8;
    QTest::newRow("a file of a UTF-8 byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8;
}

void tst_FileStore::readingInPiecesGivesWhatAWholeReadGives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.lng"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what the QFile still buffers, before the path is opened again for
    // reading.
    file.close();
    const CodePage page(QStringLiteral("windows-1252"));
    // The reference is a parse of the same bytes in memory, without a file or pieces.
    const QStringList whole = viewsOf([&](const FileStore::ViewVisitor &visit) {
        return FileStore::parseViews(bytes, encoding, page, visit);
    });
    const QStringList inPieces = readViewsOf(path, encoding, page, FileStore::FileDigest::Skipped);
    // The sizes come first, since the loop indexes both lists. Comparing line by line then shows
    // the first key that differs.
    QCOMPARE(inPieces.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i)
        QCOMPARE(inPieces[i], whole[i]);
    QByteArray digest;
    // Reads the file again with the digest taken along the way. That must change nothing in what
    // is visited, and the digest must equal the one of the bytes taken at once.
    QCOMPARE(readViewsOf(path, encoding, page, FileStore::FileDigest::Taken, &digest), whole);
    QCOMPARE(digest, fileDigest(bytes));
}

void tst_FileStore::digestOfPiecesIsTheDigestOfTheWhole_data()
{
    constexpr qsizetype Block = 256 * 1024;
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("piece");
    QTest::newRow("no bytes") << qsizetype(0) << qsizetype(1);
    QTest::newRow("one byte") << qsizetype(1) << qsizetype(1);
    QTest::newRow("a small file in pieces of 7 bytes") << qsizetype(1000) << qsizetype(7);
    QTest::newRow("a byte short of a block, in pieces of 4 KiB") << Block - 1 << qsizetype(4096);
    QTest::newRow("one block, in pieces of 3 bytes") << Block << qsizetype(3);
    QTest::newRow("one block and a byte, in pieces of a block") << Block + 1 << Block;
    QTest::newRow("three blocks and a bit, in pieces of a block and a byte") << 3 * Block + 17 << Block + 1;
    // Pieces of 131,071 bytes drift against the blocks: four of them leave 4 bytes of the two
    // blocks for a fifth, and the second ends 2 bytes short of the first block's end.
    QTest::newRow("two blocks, in pieces of half a block less a byte") << 2 * Block << Block / 2 - 1;
    QTest::newRow("two blocks and a bit, in one piece") << 2 * Block + 5 << 2 * Block + 5;
}

// However a file's bytes come, their digest is the one of the whole.
void tst_FileStore::digestOfPiecesIsTheDigestOfTheWhole()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, piece);
    QByteArray bytes(size, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which does not divide the block size, so blocks start
    // at different points of it and cannot be mistaken for each other.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 131 % 251);
    FileDigester digester;
    // The last piece is cut to what is left. With no bytes at all add() is not called, and the
    // digest must still be that of an empty file.
    for (qsizetype at = 0; at < size; at += piece)
        digester.add(QByteArrayView(bytes).sliced(at, std::min(piece, size - at)));
    QCOMPARE(digester.digest(), fileDigest(bytes));
    // The size of the file can be read back out of its digest.
    QCOMPARE(digestedSize(digester.digest()), size);
}

void tst_FileStore::digestTellsAByteChangedInAnyBlock_data()
{
    constexpr qsizetype Block = 256 * 1024;
    QTest::addColumn<qsizetype>("at");
    QTest::newRow("the first byte") << qsizetype(0);
    QTest::newRow("the last byte of the first block") << Block - 1;
    QTest::newRow("the first byte of the second block") << Block;
    QTest::newRow("in the middle block") << Block + Block / 2;
    // The file has three full blocks and 100 bytes more, so this is its very last byte.
    QTest::newRow("the last byte, in the part block at the end") << 3 * Block + 99;
}

void tst_FileStore::digestTellsAByteChangedInAnyBlock()
{
    QFETCH(qsizetype, at);
    const QByteArray bytes(3 * 256 * 1024 + 100, 'a');
    QByteArray changed = bytes;
    changed[at] = 'b';
    QVERIFY(fileDigest(changed) != fileDigest(bytes));
    // Moving a block's bytes into another block is a change too.
    QByteArray swapped = bytes;
    swapped[at] = 'b';
    // The same place one block further on, wrapping round at the end: from the last byte, 3 *
    // Block + 99, it comes to Block - 1.
    swapped[(at + 256 * 1024) % bytes.size()] = 'c';
    QByteArray swappedBack = bytes;
    swappedBack[at] = 'c';
    swappedBack[(at + 256 * 1024) % bytes.size()] = 'b';
    // With `at` 0 the two files consist of the same blocks, the first two exchanged. A digest that
    // took no account of the order of blocks would be the same for both.
    QVERIFY(fileDigest(swapped) != fileDigest(swappedBack));
}

void tst_FileStore::utf16ReadsTheSameAtAnyAddress_data()
{
    // Takes in each kind of line break, a quoted value, a surrogate pair, a NUL and a line without
    // a key name, so the comparison covers the counts as well as the values.
    const QString text = QStringLiteral("; c\r\n[S]\r\nk = \"v\"\r\nCyr=Открыть\r[T]\nPair=\U0001F600\r\nNul=a")
            + QChar(0) + QStringLiteral("b\r\n=no key\r\n");
    QByteArray bigEndian("\xFE\xFF");
    for (const QChar c : text) {
        bigEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() & 0xFF);
    }
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-16LE") << utf16le(text);
    QTest::newRow("UTF-16LE ending in half a character") << utf16le(text) + 'x';
    QTest::newRow("UTF-16BE") << bigEndian;
}

// A UTF-16LE file is parsed where its bytes lie when they are aligned for UTF-16, else from a
// copy: both read the same.
void tst_FileStore::utf16ReadsTheSameAtAnyAddress()
{
    QFETCH(QByteArray, bytes);
    const CodePage page(QStringLiteral("windows-1252"));
    // One byte in front moves the file to an address of the other parity; the view then leaves
    // that byte out.
    const QByteArray shifted = 'x' + bytes;
    const QByteArrayView odd = QByteArrayView(shifted).sliced(1);
    // Confirms that one of the two really is misaligned for 16-bit units, without which the test
    // would compare the same path with itself.
    QVERIFY(quintptr(odd.data()) % 2 != quintptr(bytes.constData()) % 2);
    const FileStore even = FileStore::parse(bytes, Encoding::Unicode, page);
    QCOMPARE(readingOf(FileStore::parse(odd, Encoding::Unicode, page)), readingOf(even));
    // The keys are k, Cyr, Pair and Nul. The number shows that both readings found something and
    // are not equal for being empty.
    QCOMPARE(entries(even).size(), 4);
    QVERIFY(even.holdsNul());
    QCOMPARE(even.hasTrailingByte(), bytes.size() % 2 != 0);
}

void tst_FileStore::writingWhatWasReadGivesItBack_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    // 81 opens a two-byte character, and ']' is a possible second byte, so written side by side
    // they would be read as one and the bracket lost. The blank cannot be a second byte, and the
    // reader trims it off the name.
    QTest::newRow("section name ending in a lead byte without trail byte is kept apart from ']'")
        << "windows-932" << Encoding::Ansi << QByteArray("[ab\x81\r\nk=v\r\n")
        << QByteArray("[ab\x81 ]\r\nk=v\r\n");
    QTest::newRow("same section name in UTF-8 mode")
        << "windows-932" << Encoding::Utf8 << QByteArray("[ab\x81\t]\r\nk=\xC3\xA9\r\n")
        << QByteArray("[ab\x81 ]\r\nk=\xC3\xA9\r\n");
    // '=' is 3D and lies below the range of second bytes, which starts at 40, so it cannot be
    // swallowed.
    QTest::newRow("key ending in a lead byte needs nothing before '='")
        << "windows-932" << Encoding::Ansi << QByteArray("[s]\r\nk\x81 = v\r\n")
        << QByteArray("[s]\r\nk\x81=v\r\n");
    // 95 5C is one complete character, although its second byte alone would be a backslash.
    // Nothing is open before the bracket, so no blank is added.
    QTest::newRow("section name ending in a whole double-byte character needs nothing")
        << "windows-932" << Encoding::Ansi << QByteArray("[\x95\x5C]\r\nk=v\r\n")
        << QByteArray("[\x95\x5C]\r\nk=v\r\n");
    // The three control bytes have to survive decoding and encoding unchanged, as does a lead byte
    // left alone at the end of a value.
    QTest::newRow("controls 1A 1C 7F in a windows-932 file")
        << "windows-932" << Encoding::Ansi << QByteArray("[s\x7F]\r\nk=\x1C\x95\x5C\x1A\x81\r\n")
        << QByteArray("[s\x7F]\r\nk=\x1C\x95\x5C\x1A\x81\r\n");
}

void tst_FileStore::writingWhatWasReadGivesItBack()
{
    QFETCH(QString, codePage);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    const CodePage page(codePage);
    const FileStore store = FileStore::parse(file, encoding, page);
    QCOMPARE(rewritten(store, encoding, page), written);
    // The written file may differ from the one read by the added blank, but its entries may not.
    QCOMPARE(described(FileStore::parse(written, encoding, page)), described(store));
}

void tst_FileStore::tellsTextFilesFromOthers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("holdsNul");
    QTest::addColumn<bool>("holdsText");
    // The literal is split after \x7F because a hex escape takes in as many hex digits as follow,
    // and the E would be one.
    QTest::newRow("binary file") << literal("\x7F"
                                               "ELF\x02\x01\x01\0\0\0[a]\nb=c\n") << true << true;
    QTest::newRow("UTF-16 file holding a NUL character")
        << literal("\xFF\xFE[\0s\0]\0\n\0k\0=\0\0\0") << true << true;
    // Without a mark the file is read byte by byte, and the high byte of each ASCII character is a
    // NUL. That is how such a file shows itself.
    QTest::newRow("UTF-16 file without byte-order mark")
        << literal("[\0s\0]\0\n\0k\0=\0v\0") << true << true;
    // Text means more than keys: comments alone are enough, blanks and line breaks are not.
    QTest::newRow("file of comments only") << QByteArray("; to do\r\n;\r\n") << false << true;
    QTest::newRow("file of sections without keys") << QByteArray("[Menu]\r\n") << false << true;
    QTest::newRow("file of blanks and line breaks") << QByteArray(" \t\r\n\n\r") << false << false;
    QTest::newRow("empty file") << QByteArray() << false << false;
    // A mark belongs to the encoding and does not count as text.
    QTest::newRow("byte-order mark and nothing else") << QByteArray("\xFF\xFE") << false << false;
    QTest::newRow("UTF-8 byte-order mark and nothing else")
        << QByteArray("\xEF\xBB\xBF\r\n") << false << false;
}

void tst_FileStore::tellsTextFilesFromOthers()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, holdsNul);
    QFETCH(bool, holdsText);
    const CodePage page(QStringLiteral("windows-1252"));
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
        const FileStore store = FileStore::parse(file, encoding, page);
        QCOMPARE(store.holdsNul(), holdsNul);
        QCOMPARE(store.holdsText(), holdsText);
    }
}

void tst_FileStore::valuesReadAsTheirEncodingGivesThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("invalidUtf8Values");
    QTest::addColumn<bool>("fourByteUtf8");
    QTest::newRow("UTF-8 values with LF, CR and CRLF line ends")
            << QByteArray("[S]\na=\xC3\xA9\rb=\xE2\x82\xAC\r\nc=\xD0\x96\n") << Encoding::Utf8
            << QStringList { QStringLiteral("S/a=é"), QStringLiteral("S/b=€"), QStringLiteral("S/c=Ж") } << 0 << false;
    QTest::newRow("a UTF-8 value at the end of the file without a line break")
            << QByteArray("[S]\r\nk=caf\xC3\xA9") << Encoding::Utf8 << QStringList { QStringLiteral("S/k=café") } << 0 << false;
    // C3 needs one byte more. The file ends there, so the value is read in the code page, where C3
    // is Ã, and counted.
    QTest::newRow("a sequence cut by the end of the file is read as ANSI")
            << QByteArray("[S]\r\nk=caf\xC3") << Encoding::Utf8 << QStringList { QStringLiteral("S/k=cafÃ") } << 1 << false;
    // E2 82 lacks its third byte, and the decoder must not take the CR for it. The value on the
    // next line is not affected.
    QTest::newRow("a sequence cut by the line break is read as ANSI")
            << QByteArray("[S]\r\nk=\xE2\x82\r\nl=ok\r\n") << Encoding::Utf8
            << QStringList { QStringLiteral("S/k=â‚"), QStringLiteral("S/l=ok") } << 1 << false;
    // Both write '/' in more bytes than it needs, which UTF-8 forbids, so the bytes are read one
    // by one in windows-1252.
    QTest::newRow("overlong forms are read as ANSI")
            << QByteArray("[S]\r\nslash=\xC0\xAF\r\nthree=\xE0\x80\xAF\r\n") << Encoding::Utf8
            << QStringList { QStringLiteral("S/slash=À¯"), QStringLiteral("S/three=à€¯") } << 2 << false;
    QTest::newRow("four-byte sequences are noticed, also after a long ASCII run")
            << QByteArray("[S]\r\nk=a long run of ASCII \xF0\x9F\x98\x80\r\n") << Encoding::Utf8
            << QStringList { QStringLiteral("S/k=a long run of ASCII \U0001F600") } << 0 << true;
    // FF makes the whole value invalid, so it is read in the code page, and what looked like a
    // four-byte character leaves no trace in the flag.
    QTest::newRow("a four-byte sequence in an invalid value is not noticed")
            << QByteArray("[S]\r\nk=\xF0\x9F\x98\x80\xFF\r\n") << Encoding::Utf8
            << QStringList { QStringLiteral("S/k=ðŸ˜€ÿ") } << 1 << false;
    // Strict UTF-8 does not allow ED A0 BD, which is the surrogate D83D. It is accepted here and
    // not counted as invalid, so a UTF-16 unit written this way can be read again.
    QTest::newRow("a surrogate encoded on its own is kept")
            << QByteArray("[S]\r\nk=\xED\xA0\xBD!\r\n") << Encoding::Utf8
            << QStringList { QString(QStringLiteral("S/k=") + QChar(0xD83D) + u'!') } << 0 << false;
    // The blanks outside come off, then the quotes; the blank inside them belongs to the value.
    QTest::newRow("quotes and blanks around a UTF-8 value are taken off")
            << QByteArray("[S]\r\nk = \t\"\xC3\xA9 \" \r\n") << Encoding::Utf8 << QStringList { QStringLiteral("S/k=é ") } << 0 << false;
    QTest::newRow("a NUL byte inside a UTF-8 value")
            << QByteArray("[S]\r\nk=\xC3\xA9\0x\r\n", 13) << Encoding::Utf8
            << QStringList { QString(QStringLiteral("S/k=é") + QChar(0) + u'x') } << 0 << false;
    // The same two bytes read as Ã© in the names and as é in the value.
    QTest::newRow("names are read in the code page in UTF-8 mode")
            << QByteArray("[\xC3\xA9]\r\n\xC3\xA9=\xC3\xA9\r\n") << Encoding::Utf8 << QStringList { QStringLiteral("Ã©/Ã©=é") } << 0 << false;
    // 80 is the euro sign. Windows-1252 leaves 81 undefined, and it is kept as U+0081 instead of
    // being lost.
    QTest::newRow("ANSI values with LF, CR and CRLF line ends")
            << QByteArray("[S]\na=\xE9\rb=\x80\r\nc=\x81") << Encoding::Ansi
            << QStringList { QStringLiteral("S/a=é"), QStringLiteral("S/b=€"), QString(QStringLiteral("S/c=") + QChar(0x81)) } << 0 << false;
    QByteArray loneSurrogates("\xFF\xFE");
    for (const char16_t unit : u"[S]\r\nhigh=\xD83D!\r\nlow=\xDE00")
        loneSurrogates += QByteArray(reinterpret_cast<const char *>(&unit), 2);
    loneSurrogates.chop(2); // the literal's terminating NUL
    QByteArray lineEnds("\xFF\xFE");
    for (const char16_t unit : u"[Section name]\nfirst key=a value of some length\rsecond=\x0416\r\nlast=x")
        lineEnds += QByteArray(reinterpret_cast<const char *>(&unit), 2);
    lineEnds.chop(2); // the literal's terminating NUL
    QTest::newRow("a UTF-16 file with LF, CR and CRLF line ends around long lines")
            << lineEnds << Encoding::Unicode
            << QStringList { QStringLiteral("Section name/first key=a value of some length"), QStringLiteral("Section name/second=Ж"),
                             QStringLiteral("Section name/last=x") }
            << 0 << false;
    QTest::newRow("lone surrogates of a UTF-16 file are kept")
            << loneSurrogates << Encoding::Unicode
            << QStringList { QString(QStringLiteral("S/high=") + QChar(0xD83D) + u'!'), QString(QStringLiteral("S/low=") + QChar(0xDE00)) }
            << 0 << false;
}

// Each value as its encoding reads it, through every line break and at the end of the file.
void tst_FileStore::valuesReadAsTheirEncodingGivesThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(QStringList, expected);
    QFETCH(int, invalidUtf8Values);
    QFETCH(bool, fourByteUtf8);
    const CodePage page(QStringLiteral("windows-1252"));
    const FileStore store = FileStore::parse(bytes, encoding, page);
    QCOMPARE(entries(store), expected);
    QCOMPARE(store.invalidUtf8Values(), invalidUtf8Values);
    QCOMPARE(store.usesFourByteUtf8(), fourByteUtf8);

    QStringList viewed;
    // The same bytes again through the visitor that gets views. No row gives a section twice, so
    // file order and the order of sections() are the same.
    FileStore::parseViews(bytes, encoding, page, [&](QStringView section, QStringView key, QStringView value, int) {
        viewed << QStringLiteral("%1/%2=%3").arg(section, key, value);
    });
    QCOMPARE(viewed, expected);
}

void tst_FileStore::bytesReadAsTheirDecodedText_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::newRow("Western") << "windows-1252";
    QTest::newRow("Cyrillic") << "windows-1251";
    QTest::newRow("Greek, with bytes it leaves undefined") << "windows-1253";
}

// A single-byte file is read from its bytes; reading its text decoded in the code page (as a
// UTF-16 file) gives the same sections, keys, lines and counts, and in UTF-8 mode the same
// values as decoding each value's bytes.
void tst_FileStore::bytesReadAsTheirDecodedText()
{
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    QRandomGenerator random(4321);
    // CRLF is in the set twice, so lines end often enough to give several keys within 80 bytes.
    static const char commonBytes[] = "[]=;\"' \t\r\n\r\nab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x81\x00";
    const QByteArray common(commonBytes, sizeof(commonBytes) - 1); // the last NUL is the literal's end
    for (int round = 0; round < 3000; ++round) {
        const QByteArray bytes = randomBytes(random, 80, common, 4);
        // A mark would choose another encoding or be skipped by the reader, while its decoded copy
        // would hold it as ordinary characters, so the two would differ for good reason.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
            continue;
        // Each byte becomes one character in these code pages, so lines, blanks and quotes fall in
        // the same places in both files.
        const QByteArray asText = utf16le(page.decode(bytes));
        QCOMPARE(readingOf(FileStore::parse(bytes, Encoding::Ansi, page)),
                 readingOf(FileStore::parse(asText, Encoding::Ansi, page)));

        FileStore expected = FileStore::parse(asText, Encoding::Ansi, page);
        int invalid = 0;
        QStringList values;
        for (const FileSection &section : expected.sections()) {
            for (const FileEntry &entry : section.entries) {
                // Encoding the value gives back the bytes it was decoded from, which are then
                // tried as UTF-8. If that fails, the text in the code page stands and the value
                // counts as invalid, the rule UTF-8 mode follows.
                const std::optional<QString> decoded = decodeUtf8(page.encode(entry.value));
                invalid += !decoded;
                values << decoded.value_or(entry.value);
            }
        }
        const FileStore asUtf8 = FileStore::parse(bytes, Encoding::Utf8, page);
        QStringList read;
        for (const FileSection &section : asUtf8.sections()) {
            for (const FileEntry &entry : section.entries)
                read << entry.value;
        }
        // Compares the values alone; the first comparison in the round has already covered the
        // names and line numbers.
        QCOMPARE(read, values);
        QCOMPARE(asUtf8.invalidUtf8Values(), invalid);
    }
}

void tst_FileStore::piecesParsedAloneGiveWhatTheWholeGives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("asBytes"); // Utf8Form::AsBytes, else Decoded
    // [S] occurs again after [T], so a piece that starts near the end must find the right one of
    // the section lines before it.
    const QByteArray sections = "[S]\r\na=1\r\n; note\r\n\r\nb = \"two\" \r\n[T]\r\nc=caf\xC3\xA9\r\n"
                                "d=\xE6\x97\xA5\r\n[S]\r\ne=5\r\n";
    QTest::newRow("sections with CRLF, comments, blank lines and a section given again")
            << sections << Encoding::Utf8 << true;
    QTest::newRow("the same with every value decoded") << sections << Encoding::Utf8 << false;
    QByteArray crOnly = sections;
    QTest::newRow("CR-only line breaks") << crOnly.replace("\r\n", "\r") << Encoding::Utf8 << true;
    // "\n\r" is two breaks, an LF and then a CR, and "\r\r\n" is a CR followed by a CRLF. A cut
    // may fall between those, but not inside a CRLF.
    QTest::newRow("LF, CR and CRLF mixed, and a last line without a break")
            << QByteArray("[S]\na=1\n\r b=2\r\r\nc=3\r[T]\n\rd=4\r\ne=5") << Encoding::Utf8 << true;
    QTest::newRow("lines before the first section, and lines with no key name or no '='")
            << QByteArray("x=0\r\nloose\r\n; c\r\n[S]\r\n=no name\r\nno equals\r\na=1\r\n") << Encoding::Utf8 << true;
    QTest::newRow("section lines with blanks, without ']', and a blank name")
            << QByteArray("  [ Spaced ] tail\r\na=1\r\n\t[Open\r\nb=2\r\n[]\r\nc=3\r\n") << Encoding::Utf8 << true;
    QTest::newRow("a UTF-8 byte-order mark before the first section, read as UTF-8 whatever the choice")
            << "\xEF\xBB\xBF" + sections << Encoding::Ansi << true;
    QTest::newRow("UTF-8 read as ANSI looks like UTF-8") << sections << Encoding::Ansi << true;
    // Pieces without the E9 look like UTF-8 taken alone, so joining must let the one that does not
    // decide for the whole.
    QTest::newRow("a byte that is no UTF-8 in one piece, read as ANSI: the whole looks like no UTF-8")
            << sections + "[L]\r\nansi=caf\xE9\r\n" + sections << Encoding::Ansi << true;
    QTest::newRow("values that are no UTF-8 in UTF-8 mode, and a four-byte character")
            << "[S]\r\nok=\xC3\xA9\r\nbad=caf\xE9\r\n" + sections + "smile=\xF0\x9F\x98\x80\r\nlone=\xED\xA0\x80\r\n"
            << Encoding::Utf8 << true;
    QTest::newRow("the choice UNICODE reads a file without a mark as ANSI") << sections << Encoding::Unicode << false;
    // The length is given because the bytes go on after the NUL.
    QTest::newRow("a NUL byte") << QByteArray("[S]\r\na=1\r\nnul=a\0b\r\n[T]\r\nc=3\r\n", 29)
                                << Encoding::Utf8 << true;
    QTest::newRow("blank lines only") << QByteArray("\r\n \r\n\t\r\n") << Encoding::Utf8 << true;
}

// Every way to cut the bytes into pieces (down to a line each) gives, piece by piece, the keys
// of a whole parse in its order, each line counted from its piece's first line and offset by the
// lines of the pieces before, and the pieces' stores joined report what the whole one does.
void tst_FileStore::piecesParsedAloneGiveWhatTheWholeGives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(bool, asBytes);
    const CodePage page(QStringLiteral("windows-1252"));
    // One form lets a value be handed out as its UTF-8 bytes, the other asks for decoded text.
    const FileStore::Utf8Form form = asBytes ? FileStore::Utf8Form::AsBytes : FileStore::Utf8Form::Decoded;
    QStringList whole;
    const FileStore wholeStore = FileStore::parseValues(
            bytes, encoding, page,
            [&](QStringView section, QStringView key, const FileStore::ValueView &value, int line) {
                whole << describedValue(section, key, value, line);
            },
            form);
    // Goes one past the number of bytes, so more pieces are asked for than there can be lines,
    // down to the single piece of count 1.
    for (qsizetype count = 1; count <= bytes.size() + 1; ++count) {
        const std::vector<QByteArrayView> pieces = FileStore::linePieces(bytes, count);
        QVERIFY(qsizetype(pieces.size()) <= count);
        QByteArray joinedBytes;
        QStringList read;
        std::vector<FileStore> stores;
        int linesBefore = 0;
        for (const QByteArrayView piece : pieces) {
            QVERIFY(!piece.isEmpty());
            // The pieces are views into the bytes themselves and follow each other without a gap:
            // each starts where the ones before it end.
            QCOMPARE(piece.data(), bytes.constData() + joinedBytes.size());
            joinedBytes += piece.toByteArray();
            // The whole bytes go along with the piece, because a piece may begin in the middle of
            // a section and its keys must still come with that section's name. The store returned
            // counts only the piece's own lines.
            stores.push_back(FileStore::parsePiece(
                    bytes, piece, encoding, page,
                    [&](QStringView section, QStringView key, const FileStore::ValueView &value, int line) {
                        read << describedValue(section, key, value, linesBefore + line);
                    },
                    form));
            // A piece's own count of its lines is what the keys after it are offset by.
            if (piece.data() + piece.size() != bytes.constData() + bytes.size())
                QCOMPARE(stores.back().lineCount(), linesIn(piece));
            linesBefore += stores.back().lineCount();
        }
        QCOMPARE(joinedBytes, bytes);
        QCOMPARE(read, whole);
        // Counts have to add up and verdicts such as "looks like UTF-8" have to be drawn from the
        // pieces together, as if the file had been parsed in one go.
        QCOMPARE(reportOf(FileStore::joined(stores)), reportOf(wholeStore));
    }
}

void tst_FileStore::utf16IsNotCutIntoPieces()
{
    const QByteArray bytes = utf16le(QStringLiteral("[S]\r\na=1\r\nb=2\r\n"));
    // No pieces at all, not even one holding everything, is the sign that the bytes have to be
    // parsed whole.
    QVERIFY(FileStore::linePieces(bytes, 4).empty());
    // Only the mark is exchanged here; the answer for big-endian files is the same.
    QVERIFY(FileStore::linePieces(utf16le(QStringLiteral("[S]\r\na=1\r\n")).replace(0, 2, "\xFE\xFF"), 4).empty());
    // Four pieces are asked for, but there are three lines and a line is never divided.
    QCOMPARE(FileStore::linePieces("[S]\r\na=1\r\nb=2\r\n", 4).size(), size_t(3));
}

// Runs the slots without a GUI. The moc output for the class has to follow its declaration, which
// stands in this .cpp file.
QTEST_GUILESS_MAIN(tst_FileStore)
#include "tst_filestore.moc"
