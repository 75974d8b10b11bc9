#include "file_store.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Decodes UTF-16 code unit by code unit, so that unpaired surrogates survive.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, in += 2)
        out[i] = bigEndian ? char16_t(in[0] << 8 | in[1]) : char16_t(in[1] << 8 | in[0]);
    return text;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

const QByteArrayView Utf16LeMark("\xFF\xFE", 2);
const QByteArrayView Utf16BeMark("\xFE\xFF", 2);
const QByteArrayView Utf8Mark("\xEF\xBB\xBF", 3);

bool holdsTextBesidesBlanks(QStringView text)
{
    for (const QChar c : text) {
        if (!isBlank(c) && c != u'\r' && c != u'\n')
            return true;
    }
    return false;
}

} // namespace

QByteArray fileDigest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

FileStore FileStore::read(const QString &path, Encoding encoding, const CodePage &codePage)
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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        store.m_readError = file.errorString();
        return store;
    }
    store = parse(bytes, encoding, codePage);
    store.m_digest = fileDigest(bytes);
    return store;
}

FileStore FileStore::parse(QByteArrayView bytes, Encoding encoding, const CodePage &codePage)
{
    FileStore store;
    if (bytes.startsWith(Utf16LeMark) || bytes.startsWith(Utf16BeMark)) {
        store.m_utf16 = true;
        store.m_trailingByte = bytes.size() % 2 != 0;
        const bool bigEndian = bytes.startsWith(Utf16BeMark);
        const QString text = decodeUtf16(bytes.sliced(2), bigEndian);
        store.m_holdsNul = text.contains(QChar(0));
        store.parseText(text, nullptr);
        return store;
    }
    if (bytes.startsWith(Utf8Mark))
        bytes = bytes.sliced(Utf8Mark.size());
    store.m_holdsNul = bytes.contains('\0');
    store.parseText(codePage.decode(bytes), encoding == Encoding::Utf8 ? &codePage : nullptr);
    return store;
}

FileSection &FileStore::section(const QString &name)
{
    const auto found = m_sectionIndex.constFind(name);
    if (found != m_sectionIndex.cend())
        return m_sections[*found];
    m_sectionIndex.insert(name, m_sections.size());
    m_sections.append(FileSection { name, {} });
    return m_sections.back();
}

// utf8ValuesCodePage: when set, values were decoded in that code page but hold UTF-8 bytes.
void FileStore::parseText(QStringView text, const CodePage *utf8ValuesCodePage)
{
    m_holdsText = holdsTextBesidesBlanks(text);
    FileSection *current = nullptr;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = trimmedBlanks(text.sliced(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\n')
            ++pos;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            current = &section(trimmedBlanks(line.sliced(1, close - 1)).toString());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0)
            continue;
        const QStringView key = trimmedBlanks(line.first(equals));
        if (key.isEmpty())
            continue;
        const QStringView value = unquoted(trimmedBlanks(line.sliced(equals + 1)));
        QString valueText = value.toString();
        if (utf8ValuesCodePage && !isAscii(value)) {
            std::optional<QString> decoded = decodeUtf8(utf8ValuesCodePage->encode(value));
            if (decoded)
                valueText = std::move(*decoded);
            else
                ++m_invalidUtf8Values;
        }
        current->entries.append(FileEntry { key.toString(), std::move(valueText), lineNumber });
    }
}

FileStoreWriter::FileStoreWriter(Encoding encoding, const CodePage &codePage)
    : m_encoding(encoding), m_codePage(codePage)
{
}

void FileStoreWriter::writeValue(const QString &section, const QString &key, const QString &value)
{
    auto sectionAt = m_sectionIndex.constFind(section);
    if (sectionAt == m_sectionIndex.cend()) {
        sectionAt = m_sectionIndex.insert(section, m_sections.size());
        m_sections.append(FileSection { section, {} });
        m_keyIndex.append(QHash<QString, qsizetype>());
    }
    FileSection &target = m_sections[*sectionAt];
    QHash<QString, qsizetype> &keys = m_keyIndex[*sectionAt];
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
    if (value.isEmpty())
        return value;
    const bool blankEdge = isBlank(value.front()) || isBlank(value.back());
    const bool quotedPair = value.size() >= 2 && isQuote(value.front())
            && value.front() == value.back();
    return blankEdge || quotedPair ? u'"' + value + u'"' : value;
}

void FileStoreWriter::append(QByteArray &out, QStringView text, bool isValue) const
{
    switch (m_encoding) {
    case Encoding::Unicode:
        for (const QChar c : text) {
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        return;
    case Encoding::Utf8:
        out += isValue ? encodeUtf8PerCodeUnit(text) : m_codePage.encode(text);
        return;
    case Encoding::Ansi:
        break;
    }
    out += m_codePage.encode(text);
}

// A name read in a double-byte code page may end in a lead byte without its trail byte (kept
// as a byte of its own). Written right before ']' or '=' it could pair with that character and
// read back as another one; a blank in between, which the reader trims, keeps them apart.
void FileStoreWriter::appendName(QByteArray &out, QStringView name, char16_t next) const
{
    append(out, name, false);
    if (m_encoding == Encoding::Unicode || name.isEmpty() || !name.back().isLowSurrogate())
        return;
    const QString followed = m_codePage.decode(m_codePage.encode(name) + char(next));
    if (!followed.endsWith(QChar(next)))
        out += ' ';
}

QByteArray FileStoreWriter::toBytes() const
{
    QByteArray out;
    if (m_encoding == Encoding::Unicode)
        out += Utf16LeMark.toByteArray();
    for (const FileSection &section : m_sections) {
        append(out, u"[", false);
        appendName(out, section.name, u']');
        append(out, u"]\r\n", false);
        for (const FileEntry &entry : section.entries) {
            appendName(out, entry.key, u'=');
            append(out, u"=", false);
            append(out, quotedIfNeeded(entry.value), true);
            append(out, u"\r\n", false);
        }
    }
    return out;
}

bool FileStoreWriter::writeTo(QIODevice &device) const
{
    const QByteArray bytes = toBytes();
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype done = 0; done < bytes.size(); done += Piece) {
        const qsizetype length = qMin(Piece, bytes.size() - done);
        if (device.write(bytes.constData() + done, length) != length)
            return false;
    }
    return true;
}
