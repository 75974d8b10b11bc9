#include "file_store.h"

#include "line_syntax.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSysInfo>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace LineSyntax;

namespace {

// The name a section line (trimmed) opens, trimmed; a line without ']' names what follows '['.
QByteArrayView sectionNameBytes(QByteArrayView line)
{
    const void *close = std::memchr(line.data(), ']', size_t(line.size()));
    const qsizetype end = close ? static_cast<const char *>(close) - line.data() : line.size();
    return trimmedBlanks(line.sliced(1, end - 1));
}

bool holdsByteBeyondAscii(QByteArrayView bytes)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at once: the reference's file is often ASCII throughout.
    for (; i + 16 <= bytes.size(); i += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + i))) != 0)
            return true;
    }
#endif
    return std::any_of(bytes.begin() + i, bytes.end(), [](char byte) { return uchar(byte) >= 0x80; });
}

} // namespace

QByteArray fileDigest(QByteArrayView bytes)
{
    // A 64-bit hash with a fixed seed and the size: Save compares digests taken in one run of
    // the program to tell whether another program changed a file, and a digest is taken of
    // every file read and written, so it has to cost next to nothing (Qt's hash runs at memory
    // speed; SHA-1 took a third of Save's time on a big list, and a second hash of every file
    // a quarter of a keep-layout Save's processor time). A change that keeps the size goes
    // unnoticed once in 2^64 changes. No digest is stored or leaves the program.
    return FileDigester::of(bytes);
}

QByteArray FileDigester::of(QByteArrayView bytes)
{
    FileDigester digester;
    const qsizetype blocks = bytes.size() - bytes.size() % BlockSize;
    digester.add(bytes.first(blocks));
    digester.m_size += quint64(bytes.size() - blocks);
    return digester.digestEndingWith(bytes.sliced(blocks));
}

void FileDigester::add(QByteArrayView bytes)
{
    m_size += quint64(bytes.size());
    while (!bytes.isEmpty()) {
        if (m_partBlock.isEmpty() && bytes.size() >= BlockSize) {
            addBlock(bytes.first(BlockSize));
            bytes = bytes.sliced(BlockSize);
            continue;
        }
        const qsizetype taken = std::min(BlockSize - m_partBlock.size(), bytes.size());
        m_partBlock.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_partBlock.size() == BlockSize) {
            addBlock(m_partBlock);
            m_partBlock.resize(0);
        }
    }
}

void FileDigester::addBlock(QByteArrayView block)
{
    m_hash = qHash(block, m_hash);
}

QByteArray FileDigester::digest() const
{
    return digestEndingWith(m_partBlock);
}

QByteArray FileDigester::digestEndingWith(QByteArrayView lastBlock) const
{
    // The last block may be empty; bytes of less than a block are hashed once, with the first
    // seed.
    const quint64 parts[] = { m_size, quint64(qHash(lastBlock, m_hash)) };
    return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
}

qint64 digestedSize(QByteArrayView digest)
{
    quint64 parts[2];
    if (digest.size() != sizeof parts)
        return -1;
    std::memcpy(parts, digest.data(), sizeof parts);
    return qint64(parts[0]);
}

FileStore FileStore::read(const QString &path, Encoding encoding, const CodePage &codePage)
{
    return collected([&](const ViewVisitor &visit) { return readViews(path, encoding, codePage, visit); });
}

FileStore FileStore::parse(QByteArrayView bytes, Encoding encoding, const CodePage &codePage)
{
    return collected([&](const ViewVisitor &visit) { return parseViews(bytes, encoding, codePage, visit); });
}

FileStore FileStore::collected(const std::function<FileStore(const ViewVisitor &)> &reading)
{
    QList<FileSection> sections;
    QHash<QString, qsizetype> sectionIndex;
    FileSection *current = nullptr;
    QStringView currentHeader; // the name as it stands in the section line
    FileStore store = reading([&](QStringView section, QStringView key, QStringView value, int line) {
        // Views of one section line share their characters; a later line of the same name
        // continues the first section.
        if (!current || section.data() != currentHeader.data() || section.size() != currentHeader.size()) {
            const QString name = section.toString();
            auto found = sectionIndex.constFind(name);
            if (found == sectionIndex.cend()) {
                found = sectionIndex.insert(name, sections.size());
                sections.append(FileSection { name, {} });
            }
            current = &sections[*found];
            currentHeader = section;
        }
        current->entries.append(FileEntry { key.toString(), value.toString(), line });
    });
    store.m_sections = std::move(sections);
    return store;
}

namespace {

FileStore::ViewVisitor copyingValues(const FileStore::EntryVisitor &visit)
{
    return [&visit](QStringView section, QStringView key, QStringView value, int line) {
        visit(section, key, value.toString(), line);
    };
}

} // namespace

FileStore FileStore::read(const QString &path, Encoding encoding, const CodePage &codePage,
                          const EntryVisitor &visit)
{
    return readViews(path, encoding, codePage, copyingValues(visit));
}

FileStore FileStore::parse(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                           const EntryVisitor &visit)
{
    return parseViews(bytes, encoding, codePage, copyingValues(visit));
}

namespace {

FileStore::ValueVisitor textsOf(const FileStore::ViewVisitor &visit)
{
    return [&visit](QStringView section, QStringView key, const FileStore::ValueView &value, int line) {
        visit(section, key, value.text, line);
    };
}

} // namespace

FileStore FileStore::readViews(const QString &path, Encoding encoding, const CodePage &codePage,
                               const ViewVisitor &visit, FileDigest digesting)
{
    return readFile(path, encoding, codePage, textsOf(visit), digesting, false);
}

FileStore FileStore::readValues(const QString &path, Encoding encoding, const CodePage &codePage,
                                const ValueVisitor &visit, FileDigest digesting, Utf8Form utf8Form)
{
    return readFile(path, encoding, codePage, visit, digesting, utf8Form == Utf8Form::AsBytes);
}

FileStore FileStore::parseViews(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                const ViewVisitor &visit)
{
    return parseBytes(bytes, encoding, codePage, textsOf(visit), false);
}

FileStore FileStore::parseValues(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                 const ValueVisitor &visit, Utf8Form utf8Form)
{
    return parseBytes(bytes, encoding, codePage, visit, utf8Form == Utf8Form::AsBytes);
}

FileStore FileStore::readFile(const QString &path, Encoding encoding, const CodePage &codePage,
                              const ValueVisitor &visit, FileDigest digesting, bool keepUtf8)
{
    QFileInfo info(path);
    if (!info.exists())
        return {};
    FileStore store;
    if (info.isDir()) {
        store.m_readError = QStringLiteral("it is a folder");
        return store;
    }
    // A named pipe or a device would block reading or never end.
    if (!info.isFile()) {
        store.m_readError = QStringLiteral("it is not a regular file");
        return store;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        store.m_readError = file.errorString();
        return store;
    }
    if (encoding != Encoding::Auto && codePage.isAsciiCompatible()) {
        const QByteArray start = file.peek(Utf16LeMark.size());
        if (!start.startsWith(Utf16LeMark) && !start.startsWith(Utf16BeMark)) {
            FileDigester digester;
            store = readInPieces(file, encoding, codePage, visit, keepUtf8,
                                 digesting == FileDigest::Taken ? &digester : nullptr);
            if (digesting == FileDigest::Taken && store.m_readError.isEmpty())
                store.m_digest = digester.digest();
            return store;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        store.m_readError = file.errorString();
        return store;
    }
    store = parseBytes(bytes, encoding, codePage, visit, keepUtf8);
    if (digesting == FileDigest::Taken)
        store.m_digest = fileDigest(bytes);
    return store;
}

FileStore FileStore::parseBytes(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                const ValueVisitor &visit, bool keepUtf8)
{
    FileStore store;
    store.m_keepUtf8 = keepUtf8;
    if (bytes.startsWith(Utf16LeMark) || bytes.startsWith(Utf16BeMark)) {
        store.m_utf16 = true;
        store.m_readAs = Encoding::Unicode;
        store.m_trailingByte = bytes.size() % 2 != 0;
        const bool bigEndian = bytes.startsWith(Utf16BeMark);
        const QByteArrayView units = bytes.sliced(2);
        // Where the processor is little-endian, the bytes of a UTF-16LE file are its text
        // already: parsed where they lie, a big file is not copied.
        const bool asTheyLie = !bigEndian && QSysInfo::ByteOrder == QSysInfo::LittleEndian
                && quintptr(units.data()) % alignof(char16_t) == 0;
        QString decoded;
        if (!asTheyLie)
            decoded = decodeUtf16(units, bigEndian);
        const QStringView text = asTheyLie
                ? QStringView(reinterpret_cast<const char16_t *>(units.data()), units.size() / 2)
                : QStringView(decoded);
        store.m_holdsNul = text.contains(QChar(0));
        store.parseText(text, {}, visit);
        return store;
    }
    if (bytes.startsWith(Utf8Mark)) {
        store.m_utf8Mark = true;
        bytes = bytes.sliced(Utf8Mark.size());
        encoding = Encoding::Utf8;
    }
    store.m_holdsNonAscii = holdsByteBeyondAscii(bytes);
    if (!store.m_utf8Mark && encoding != Encoding::Utf8) {
        const bool utf8 = store.m_holdsNonAscii && bytes.isValidUtf8();
        if (encoding == Encoding::Auto)
            encoding = utf8 ? Encoding::Utf8 : Encoding::Ansi;
        else
            store.m_looksLikeUtf8 = utf8;
    }
    store.m_readAs = encoding == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Ansi;
    store.m_holdsNul = bytes.contains('\0');
    if (codePage.isAsciiCompatible()) {
        ParseState state;
        store.parseAsciiCompatibleLines(bytes, codePage, encoding == Encoding::Utf8, state, visit);
        store.m_lineCount = state.lineNumber;
        return store;
    }
    if (codePage.isSingleByte()) {
        store.parseSingleByteLines(bytes, codePage, encoding == Encoding::Utf8, visit);
        return store;
    }
    const QString text = codePage.decode(bytes);
    store.parseText(text, Utf8Values { encoding == Encoding::Utf8 ? &codePage : nullptr, {} }, visit);
    return store;
}

namespace {

// Room for one code unit per byte, kept from call to call.
char16_t *roomFor(std::vector<char16_t> &room, QByteArrayView bytes)
{
    if (room.size() < size_t(bytes.size()))
        room.resize(std::max(size_t(bytes.size()), 2 * room.size()));
    return room.data();
}

} // namespace

QStringView FileStore::valueText(QStringView text, QStringView value, const Utf8Values &utf8,
                                 std::vector<char16_t> &room)
{
    if (!utf8.codePage || isAscii(value))
        return value;
    // Where each character came from one byte, they are the same stretch of the file's bytes.
    if (!utf8.bytes.isNull())
        return decodeUtf8Value(utf8.bytes.sliced(value.data() - text.data(), value.size()), *utf8.codePage, room);
    const QByteArray encoded = utf8.codePage->encode(value);
    bool fourByte = false;
    const qsizetype units = decodeUtf8(encoded, roomFor(room, encoded), &fourByte);
    if (units >= 0) {
        m_fourByteUtf8 = m_fourByteUtf8 || fourByte;
        return QStringView(room.data(), units);
    }
    ++m_invalidUtf8Values;
    return value;
}

QStringView FileStore::decodeUtf8Value(QByteArrayView bytes, const CodePage &codePage,
                                       std::vector<char16_t> &room)
{
    char16_t *out = roomFor(room, bytes);
    bool fourByte = false;
    const qsizetype units = decodeUtf8(bytes, out, &fourByte);
    if (units >= 0) {
        m_fourByteUtf8 = m_fourByteUtf8 || fourByte;
        return QStringView(out, units);
    }
    ++m_invalidUtf8Values;
    codePage.decodeSingleByte(bytes, out);
    return QStringView(out, bytes.size());
}

namespace {

const char *unitsOf(QByteArrayView bytes)
{
    return bytes.data();
}

const char16_t *unitsOf(QStringView text)
{
    return text.utf16();
}

#if defined(__SSE2__)
// The bits of the units in chunk that are LF or CR, two bits for a unit of two bytes.
template <typename Unit>
int lineBreakBits(__m128i chunk)
{
    if constexpr (sizeof(Unit) == 1)
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                                              _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
    else
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16('\n')),
                                              _mm_cmpeq_epi16(chunk, _mm_set1_epi16('\r'))));
}
#endif

// The end of the line of text (QStringView or QByteArrayView) that begins at pos: its first LF
// or CR, or the end of the text.
template <typename Text>
qsizetype lineEnd(Text text, qsizetype pos)
{
    const auto *units = unitsOf(text);
    using Unit = std::remove_const_t<std::remove_pointer_t<decltype(units)>>;
    const qsizetype size = text.size();
#if defined(__SSE2__)
    // Sixteen bytes at once: lines are mostly tens of characters long.
    constexpr qsizetype unitsPerChunk = 16 / sizeof(Unit);
    for (; pos + unitsPerChunk <= size; pos += unitsPerChunk) {
        const int breaks = lineBreakBits<Unit>(_mm_loadu_si128(reinterpret_cast<const __m128i *>(units + pos)));
        if (breaks != 0)
            return pos + qCountTrailingZeroBits(quint32(breaks)) / sizeof(Unit);
    }
#endif
    while (pos < size && units[pos] != Unit('\n') && units[pos] != Unit('\r'))
        ++pos;
    return pos;
}

// Hands each line of text (QStringView or QByteArrayView), without its line break, to
// parseLine; lines end as splitLines() ends them: at LF, CR or CRLF.
template <typename Text, typename ParseLine>
void forEachLine(Text text, const ParseLine &parseLine)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = lineEnd(text, pos);
        qsizetype next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        parseLine(text.sliced(pos, end - pos));
        pos = next;
    }
}

} // namespace

void FileStore::parseText(QStringView text, const Utf8Values &utf8, const ValueVisitor &visit)
{
    ParseState state;
    forEachLine(text, [&](QStringView line) { parseLine(text, line, state, utf8, visit); });
    m_lineCount = state.lineNumber;
}

void FileStore::parseSingleByteLines(QByteArrayView bytes, const CodePage &codePage, bool utf8Values,
                                     const ValueVisitor &visit)
{
    ParseState state;
    QString sectionName; // the line a section came from is gone by the next line
    QString line;
    forEachLine(bytes, [&](QByteArrayView lineBytes) {
        codePage.decodeSingleByte(lineBytes, line);
        const Utf8Values utf8 { utf8Values ? &codePage : nullptr, lineBytes };
        const QStringView sectionBefore = state.section;
        parseLine(line, line, state, utf8, visit);
        if (state.section.data() != sectionBefore.data()) {
            sectionName = state.section.toString();
            state.section = sectionName;
        }
    });
    m_lineCount = state.lineNumber;
}

void FileStore::parseLine(QStringView text, QStringView rawLine, ParseState &state,
                          const Utf8Values &utf8, const ValueVisitor &visit)
{
    ++state.lineNumber;
    const QStringView line = trimmedBlanks(rawLine);
    if (line.isEmpty())
        return;
    m_holdsText = true;
    const LineKind kind = lineKind(line);
    switch (kind) {
    case LineKind::Comment:
        ++m_lines.comments;
        return;
    case LineKind::Section:
        state.section = sectionName(line);
        state.inSection = true;
        return;
    case LineKind::NoEquals:
    case LineKind::NoKeyName:
        if (!state.inSection)
            ++m_lines.beforeFirstSection;
        else if (kind == LineKind::NoKeyName)
            ++m_lines.withoutKeyName;
        else
            ++m_lines.withoutEquals;
        return;
    case LineKind::Key:
        break;
    }
    if (!state.inSection) {
        ++m_lines.beforeFirstSection;
        return;
    }
    const qsizetype equals = line.indexOf(u'=');
    const QStringView key = trimmedBlanks(line.first(equals));
    const QStringView value = unquoted(trimmedBlanks(line.sliced(equals + 1)));
    ValueView valueView;
    valueView.text = valueText(text, value, utf8, state.value);
    visit(state.section, key, valueView, state.lineNumber);
}

namespace {

qsizetype indexOfByte(QByteArrayView bytes, char byte)
{
#if defined(__SSE2__)
    // The '=' of a line comes after a short key: the first sixteen bytes are looked at here,
    // without a call.
    if (bytes.size() >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data()));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte))))
            return qCountTrailingZeroBits(quint32(found));
    }
#endif
    const void *found = std::memchr(bytes.data(), byte, size_t(bytes.size()));
    return found ? static_cast<const char *>(found) - bytes.data() : -1;
}

} // namespace

void FileStore::parseAsciiCompatibleLines(QByteArrayView bytes, const CodePage &codePage,
                                          bool utf8Values, ParseState &state, const ValueVisitor &visit)
{
    bool fourByte = false;
    state.plainUtf8 = utf8Values && m_keepUtf8 && isWellFormedUtf8(bytes, &fourByte) && !fourByte;
    forEachLine(bytes, [&](QByteArrayView line) { parseLineBytes(line, codePage, utf8Values, state, visit); });
}

void FileStore::noteBytes(QByteArrayView bytes, bool utf8Values, bool &validUtf8)
{
    const bool beyondAscii = holdsByteBeyondAscii(bytes);
    m_holdsNonAscii = m_holdsNonAscii || beyondAscii;
    m_holdsNul = m_holdsNul || bytes.contains('\0');
    // Read as ANSI, valid UTF-8 beyond ASCII says the file is most likely UTF-8.
    if (!utf8Values && beyondAscii && validUtf8)
        validUtf8 = bytes.isValidUtf8();
}

namespace {

// Where the bytes can end so that no line break is cut: after their last LF, or after a CR that
// is not their last byte (it may begin a CRLF); 0 where there is none from byte `from` on (the
// bytes before it were searched already).
qsizetype completeLinesEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype end = bytes.size(); end > from; --end) {
        const char byte = bytes[end - 1];
        if (byte == '\n' || (byte == '\r' && end < bytes.size()))
            return end;
    }
    return 0;
}

} // namespace

FileStore FileStore::readInPieces(QIODevice &file, Encoding encoding, const CodePage &codePage,
                                  const ValueVisitor &visit, bool keepUtf8, FileDigester *digester)
{
    // Big enough that reading costs nothing per piece, small enough to stay in the cache.
    constexpr qsizetype PieceSize = 256 * 1024;
    FileStore store;
    store.m_keepUtf8 = keepUtf8;
    QByteArray buffer;
    qsizetype held = 0; // bytes in buffer: the end of the last piece, and what was read since
    qsizetype start = 0; // where the bytes still to parse begin
    bool first = true;
    bool validUtf8 = true;
    ParseState state;
    for (;;) {
        if (buffer.size() < held + PieceSize)
            buffer.resize(held + PieceSize);
        const qint64 read = file.read(buffer.data() + held, PieceSize);
        if (read < 0) {
            store = FileStore();
            store.m_readError = file.errorString();
            return store;
        }
        if (digester)
            digester->add(QByteArrayView(buffer.constData() + held, read));
        held += read;
        const bool atEnd = read == 0;
        if (first) {
            if (held < Utf8Mark.size() && !atEnd)
                continue; // too few bytes yet to tell a byte-order mark
            first = false;
            if (QByteArrayView(buffer.constData(), held).startsWith(Utf8Mark)) {
                store.m_utf8Mark = true;
                encoding = Encoding::Utf8;
                start = Utf8Mark.size();
            }
        }
        const QByteArrayView unparsed(buffer.constData() + start, held - start);
        const qsizetype end = atEnd
                ? unparsed.size()
                : completeLinesEnd(unparsed, std::max<qsizetype>(0, unparsed.size() - read - 1));
        if (end == 0 && !atEnd)
            continue; // a line longer than a piece: the buffer grows
        const QByteArrayView lines = unparsed.first(end);
        store.noteBytes(lines, encoding == Encoding::Utf8, validUtf8);
        store.parseAsciiCompatibleLines(lines, codePage, encoding == Encoding::Utf8, state, visit);
        if (atEnd)
            break;
        // The unfinished line moves to the front.
        const qsizetype rest = unparsed.size() - end;
        std::memmove(buffer.data(), unparsed.data() + end, size_t(rest));
        held = rest;
        start = 0;
    }
    store.m_looksLikeUtf8 = encoding != Encoding::Utf8 && store.m_holdsNonAscii && validUtf8;
    store.m_readAs = encoding == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Ansi;
    store.m_lineCount = state.lineNumber;
    return store;
}

// parseLine() on the line's bytes: in an ASCII-compatible page every character the syntax
// looks at is the byte of the same value.
void FileStore::parseLineBytes(QByteArrayView rawLine, const CodePage &codePage, bool utf8Values,
                               ParseState &state, const ValueVisitor &visit)
{
    ++state.lineNumber;
    const QByteArrayView line = trimmedBlanks(rawLine);
    if (line.isEmpty())
        return;
    m_holdsText = true;
    if (line.front() == ';') {
        ++m_lines.comments;
        return;
    }
    if (line.front() == '[') {
        // A new text for each section line, as the views of one line share their characters.
        state.sectionText = codePage.decode(sectionNameBytes(line));
        state.section = state.sectionText;
        state.inSection = true;
        return;
    }
    const qsizetype equals = indexOfByte(line, '=');
    const QByteArrayView key = equals < 0 ? QByteArrayView() : trimmedBlanks(line.first(equals));
    if (equals < 0 || key.isEmpty()) {
        if (!state.inSection)
            ++m_lines.beforeFirstSection;
        else if (equals >= 0)
            ++m_lines.withoutKeyName;
        else
            ++m_lines.withoutEquals;
        return;
    }
    if (!state.inSection) {
        ++m_lines.beforeFirstSection;
        return;
    }
    const QByteArrayView value = unquoted(trimmedBlanks(line.sliced(equals + 1)));
    char16_t *keyText = roomFor(state.key, key);
    codePage.decodeSingleByte(key, keyText);
    ValueView valueView;
    bool fourByte = false;
    if (utf8Values && m_keepUtf8 && (state.plainUtf8 || isWellFormedUtf8(value, &fourByte))) {
        m_fourByteUtf8 = m_fourByteUtf8 || fourByte;
        valueView.isUtf8 = true;
        valueView.utf8 = value;
    } else if (utf8Values) {
        valueView.text = decodeUtf8Value(value, codePage, state.value);
    } else {
        codePage.decodeSingleByte(value, roomFor(state.value, value));
        valueView.text = QStringView(state.value.data(), value.size());
    }
    visit(state.section, QStringView(keyText, key.size()), valueView, state.lineNumber);
}

namespace {

// Where a line that begins at pos, or the end, the break after it included: the start of the
// next line as forEachLine() finds it.
qsizetype nextLineStart(QByteArrayView bytes, qsizetype pos)
{
    qsizetype next = lineEnd(bytes, pos);
    if (next < bytes.size() && bytes[next] == '\r')
        ++next;
    if (next < bytes.size() && bytes[next] == '\n')
        ++next;
    return next;
}

// The last section line (trimmed) of text before lineStart, the start of a line; null where
// none is. Lines are taken backwards from lineStart, each ending as forEachLine() ends it: a
// CR followed by LF is one line break.
QByteArrayView lastSectionLineBefore(QByteArrayView text, qsizetype lineStart)
{
    while (lineStart > 0) {
        qsizetype end = lineStart - 1; // the line break before lineStart
        if (text[end] == '\n' && end > 0 && text[end - 1] == '\r')
            --end;
        qsizetype start = end;
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r')
            --start;
        const QByteArrayView line = trimmedBlanks(text.sliced(start, end - start));
        if (!line.isEmpty() && line.front() == '[')
            return line;
        lineStart = start;
    }
    return {};
}

} // namespace

std::vector<QByteArrayView> FileStore::linePieces(QByteArrayView bytes, qsizetype count)
{
    std::vector<QByteArrayView> pieces;
    if (bytes.startsWith(Utf16LeMark) || bytes.startsWith(Utf16BeMark))
        return pieces;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= count && start < bytes.size(); ++i) {
        const qsizetype end = i == count
                ? bytes.size()
                : nextLineStart(bytes, std::max(start, qsizetype(qint64(bytes.size()) * i / count)));
        if (end > start)
            pieces.push_back(bytes.sliced(start, end - start));
        start = end;
    }
    return pieces;
}

FileStore FileStore::parsePiece(QByteArrayView bytes, QByteArrayView piece, Encoding encoding,
                                const CodePage &codePage, const ValueVisitor &visit, Utf8Form utf8Form)
{
    Q_ASSERT(codePage.isAsciiCompatible() && encoding != Encoding::Auto);
    const bool keepUtf8 = utf8Form == Utf8Form::AsBytes;
    if (piece.data() == bytes.data())
        return parseBytes(piece, encoding, codePage, visit, keepUtf8);
    // What parseBytes() finds out of the whole file, of this piece alone; joined() puts the
    // pieces' findings together. The byte-order mark is the first piece's.
    QByteArrayView text = bytes;
    if (text.startsWith(Utf8Mark)) {
        text = text.sliced(Utf8Mark.size());
        encoding = Encoding::Utf8;
    }
    FileStore store;
    store.m_keepUtf8 = keepUtf8;
    store.m_holdsNonAscii = holdsByteBeyondAscii(piece);
    if (encoding != Encoding::Utf8)
        store.m_looksLikeUtf8 = store.m_holdsNonAscii && piece.isValidUtf8();
    store.m_readAs = encoding == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Ansi;
    store.m_holdsNul = piece.contains('\0');
    ParseState state;
    if (const QByteArrayView line = lastSectionLineBefore(text, piece.data() - text.data()); !line.isNull()) {
        state.sectionText = codePage.decode(sectionNameBytes(line));
        state.section = state.sectionText;
        state.inSection = true;
    }
    store.parseAsciiCompatibleLines(piece, codePage, encoding == Encoding::Utf8, state, visit);
    store.m_lineCount = state.lineNumber;
    return store;
}

FileStore FileStore::joined(const std::vector<FileStore> &pieces)
{
    if (pieces.empty())
        return {};
    FileStore store;
    const FileStore &first = pieces.front();
    store.m_keepUtf8 = first.m_keepUtf8;
    store.m_readAs = first.m_readAs;
    store.m_utf8Mark = first.m_utf8Mark;
    // The whole is valid UTF-8 where every piece is (they are cut at line breaks).
    bool anyLooksLikeUtf8 = false;
    bool allValidUtf8 = true;
    for (const FileStore &piece : pieces) {
        store.m_invalidUtf8Values += piece.m_invalidUtf8Values;
        store.m_fourByteUtf8 = store.m_fourByteUtf8 || piece.m_fourByteUtf8;
        store.m_holdsNonAscii = store.m_holdsNonAscii || piece.m_holdsNonAscii;
        store.m_holdsNul = store.m_holdsNul || piece.m_holdsNul;
        store.m_holdsText = store.m_holdsText || piece.m_holdsText;
        store.m_lines.comments += piece.m_lines.comments;
        store.m_lines.beforeFirstSection += piece.m_lines.beforeFirstSection;
        store.m_lines.withoutKeyName += piece.m_lines.withoutKeyName;
        store.m_lines.withoutEquals += piece.m_lines.withoutEquals;
        store.m_lineCount += piece.m_lineCount;
        anyLooksLikeUtf8 = anyLooksLikeUtf8 || piece.m_looksLikeUtf8;
        allValidUtf8 = allValidUtf8 && (piece.m_looksLikeUtf8 || !piece.m_holdsNonAscii);
    }
    store.m_looksLikeUtf8 = anyLooksLikeUtf8 && allValidUtf8;
    return store;
}

FileStoreWriter::FileStoreWriter(Encoding encoding, const CodePage &codePage)
    : m_encoding(encoding), m_codePage(codePage)
{
}

void FileStoreWriter::writeValue(const QString &section, const QString &key, const QString &value)
{
    // Values come section by section as a rule, so the section of the last one is tried first.
    if (m_lastSection < 0 || m_sections[m_lastSection].name != section) {
        auto sectionAt = m_sectionIndex.constFind(section);
        if (sectionAt == m_sectionIndex.cend()) {
            sectionAt = m_sectionIndex.insert(section, m_sections.size());
            m_sections.append(FileSection { section, {} });
            m_keyIndex.append(QHash<QString, qsizetype>());
        }
        m_lastSection = *sectionAt;
    }
    FileSection &target = m_sections[m_lastSection];
    QHash<QString, qsizetype> &keys = m_keyIndex[m_lastSection];
    const auto keyAt = keys.constFind(key);
    if (keyAt != keys.cend()) {
        target.entries[*keyAt].value = value;
        return;
    }
    keys.insert(key, target.entries.size());
    target.entries.append(FileEntry { key, value, 0 });
}

QString FileStoreWriter::quotedIfNeeded(const QString &value)
{
    return needsQuotes(value) ? u'"' + value + u'"' : value;
}

QByteArray FileStoreWriter::toBytes() const
{
    FileBytes bytes(m_encoding, m_codePage);
    for (const FileSection &section : m_sections) {
        bytes.startSection(section.name);
        for (const FileEntry &entry : section.entries)
            bytes.appendKey(entry.key, entry.value);
    }
    return bytes.take();
}

FileBytes::FileBytes(Encoding encoding, const CodePage &codePage, bool fourByteUtf8,
                     qsizetype expectedSize, QByteArray room)
    : m_encoder(encoding, codePage, fourByteUtf8), m_bytes(std::move(room))
{
    m_bytes.resize(std::max<qsizetype>(expectedSize, 64));
    if (encoding == Encoding::Unicode)
        append(Utf16LeMark);
}

char *FileBytes::room(qsizetype size)
{
    if (m_bytes.size() - m_size < size)
        m_bytes.resize(std::max(m_size + size, 2 * m_bytes.size()));
    return m_bytes.data() + m_size;
}

void FileBytes::append(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    m_size += bytes.size();
}

void FileBytes::startSection(QStringView name)
{
    m_name.clear();
    m_encoder.appendSectionLine(m_name, name);
    startSection(QByteArrayView(m_name));
}

void FileBytes::startSection(QByteArrayView sectionLine)
{
    append(sectionLine);
    m_empty = false;
}

void FileBytes::appendKey(QStringView key, QStringView value)
{
    m_name.clear();
    m_encoder.appendKeyStart(m_name, key);
    appendKey(QByteArrayView(m_name), value);
}

void FileBytes::appendKey(QByteArrayView keyStart, QStringView value)
{
    const bool quoted = needsQuotes(value);
    const qsizetype valueRoom = m_encoder.valueRoom(value);
    if (valueRoom < 0) {
        // A double-byte code page: no bound on the bytes of a value without encoding it.
        QByteArray line = keyStart.toByteArray();
        m_encoder.appendAscii(line, QLatin1StringView(quoted ? "\"" : ""));
        m_encoder.appendValue(line, value);
        m_encoder.appendAscii(line, QLatin1StringView(quoted ? "\"\r\n" : "\r\n"));
        append(line);
        return;
    }
    // Two quotes and the line break, two bytes each at most.
    char *out = room(keyStart.size() + valueRoom + 8);
    if (!keyStart.isEmpty())
        std::memcpy(out, keyStart.data(), size_t(keyStart.size()));
    out += keyStart.size();
    if (quoted)
        out = m_encoder.writeAscii(out, QLatin1StringView("\""));
    out = m_encoder.writeValue(out, value);
    out = m_encoder.writeAscii(out, QLatin1StringView(quoted ? "\"\r\n" : "\r\n"));
    m_size = out - m_bytes.constData();
}

void FileBytes::appendKeyKeepingBytes(QStringView key, QStringView value, QByteArrayView valueBytes)
{
    m_name.clear();
    m_encoder.appendKeyStart(m_name, key);
    appendKeyKeepingBytes(QByteArrayView(m_name), value, valueBytes);
}

void FileBytes::appendKeyKeepingBytes(QByteArrayView keyStart, QStringView value,
                                      QByteArrayView valueBytes)
{
    const bool quoted = needsQuotes(value);
    append(keyStart);
    if (quoted)
        append("\"");
    append(valueBytes);
    append(quoted ? "\"\r\n" : "\r\n");
}

QByteArray FileBytes::take()
{
    m_bytes.truncate(m_size);
    m_size = 0;
    return std::move(m_bytes);
}

bool FileStoreWriter::writeTo(QIODevice &device) const
{
    return writeInPieces(device, toBytes());
}

bool writeInPieces(QIODevice &device, QByteArrayView bytes)
{
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype done = 0; done < bytes.size(); done += Piece) {
        const qsizetype length = qMin(Piece, bytes.size() - done);
        if (device.write(bytes.data() + done, length) != length)
            return false;
    }
    return true;
}
