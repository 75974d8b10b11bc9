#include <encoding.h>
#include <file_store.h>

#include <QTest>

namespace {

// The whole literal, NUL bytes included.
template<size_t Size>
QByteArray literal(const char (&text)[Size])
{
    return QByteArray(text, qsizetype(Size - 1));
}

QByteArray rewritten(const FileStore &store, Encoding encoding, const CodePage &codePage)
{
    FileStoreWriter writer(encoding, codePage);
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            writer.writeValue(section.name, entry.key, entry.value);
    }
    return writer.toBytes();
}

QStringList described(const FileStore &store)
{
    QStringList lines;
    for (const FileSection &section : store.sections()) {
        for (const FileEntry &entry : section.entries)
            lines << QStringLiteral("[%1] %2=%3").arg(section.name, entry.key, entry.value);
    }
    return lines;
}

} // namespace

// The reader and writer of one language file, on files that once came back changed or that
// Load must tell from language files.
class TestFileStore : public QObject
{
    Q_OBJECT

private slots:
    void writingWhatWasReadGivesItBack_data();
    void writingWhatWasReadGivesItBack();
    void tellsTextFilesFromOthers_data();
    void tellsTextFilesFromOthers();
};

void TestFileStore::writingWhatWasReadGivesItBack_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("section name ending in a lead byte without trail byte is kept apart from ']'")
        << "windows-932" << Encoding::Ansi << QByteArray("[ab\x81\r\nk=v\r\n")
        << QByteArray("[ab\x81 ]\r\nk=v\r\n");
    QTest::newRow("same section name in UTF-8 mode")
        << "windows-932" << Encoding::Utf8 << QByteArray("[ab\x81\t]\r\nk=\xC3\xA9\r\n")
        << QByteArray("[ab\x81 ]\r\nk=\xC3\xA9\r\n");
    QTest::newRow("key ending in a lead byte needs nothing before '='")
        << "windows-932" << Encoding::Ansi << QByteArray("[s]\r\nk\x81 = v\r\n")
        << QByteArray("[s]\r\nk\x81=v\r\n");
    QTest::newRow("section name ending in a whole double-byte character needs nothing")
        << "windows-932" << Encoding::Ansi << QByteArray("[\x95\x5C]\r\nk=v\r\n")
        << QByteArray("[\x95\x5C]\r\nk=v\r\n");
    QTest::newRow("controls 1A 1C 7F in a windows-932 file")
        << "windows-932" << Encoding::Ansi << QByteArray("[s\x7F]\r\nk=\x1C\x95\x5C\x1A\x81\r\n")
        << QByteArray("[s\x7F]\r\nk=\x1C\x95\x5C\x1A\x81\r\n");
}

void TestFileStore::writingWhatWasReadGivesItBack()
{
    QFETCH(QString, codePage);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    const CodePage page(codePage);
    const FileStore store = FileStore::parse(file, encoding, page);
    QCOMPARE(rewritten(store, encoding, page), written);
    QCOMPARE(described(FileStore::parse(written, encoding, page)), described(store));
}

void TestFileStore::tellsTextFilesFromOthers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("holdsNul");
    QTest::addColumn<bool>("holdsText");
    QTest::newRow("binary file") << literal("\x7F"
                                               "ELF\x02\x01\x01\0\0\0[a]\nb=c\n") << true << true;
    QTest::newRow("UTF-16 file holding a NUL character")
        << literal("\xFF\xFE[\0s\0]\0\n\0k\0=\0\0\0") << true << true;
    QTest::newRow("UTF-16 file without byte-order mark")
        << literal("[\0s\0]\0\n\0k\0=\0v\0") << true << true;
    QTest::newRow("file of comments only") << QByteArray("; to do\r\n;\r\n") << false << true;
    QTest::newRow("file of sections without keys") << QByteArray("[Menu]\r\n") << false << true;
    QTest::newRow("file of blanks and line breaks") << QByteArray(" \t\r\n\n\r") << false << false;
    QTest::newRow("empty file") << QByteArray() << false << false;
    QTest::newRow("byte-order mark and nothing else") << QByteArray("\xFF\xFE") << false << false;
    QTest::newRow("UTF-8 byte-order mark and nothing else")
        << QByteArray("\xEF\xBB\xBF\r\n") << false << false;
}

void TestFileStore::tellsTextFilesFromOthers()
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

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"
