#pragma once

#include "encoding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A language file line by line, as FileStore reads it, so that it can be written back changing
// only what the table changed: every line keeps its bytes (or, in another encoding, its text)
// unless its key's value changed or the key is gone.
class FileLayout
{
public:
    // The form the bytes are in: a UTF-16 file by its byte-order mark, any other file in the
    // encoding choice it was read with (UNICODE reads it as ANSI).
    enum class Form { Ansi, Utf8, Utf16Le, Utf16Be };

    // readAs: the encoding choice, as FileStore::read takes it.
    static FileLayout parse(const QByteArray &bytes, Encoding readAs, const CodePage &codePage);

    Form form() const { return m_form; }
    bool hasUtf8Mark() const { return m_utf8Mark; }
    bool usesFourByteUtf8() const { return m_fourByteUtf8; }
    const QByteArray &bytes() const { return m_bytes; }

    // The value's bytes as the file holds them when it was read with the ANSI fallback (not
    // valid UTF-8 in UTF-8 mode) and still reads as value; else nullopt.
    std::optional<QByteArray> keptValueBytes(const QString &section, const QString &key,
                                             QStringView value) const;
    bool hasKeptValueBytes() const { return m_keptValues > 0; }

private:
    friend class LayoutEdit;

    enum class Kind { Blank, Comment, Section, Key, Other };
    // A stretch of m_text: the file's texts live there, one after the other, so that a big file
    // costs a few allocations rather than several per line.
    struct Piece
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    struct Line
    {
        qsizetype start = 0; // in units of the form: bytes, or UTF-16 code units
        qsizetype length = 0;
        char ending = 0; // its line break: 0 none, '\n', '\r', or 'c' for CRLF
        Kind kind = Kind::Blank;
        int section = -1; // the section it stands in (or opens)
        int key = -1; // Key lines: index into m_keys
        Piece text; // every line but Key lines: its text, for writing it in another encoding
    };
    // A key line: prefix is the line up to its value (blanks, the key, '=', blanks), rest the
    // value as written (quotes and trailing blanks included), value the part the reader takes.
    struct KeyLine
    {
        Piece prefix;
        Piece name; // the key's name, trimmed: within prefix
        Piece rest;
        qsizetype valueStart = 0; // within rest
        qsizetype valueLength = 0;
        qsizetype prefixUnits = 0; // the prefix's length in units of the form
        int line = 0;
        int first = -1; // a later copy of a key: the index of its first line, else -1
        size_t hash = 0; // nameHash() of its name, then (once indexed) with its sectionHash()
        bool keptBytes = false; // read with the ANSI fallback
        bool fourByteUtf8 = false; // its value's bytes hold a four-byte UTF-8 sequence
        QByteArray restBytes; // when keptBytes: the bytes of rest
        QByteArray valueBytes; // when keptBytes: the bytes of the value
    };
    struct Section
    {
        QString name;
        int lastHeader = -1;
        int lastKey = -1;
    };
    QStringView text(Piece piece) const { return QStringView(m_text).sliced(piece.start, piece.length); }
    QStringView value(const KeyLine &key) const
    {
        return text(key.rest).sliced(key.valueStart, key.valueLength);
    }
    Piece appendText(QStringView text);
    char16_t *units() { return reinterpret_cast<char16_t *>(m_text.data()); }
    int sectionOf(const QString &name) const { return m_sectionIndex.value(name, -1); }
    static size_t nameHash(QStringView key);
    static size_t sectionHash(int section);
    // The index into m_keys of the first line of the key, or -1 (also for section -1).
    int firstKeyLine(int section, QStringView key) const;
    // Once every line is read (m_text no longer grows): tells later copies of keys from first
    // ones and indexes the first ones by name.
    void indexKeys();

    // The lines of text: the decoded UTF-16 file, or the bytes of a single-byte code page, each
    // line decoded in its place in m_text.
    template <typename Text>
    void parseLines(Text text, const CodePage &codePage);
    // Room for the lines of a text of so many units.
    void reserveLines(qsizetype units);
    // piece: the line's text in m_text; lineBytes: its bytes, null in a UTF-16 file.
    void parseLine(Piece piece, QByteArrayView lineBytes, qsizetype start, qsizetype length,
                   char ending, const CodePage &codePage);
    KeyLine keyLine(Piece piece, QByteArrayView lineBytes, int index, const CodePage &codePage);
    // The value text of a stretch of a line, decoded in the code page in piece: in UTF-8 form
    // decoded as UTF-8 where it is valid (in its place in a single-byte code page, else
    // appended), else the piece; keptBytes tells the fallback. bytes: the stretch's bytes, or
    // null to take the piece encoded in the code page.
    Piece valueText(Piece piece, QByteArrayView bytes, const CodePage &codePage, bool *keptBytes);
    // nullopt (and nothing appended) where the bytes are not valid UTF-8.
    std::optional<Piece> appendUtf8(QByteArrayView bytes);
    int sectionIndex(QStringView name);
    QByteArrayView unitsBytes(qsizetype start, qsizetype length) const;
    int unitSize() const { return m_form == Form::Utf16Le || m_form == Form::Utf16Be ? 2 : 1; }

    QByteArray m_bytes;
    Form m_form = Form::Ansi;
    qsizetype m_textStart = 0; // where the lines begin, after a byte-order mark
    bool m_utf8Mark = false;
    bool m_singleByte = true; // the code page, for files not in UTF-16
    bool m_fourByteUtf8 = false;
    bool m_finalBreak = true; // false when the last line has no line break
    QLatin1StringView m_ending { "\r\n" }; // the first line break of the file
    int m_keptValues = 0;
    bool m_inSection = false;
    int m_currentSection = -1;
    QString m_text; // the pieces
    std::vector<Line> m_lines;
    std::vector<KeyLine> m_keys;
    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex;
    // The first line of each key by its hash: open addressing, index into m_keys + 1, 0 free.
    std::vector<int> m_firstKey;
};

// The new contents of one file: told the value of every key its column holds, in row order,
// it gives the file's bytes with what changed and what is new; keys it was not told are gone.
// Values are views: they must stay valid until bytes() is called.
class LayoutEdit
{
public:
    explicit LayoutEdit(const FileLayout &layout);

    void setValue(const QString &section, const QString &key, QStringView value);

    // A key whose value changed rewrites only its line, a key that is gone loses its lines
    // (later copies included, which would be read in its place), a new key goes after the last
    // key line of its section, a new section to the end of the file. In another encoding than
    // the file's every line is written in that encoding. fourByteUtf8: see LineEncoder.
    // lostCharacters (if given) counts the characters of lines that hold no value of the table
    // (comments, section lines, later copies of keys, other lines) that the code page lacks and
    // were written as '?'.
    QByteArray bytes(Encoding encoding, const CodePage &codePage, bool fourByteUtf8,
                     int *lostCharacters = nullptr) const;

private:
    struct Added
    {
        QString key;
        QStringView value;
    };
    struct NewSection
    {
        QString name;
        QList<Added> keys;
    };

    // The index into the layout's key lines of the key, or -1.
    int keyLineOf(int section, QStringView key) const;

    const FileLayout &m_layout;
    int m_lastFound = -1; // the key line of the last value found in the layout
    // The section the last value was in (rows come section by section) and its index.
    QString m_lastSection;
    int m_lastSectionIndex = -1;
    std::vector<std::optional<QStringView>> m_values; // by key line of the layout
    std::vector<QList<Added>> m_addedTo; // by section of the layout
    QList<NewSection> m_newSections;
    QHash<QString, qsizetype> m_newSectionIndex;
};
