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
    }
    return 0;
}
