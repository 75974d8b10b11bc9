#pragma once

#include "encoding.h"
#include "line_syntax.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// The digest FileStore::digest() gives for these bytes.
QByteArray fileDigest(QByteArrayView bytes);

// fileDigest() of bytes that come in pieces of any size, one after the other: a file read in
// pieces is digested as it is read, without being held whole.
class FileDigester
{
public:
    void add(QByteArrayView bytes);
    QByteArray digest() const;
    // fileDigest(): the bytes hashed where they lie.
    static QByteArray of(QByteArrayView bytes);

private:
    // The bytes are hashed in blocks of this size, each hash seeding the next block's.
    static constexpr qsizetype BlockSize = 256 * 1024;
    void addBlock(QByteArrayView block);
    // With the last block, of less than BlockSize bytes, counted in m_size already.
    QByteArray digestEndingWith(QByteArrayView lastBlock) const;

    QByteArray m_partBlock; // the bytes of the unfinished block
    quint64 m_size = 0;
    size_t m_hash = size_t(0x9E3779B97F4A7C15);
};
// The size of the bytes that gave a digest of fileDigest(); -1 for anything else (an empty
// text, which stands for no file, or another mark).
qint64 digestedSize(QByteArrayView digest);

struct FileEntry
{
    QString key;
    QString value;
    int line = 0; // 1-based line of the key in the file
};

struct FileSection
{
    QString name;
    QList<FileEntry> entries; // in file order; a key may occur more than once
};

// Lines of a file that give no key of the table.
struct IgnoredLines
{
    int comments = 0;
    int beforeFirstSection = 0; // comments and blank lines aside
    int withoutKeyName = 0; // '=' with no name before it
    int withoutEquals = 0;
};

// One language file as read from disk: its sections in file order, each with its keys and
// values. A section that occurs again continues the first one.
//
// Lines may end in CRLF, LF or CR. Blank lines, comment lines (first non-blank character ';'),
// lines before the first section and lines without '=' are ignored. Spaces and tabs around
// names and values are trimmed, and a value wrapped in a matching pair of quotes loses that
// pair. A file beginning with FF FE is UTF-16LE and one beginning with FE FF UTF-16BE, whatever
// the encoding choice; one beginning with the UTF-8 byte-order mark EF BB BF is read as UTF-8
// whatever the choice (the mark itself skipped). Otherwise names are read in the code page, and
// values too unless the choice is UTF-8, where a value that is not valid UTF-8 is read in the
// code page and counted in invalidUtf8Values(). The choice Auto reads a file without a mark
// as UTF-8 when its bytes are valid UTF-8 with characters beyond ASCII, else as ANSI.
class FileStore
{
public:
    // A file that does not exist reads as a file without sections; one that exists but cannot
    // be read does too, and readError() says why. Only regular files are read: a folder, a
    // named pipe or a device is not.
    static FileStore read(const QString &path, Encoding encoding, const CodePage &codePage);
    static FileStore parse(QByteArrayView bytes, Encoding encoding, const CodePage &codePage);

    // Reading without keeping sections, for readers that keep only part of a file: every key is
    // handed to visit(section, key, value, line) in file order, and no name is copied. The
    // names are views into the file's text, valid during the call. The store returned has no
    // sections, only what the read reports (readError(), invalidUtf8Values(), ...).
    using EntryVisitor =
            std::function<void(QStringView section, QStringView key, QString &&value, int line)>;
    static FileStore read(const QString &path, Encoding encoding, const CodePage &codePage,
                          const EntryVisitor &visit);
    static FileStore parse(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                           const EntryVisitor &visit);
    // The same with the value as a view too, valid during the call: no text of its own is made
    // for any value, for readers that copy the values they keep into a buffer of their own.
    using ViewVisitor =
            std::function<void(QStringView section, QStringView key, QStringView value, int line)>;
    // FileDigest::Skipped leaves digest() empty, for a reader that never writes the file back.
    // The file is read in pieces where its encoding allows (a file of an ASCII-compatible code
    // page, with or without UTF-8 values, not the choice Auto), so that a big file is never held
    // whole; a read error can then come after some keys were visited.
    enum class FileDigest { Taken, Skipped };
    static FileStore readViews(const QString &path, Encoding encoding, const CodePage &codePage,
                               const ViewVisitor &visit, FileDigest digesting = FileDigest::Taken);
    static FileStore parseViews(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                const ViewVisitor &visit);
    // A value as readValues() hands it: a UTF-8 value the file holds as well-formed UTF-8
    // (isWellFormedUtf8()) as its bytes, not decoded; any other value as its text.
    struct ValueView
    {
        bool isUtf8 = false;
        QByteArrayView utf8; // where isUtf8: the bytes whose text the value is
        QStringView text; // else
    };
    using ValueVisitor =
            std::function<void(QStringView section, QStringView key, const ValueView &value, int line)>;
    // readViews() for a reader that keeps texts as UTF-8 (Utf8Form::AsBytes), or one that
    // takes them either way (Decoded: every value as text).
    enum class Utf8Form { Decoded, AsBytes };
    static FileStore readValues(const QString &path, Encoding encoding, const CodePage &codePage,
                                const ValueVisitor &visit, FileDigest digesting, Utf8Form utf8Form);
    static FileStore parseValues(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                 const ValueVisitor &visit, Utf8Form utf8Form = Utf8Form::AsBytes);

    // One file's bytes parsed in pieces on several threads at once: linePieces() cuts them at
    // line breaks into at most `count` pieces of about the same size, in file order (none for
    // bytes that begin with a UTF-16 byte-order mark); parsePiece() parses one of them as the
    // part of the file it is, and joined() gives the store of the whole file from the stores of
    // all pieces in file order. Only for an ASCII-compatible code page and not the choice Auto.
    // The line numbers a piece hands on count from the piece's first line; lineCount() of the
    // pieces before it is what they are offset by in the whole file.
    static std::vector<QByteArrayView> linePieces(QByteArrayView bytes, qsizetype count);
    // parseValues() of `piece` of `bytes`: a piece after the first begins in the section of the
    // last section line before it.
    static FileStore parsePiece(QByteArrayView bytes, QByteArrayView piece, Encoding encoding,
                                const CodePage &codePage, const ValueVisitor &visit, Utf8Form utf8Form);
    static FileStore joined(const std::vector<FileStore> &pieces);

    const QList<FileSection> &sections() const { return m_sections; }
    int invalidUtf8Values() const { return m_invalidUtf8Values; }
    // In UTF-8 mode: whether a value holds a character outside the Basic Multilingual Plane as
    // one four-byte sequence (the design's writer makes two three-byte ones).
    bool usesFourByteUtf8() const { return m_fourByteUtf8; }
    bool isUtf16() const { return m_utf16; }
    // What the values were read as: Unicode for UTF-16, Utf8, or Ansi (a file without a
    // byte-order mark when the choice is UNICODE included).
    Encoding readAs() const { return m_readAs; }
    // A file read as ANSI whose bytes are valid UTF-8 with characters beyond ASCII: most likely
    // a UTF-8 file read in the wrong encoding.
    bool looksLikeUtf8() const { return m_looksLikeUtf8; }
    // A file without a UTF-16 byte-order mark that holds bytes beyond ASCII.
    bool holdsNonAscii() const { return m_holdsNonAscii; }
    bool hasUtf8Mark() const { return m_utf8Mark; }
    const IgnoredLines &ignoredLines() const { return m_lines; }
    // The lines parsed, as the line numbers handed on count them (of a piece: its own).
    int lineCount() const { return m_lineCount; }
    // A NUL byte (a NUL character in a UTF-16 file) says the file is no text file at all.
    bool holdsNul() const { return m_holdsNul; }
    // Whether the file holds anything besides blanks and line breaks: comments and lines that
    // are no key count, so a file with text but no key can be told from an empty one.
    bool holdsText() const { return m_holdsText; }
    // A digest of the bytes read, to notice later that the file changed; empty when the file
    // did not exist or could not be read.
    QByteArray digest() const { return m_digest; }
    // True when a UTF-16 file has an odd number of bytes; the last byte is ignored.
    bool hasTrailingByte() const { return m_trailingByte; }
    QString readError() const { return m_readError; }

private:
    // In UTF-8 mode: the code page the text was decoded in, and the bytes it was decoded from
    // when each character came from one byte (else null).
    struct Utf8Values
    {
        const CodePage *codePage = nullptr;
        QByteArrayView bytes;
    };
    // Where a parse stands between lines, and the room the names and values of a line are
    // decoded in.
    struct ParseState
    {
        bool inSection = false;
        QStringView section;
        int lineNumber = 0;
        QString sectionText;
        // Where values are handed on as their bytes: the bytes being parsed are well-formed
        // UTF-8 without four-byte sequences, and so is each value (cut from them at ASCII
        // bytes), with nothing to note.
        bool plainUtf8 = false;
        std::vector<char16_t> key;
        std::vector<char16_t> value;
    };
    // The reading behind readViews() and readValues(); keepUtf8: values as readValues() hands
    // them.
    static FileStore readFile(const QString &path, Encoding encoding, const CodePage &codePage,
                              const ValueVisitor &visit, FileDigest digesting, bool keepUtf8);
    static FileStore parseBytes(QByteArrayView bytes, Encoding encoding, const CodePage &codePage,
                                const ValueVisitor &visit, bool keepUtf8);
    void parseText(QStringView text, const Utf8Values &utf8, const ValueVisitor &visit);
    // Decodes and parses one line at a time, for a code page of one byte per character: the
    // decoded text of a big file would cost twice its bytes.
    void parseSingleByteLines(
            QByteArrayView bytes, const CodePage &codePage, bool utf8Values, const ValueVisitor &visit);
    // For an ASCII-compatible page: finds a line's parts in its bytes and decodes only the
    // names and the value, each straight from its bytes.
    void parseAsciiCompatibleLines(QByteArrayView bytes, const CodePage &codePage, bool utf8Values,
                                   ParseState &state, const ValueVisitor &visit);
    // What parseViews() finds out before parsing, for an ASCII-compatible page: whether the
    // bytes hold bytes beyond ASCII or NUL, and are valid UTF-8 (where that tells anything).
    void noteBytes(QByteArrayView bytes, bool utf8Values, bool &validUtf8);
    // readViews() of an open file without a UTF-16 byte-order mark in pieces that end at a line
    // break.
    // digester, where given, takes every byte read.
    static FileStore readInPieces(QIODevice &file, Encoding encoding, const CodePage &codePage,
                                  const ValueVisitor &visit, bool keepUtf8, FileDigester *digester);
    void parseLineBytes(QByteArrayView rawLine, const CodePage &codePage, bool utf8Values,
                        ParseState &state, const ValueVisitor &visit);
    // One line, without its line break; text is what the line is part of.
    void parseLine(QStringView text, QStringView line, ParseState &state, const Utf8Values &utf8,
                   const ValueVisitor &visit);
    // The value as stored: in UTF-8 mode decoded from its bytes (into room), unless they are no
    // UTF-8; else the value itself.
    QStringView valueText(QStringView text, QStringView value, const Utf8Values &utf8,
                          std::vector<char16_t> &room);
    // In UTF-8 mode: the value's bytes decoded into room, or in the code page where they are
    // no UTF-8 (a single-byte page).
    QStringView decodeUtf8Value(QByteArrayView bytes, const CodePage &codePage, std::vector<char16_t> &room);
    // Runs a reading that visits entries and keeps them as sections.
    static FileStore collected(const std::function<FileStore(const ViewVisitor &)> &reading);

    QList<FileSection> m_sections;
    bool m_keepUtf8 = false; // values as readValues() hands them
    int m_invalidUtf8Values = 0;
    bool m_fourByteUtf8 = false;
    bool m_utf16 = false;
    Encoding m_readAs = Encoding::Ansi;
    bool m_looksLikeUtf8 = false;
    bool m_holdsNonAscii = false;
    bool m_utf8Mark = false;
    IgnoredLines m_lines;
    int m_lineCount = 0;
    bool m_trailingByte = false;
    bool m_holdsNul = false;
    bool m_holdsText = false;
    QByteArray m_digest;
    QString m_readError;
};

// Builds one language file the way the profile functions write one: a key written again in
// its section changes its value in place, a new key goes to the end of its section, a new
// section to the end of the file. Lines end in CRLF; UNICODE files begin with FF FE.
class FileStoreWriter
{
public:
    FileStoreWriter(Encoding encoding, const CodePage &codePage);

    void writeValue(const QString &section, const QString &key, const QString &value);
    bool isEmpty() const { return m_sections.isEmpty(); }

    QByteArray toBytes() const;
    // Writes in pieces, so that a device failing part way is noticed; false on any failure.
    bool writeTo(QIODevice &device) const;

    // Values the reader would change (surrounding blanks, a pair of quotes) go inside quotes.
    static QString quotedIfNeeded(const QString &value);

private:
    Encoding m_encoding;
    const CodePage &m_codePage;
    QList<FileSection> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;
    QList<QHash<QString, qsizetype>> m_keyIndex;
    qsizetype m_lastSection = -1; // the section the last value went to
};

// The bytes of one language file in FileStoreWriter's layout, built as the keys come, without
// keeping any name. For keys that come section by section, each section once and no key twice
// in it (the rows of a table sorted by section and key, checked for repeated names), the bytes
// are what writeValue() for each key and toBytes() give.
class FileBytes
{
public:
    // A UNICODE file begins with FF FE. fourByteUtf8: see LineSyntax::LineEncoder. expectedSize:
    // the room taken at first (it grows as needed), in `room` where that has it: the bytes of
    // an earlier file, whose memory take() hands on.
    FileBytes(Encoding encoding, const CodePage &codePage, bool fourByteUtf8 = false,
              qsizetype expectedSize = 0, QByteArray room = {});

    void startSection(QStringView name);
    void appendKey(QStringView key, QStringView value);
    // A key whose value keeps the bytes it was read from (value is what they were read as).
    void appendKeyKeepingBytes(QStringView key, QStringView value, QByteArrayView valueBytes);

    // The same with the names already encoded, for names that many files share: the section
    // line as LineEncoder::appendSectionLine() writes it, the key's start as appendKeyStart().
    void startSection(QByteArrayView sectionLine);
    void appendKey(QByteArrayView keyStart, QStringView value);
    void appendKeyKeepingBytes(QByteArrayView keyStart, QStringView value, QByteArrayView valueBytes);

    // True while no section is started.
    bool isEmpty() const { return m_empty; }
    QByteArray take();

private:
    // Room for `size` more bytes after the m_size written.
    char *room(qsizetype size);
    void append(QByteArrayView bytes);

    LineSyntax::LineEncoder m_encoder;
    // The bytes are written into m_bytes's room; the first m_size of it are the file's.
    QByteArray m_bytes;
    qsizetype m_size = 0;
    QByteArray m_name; // a name being encoded, kept for its room
    bool m_empty = true;
};

// Writes the bytes in pieces, so that a device failing part way is noticed; false on any
// failure.
bool writeInPieces(QIODevice &device, QByteArrayView bytes);
