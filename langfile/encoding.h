#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

// The encoding chosen for a whole file list; the numbers are the items of the window's
// encoding choice. Auto is for reading only (the command line's choice): each file is read as
// its bytes tell (FileStore).
enum class Encoding { Ansi = 0, Unicode = 1, Utf8 = 2, Auto = 3 };

// "ansi", "unicode", "utf-8" (any case; "utf8" too) as on the command line; never Auto.
std::optional<Encoding> encodingFromName(QStringView name);
QString encodingName(Encoding encoding);

// The legacy 8-bit (or double-byte) code page that stands for the system's ANSI code page.
//
// Decoding is lossless: a byte the code page leaves undefined decodes to U+DC00 + byte (a lone
// low surrogate), which encoding turns back into that byte, so a name or value read in ANSI
// mode is written back byte for byte. Bytes 0x80..0x9F that the code page leaves undefined
// decode to the C1 control of the same number where the code page's own converter does so
// (windows-1252 0x81 -> U+0081), which is what Windows does too.
//
// decode, encode and canEncode only read a single-byte page, so threads may share one; a
// double-byte page keeps Qt's converter state, so each thread needs its own.
class CodePage
{
public:
    // An invalid code page when Qt has no converter of that name.
    explicit CodePage(const QString &name);
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    // The code page Windows uses as ANSI code page for the locale's language.
    static QString defaultNameFor(const QLocale &locale);

    bool isValid() const;
    QString name() const { return m_name; }

    QString decode(QByteArrayView bytes) const;
    // decode() into text, which keeps its room: decoding line after line into one text
    // allocates only for the longest line. Single-byte code pages only.
    void decodeSingleByte(QByteArrayView bytes, QString &text) const;
    // decode() into out, which has room for one character per byte. Single-byte code pages only.
    void decodeSingleByte(QByteArrayView bytes, char16_t *out) const;
    // Characters the code page lacks become '?'; lossCount (if given) is incremented once per
    // such character.
    QByteArray encode(QStringView text, int *lossCount = nullptr) const;
    // encode(), appended to out.
    void appendEncoded(QByteArray &out, QStringView text, int *lossCount = nullptr) const;
    // encode() written at out, which has room for one byte per code unit; returns the end of
    // the bytes. Single-byte code pages only.
    char *writeSingleByte(char *out, QStringView text, int *lossCount = nullptr) const;
    bool canEncode(QStringView text) const;
    // In a single-byte code page character i of a decoded text came from byte i.
    bool isSingleByte() const { return m_singleByte; }
    // A single-byte page that decodes every byte below 0x80 to the same code point: the
    // line breaks, blanks, '=', ';', brackets and quotes of a line can then be found in its
    // bytes, and no byte from 0x80 decodes to a character below U+0080.
    bool isAsciiCompatible() const { return m_asciiCompatible; }

private:
    struct Converters;
    QString decodeMultiByte(QByteArrayView bytes) const;
    QByteArray encodeMultiByte(QStringView text, int *lossCount) const;
    QByteArray encodeCodePoint(QStringView codePoint) const;
    // Single-byte pages: the byte for the code point at text[i] + 1, or 0 when there is none.
    quint16 singleByteFor(QStringView text, qsizetype i) const;
    bool buildSingleByteTables();
    void findRemappedAscii();
    bool holdsRemappedAscii(QByteArrayView bytes) const;
    bool holdsRemappedAscii(QStringView text) const;

    QString m_name;
    std::unique_ptr<Converters> m_converters;
    bool m_singleByte = false;
    bool m_asciiCompatible = false;
    std::array<char16_t, 256> m_toUnicode {};
    // Unicode code unit -> byte + 1; 0 where the code page has no single byte for it.
    std::vector<quint16> m_fromUnicode;
    // Bytes below 0x80 that Qt's converter does not map to themselves (double-byte pages).
    std::bitset<0x80> m_remappedAscii;
};

// UTF-8 as language files use it: each UTF-16 code unit encoded on its own, so a character
// outside the Basic Multilingual Plane becomes two three-byte sequences.
QByteArray encodeUtf8PerCodeUnit(QStringView text);
void appendUtf8PerCodeUnit(QByteArray &out, QStringView text);
// UTF-8 as other tools write it: a surrogate pair becomes one four-byte sequence (an unpaired
// surrogate still three bytes of its own, so that it survives).
void appendUtf8Standard(QByteArray &out, QStringView text);
// The two written at out, which has room for three bytes per code unit; they return the end of
// the bytes.
char *writeUtf8PerCodeUnit(char *out, QStringView text);
char *writeUtf8Standard(char *out, QStringView text);
// Accepts one-, two- and three-byte sequences (surrogates encoded on their own included) and
// standard four-byte sequences; nullopt for anything else (bad or missing continuation bytes,
// overlong forms, bytes that cannot start a sequence).
std::optional<QString> decodeUtf8(QByteArrayView bytes);
// decodeUtf8() into text, which keeps its room from call to call; false (text then undefined)
// where decodeUtf8() gives nullopt. fourByte (if given) is set when a four-byte sequence occurs.
bool decodeUtf8(QByteArrayView bytes, QString &text, bool *fourByte = nullptr);
// decodeUtf8() into out, which has room for one code unit per byte: the number of code units,
// or -1 where decodeUtf8() gives nullopt.
qsizetype decodeUtf8(QByteArrayView bytes, char16_t *out, bool *fourByte = nullptr);
// Whether the bytes are UTF-8 as the standard has it: what decodeUtf8() accepts, less the
// surrogates encoded on their own, so that their text written as UTF-8 again gives the same
// bytes. fourByte (if given) is set when a four-byte sequence occurs.
bool isWellFormedUtf8(QByteArrayView bytes, bool *fourByte = nullptr);
// The same, one character at a time (where SSE2 is missing, and to test the other against).
bool isWellFormedUtf8PerCharacter(QByteArrayView bytes, bool *fourByte = nullptr);
