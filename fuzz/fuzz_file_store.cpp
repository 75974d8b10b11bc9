// The file reader on raw bytes, in all three encoding choices: it must take any bytes, and what
// it read must survive being written and read again. The code page must give back every byte
// it decoded, as ANSI mode promises.

#include "fuzz_support.h"

#include <QBuffer>

namespace {

void checkEntries(const FileStore &store)
{
    for (const FileSection &section : store.sections()) {
        fuzzCheck(!section.name.contains(u'\n') && !section.name.contains(u'\r'),
            "a section name holds a line break");
        for (const FileEntry &entry : section.entries) {
            fuzzCheck(!entry.key.isEmpty(), "an empty key was read");
            fuzzCheck(entry.line > 0, "an entry has no line number");
            for (const QString &text : { entry.key, entry.value })
                fuzzCheck(!text.contains(u'\n') && !text.contains(u'\r'),
                    "a key or value holds a line break");
        }
    }
}

QByteArray rewritten(const QList<FileSection> &content, Encoding encoding, const CodePage &codePage)
{
    FileStoreWriter writer(encoding, codePage);
    for (const FileSection &section : content) {
        for (const FileEntry &entry : section.entries)
            writer.writeValue(section.name, entry.key, entry.value);
    }
    const QByteArray bytes = writer.toBytes();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    fuzzCheck(writer.writeTo(buffer) && buffer.data() == bytes,
        "writing to a device gives other bytes than toBytes()");
    return bytes;
}

// A reader that keeps texts as UTF-8 gets the values as their bytes where they are well-formed
// UTF-8: the texts of those bytes, and of the others, are what a plain read gives, and so is
// what the read reports.
void checkValuesAsBytes(QByteArrayView bytes, Encoding encoding, const CodePage &codePage)
{
    QStringList texts;
    const FileStore plain = FileStore::parseViews(bytes, encoding, codePage,
        [&](QStringView, QStringView, QStringView value, int) { texts << value.toString(); });
    QStringList fromBytes;
    const FileStore asBytes = FileStore::parseValues(bytes, encoding, codePage,
        [&](QStringView, QStringView, const FileStore::ValueView &value, int) {
            fuzzCheck(!value.isUtf8 || isWellFormedUtf8(value.utf8),
                "a value handed over as bytes is not well-formed UTF-8");
            fromBytes << (value.isUtf8 ? decodeUtf8(value.utf8).value_or(QString()) : value.text.toString());
        });
    fuzzCheck(fromBytes == texts, "values handed over as bytes are other texts than a plain read's");
    fuzzCheck(asBytes.invalidUtf8Values() == plain.invalidUtf8Values()
            && asBytes.usesFourByteUtf8() == plain.usesFourByteUtf8(),
        "values handed over as bytes change what the read reports");
}

// The bytes cut into pieces and each parsed on its own give the keys of a whole parse, and the
// pieces' stores joined report what the whole one does.
void checkPieces(QByteArrayView bytes, Encoding encoding, const CodePage &codePage)
{
    if (!codePage.isAsciiCompatible())
        return;
    const auto described = [](QStringList &into) {
        return [&into](QStringView section, QStringView key, const FileStore::ValueView &value, int) {
            into << section.toString() + u'\n' + key.toString() + u'\n'
                            + (value.isUtf8 ? QString::fromUtf8(value.utf8) : value.text.toString());
        };
    };
    QStringList whole;
    const FileStore store = FileStore::parseValues(bytes, encoding, codePage, described(whole));
    const auto report = [](const FileStore &read) {
        const IgnoredLines &lines = read.ignoredLines();
        return QList<int> { lines.comments, lines.beforeFirstSection, lines.withoutKeyName, lines.withoutEquals,
                            read.invalidUtf8Values(), read.usesFourByteUtf8(), read.holdsNonAscii(),
                            read.looksLikeUtf8(), read.hasUtf8Mark(), read.holdsNul(), read.holdsText(),
                            int(read.readAs()) };
    };
    for (const qsizetype count : { 2, 3, 7, 64 }) {
        const std::vector<QByteArrayView> pieces = FileStore::linePieces(bytes, count);
        if (pieces.empty())
            continue;
        QStringList inPieces;
        std::vector<FileStore> stores;
        for (const QByteArrayView piece : pieces)
            stores.push_back(FileStore::parsePiece(bytes, piece, encoding, codePage, described(inPieces),
                                                   FileStore::Utf8Form::AsBytes));
        fuzzCheck(inPieces == whole, "the pieces give other keys than the whole");
        fuzzCheck(report(FileStore::joined(stores)) == report(store), "the pieces joined report other than the whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);
    const CodePage &codePage = fuzzCodePage(size > 0 ? data[0] : 0);
    fuzzCheck(codePage.encode(codePage.decode(bytes)) == bytes,
              "the code page does not give back the bytes it decoded");
    for (const Encoding encoding : { Encoding::Ansi, Encoding::Unicode, Encoding::Utf8 }) {
        const FileStore store = FileStore::parse(bytes, encoding, codePage);
        checkEntries(store);
        const QList<FileSection> content = loadedContent(store);
        // A byte-order mark decides how a file is read whatever the choice. Save writes what
        // was chosen, but only UNICODE can hold every text of a UTF-16 file, and a file with
        // the UTF-8 mark stays UTF-8; the writer leaves that mark out, so the bytes written
        // are read back as UTF-8.
        const Encoding written = store.isUtf16() ? Encoding::Unicode
            : store.hasUtf8Mark()                ? Encoding::Utf8
                                                 : encoding;
        const Encoding rereadAs = store.hasUtf8Mark() ? Encoding::Utf8 : encoding;
        const FileStore reread
            = FileStore::parse(rewritten(content, written, codePage), rereadAs, codePage);
        fuzzCheck(sameContent(loadedContent(reread), content),
            "writing what was read and reading it again changes it");
        fuzzCheck(reread.invalidUtf8Values() == 0, "a written value is not valid UTF-8");
        checkValuesAsBytes(bytes, encoding, codePage);
        checkPieces(bytes, encoding, codePage);
    }
    return 0;
}
