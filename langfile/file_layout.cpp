/*
 * Splits a language file into lines that remember their position in the original bytes, then
 * writes an edited copy that disturbs the rest as little as possible. FileLayout::parse() finds
 * the encoding form, cuts the lines, sorts them into kinds and ends with a hash index over section
 * and key name. A LayoutEdit is built on the finished layout: setValue() files each value under an
 * existing key line, an existing section or a new section, and bytes() walks the lines once to
 * merge them. Line positions count file units after the byte order mark, while Pieces point into
 * the decoded text m_text.
 */
#include "file_layout.h"

#include "line_syntax.h"

#include <algorithm>
#include <type_traits>

using namespace LineSyntax;

namespace {

// Line breaks are stored as one char, with 'c' for the pair CR LF and 0 for a last line without a
// break. The result counts units, not bytes, so a caller that needs bytes multiplies by
// unitSize().
qsizetype endingUnits(char ending)
{
    return ending == 'c' ? 2 : ending ? 1 : 0;
}

QLatin1StringView endingText(char ending)
{
    switch (ending) {
    case '\n':
        return QLatin1StringView("\n");
    case '\r':
        return QLatin1StringView("\r");
    case 'c':
        return QLatin1StringView("\r\n");
    default:
        return {};
    }
}

// Only meaningful for bytes already known to decode as UTF-8: there a byte from 0xF0 up can only
// be the lead byte of a four-byte sequence. In code page text such a byte is an ordinary
// character, which is why keyLine() tests keptBytes first.
bool holdsFourByteSequence(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) >= 0xF0; });
}

} // namespace

// A UTF-16 mark outranks readAs. Without one, readAs decides between UTF-8 and ANSI, and lines are
// first decoded through the code page in either case; valueText() later replaces values and
// comments by their UTF-8 reading.
FileLayout FileLayout::parse(const QByteArray &bytes, Encoding readAs, const CodePage &codePage)
{
    FileLayout layout;
    layout.m_bytes = bytes;
    const QByteArrayView all(bytes);
    const bool bigEndian = all.startsWith(Utf16BeMark);
    if (all.startsWith(Utf16LeMark) || bigEndian) {
        layout.m_form = bigEndian ? Form::Utf16Be : Form::Utf16Le;
        layout.m_textStart = 2;
        // The lines' texts are pieces of the decoded file itself.
        layout.m_text = decodeUtf16(all.sliced(2), bigEndian);
        layout.parseLines(QStringView(layout.m_text), codePage);
    } else {
        layout.m_utf8Mark = all.startsWith(Utf8Mark);
        layout.m_textStart = layout.m_utf8Mark ? Utf8Mark.size() : 0;
        // A UTF-8 mark is remembered and skipped but does not choose the form: only readAs does,
        // and whatever is not Utf8, Auto included, counts as ANSI here.
        layout.m_form = readAs == Encoding::Utf8 ? Form::Utf8 : Form::Ansi;
        layout.m_singleByte = codePage.isSingleByte();
        const QByteArrayView text = all.sliced(layout.m_textStart);
        if (layout.m_singleByte) {
            layout.m_text.resize(text.size()); // a unit per byte: each line decoded in its place
            layout.parseLines(text, codePage);
        } else {
            layout.m_text.reserve(text.size());
            layout.reserveLines(text.size());
            QString line;
            // A double-byte page gives fewer characters than bytes, so text and byte positions
            // drift apart. Each decoded line is therefore appended to m_text as its own piece,
            // while start and length still count bytes of the file.
            splitLines(text, [&](qsizetype start, qsizetype length, char ending) {
                const QByteArrayView lineBytes = text.sliced(start, length);
                line = codePage.decode(lineBytes);
                layout.parseLine(layout.appendText(line), lineBytes, start, length, ending, codePage);
            });
        }
    }
    // Needs all lines and keys in place, since it compares key names through their pieces and
    // reads the section of each key's line.
    layout.indexKeys();
    // An empty file counts as having a final break, so bytes() keeps the break after the last line
    // it adds to such a file.
    layout.m_finalBreak = layout.m_lines.empty() || layout.m_lines.back().ending != 0;
    // The first break in the file becomes the one used for added lines; in a file of mixed breaks
    // the later kinds stay only on their own lines.
    for (const Line &line : layout.m_lines) {
        if (line.ending) {
            layout.m_ending = endingText(line.ending);
            break;
        }
    }
    return layout;
}

void FileLayout::reserveLines(qsizetype units)
{
    // Lines of language files are rarely shorter; more only take longer.
    constexpr qsizetype ShortLine = 24;
    m_lines.reserve(size_t(units / ShortLine + 1));
    m_keys.reserve(size_t(units / ShortLine + 1));
}

// With a QStringView the text is m_text itself and nothing is left to decode. With bytes, a
// single-byte page puts byte i at unit i of m_text, so the same start and length serve as piece
// and as file position.
template <typename Text>
void FileLayout::parseLines(Text text, const CodePage &codePage)
{
    reserveLines(text.size());
    splitLines(text, [&](qsizetype start, qsizetype length, char ending) {
        const Piece piece { start, length };
        if constexpr (std::is_same_v<Text, QStringView>) {
            parseLine(piece, {}, start, length, ending, codePage);
        } else {
            const QByteArrayView lineBytes = text.sliced(start, length);
            codePage.decodeSingleByte(lineBytes, units() + start);
            parseLine(piece, lineBytes, start, length, ending, codePage);
        }
    });
}

// Headers that repeat a name share one index, so their keys belong to one section. The two -1
// values mean no header line and no key line yet; parseLine() fills them with line numbers.
int FileLayout::sectionIndex(QStringView name)
{
    const QString text = name.toString();
    auto found = m_sectionIndex.constFind(text);
    if (found == m_sectionIndex.cend()) {
        found = m_sectionIndex.insert(text, int(m_sections.size()));
        m_sections.append(Section { text, -1, -1 });
    }
    return *found;
}

FileLayout::Piece FileLayout::appendText(QStringView text)
{
    const Piece piece { m_text.size(), text.size() };
    m_text.append(text);
    return piece;
}

// Gives the piece that holds the UTF-8 reading of a value or comment, or the piece unchanged when
// it is ASCII, the form is not UTF-8 or the bytes are not valid UTF-8. Only the last case sets
// keptBytes. Null bytes ask a double-byte page to recover them by encoding the text again.
FileLayout::Piece FileLayout::valueText(Piece piece, QByteArrayView bytes, const CodePage &codePage,
                                        bool *keptBytes)
{
    if (m_form != Form::Utf8 || isAscii(text(piece)))
        return piece;
    if (m_singleByte) {
        // The piece has a unit per byte: room to decode the bytes as UTF-8 in its place.
        Q_ASSERT(bytes.size() == piece.length);
        char16_t *out = units() + piece.start;
        const qsizetype decoded = decodeUtf8(bytes, out);
        if (decoded >= 0)
            return Piece { piece.start, decoded };
        // The failed attempt may already have overwritten some units, so the code page text has to
        // be restored before the piece is returned.
        codePage.decodeSingleByte(bytes, out);
    } else {
        const QByteArray encoded = bytes.isNull() ? codePage.encode(text(piece)) : QByteArray();
        if (const std::optional<Piece> utf8 = appendUtf8(bytes.isNull() ? QByteArrayView(encoded) : bytes))
            return *utf8;
    }
    if (keptBytes)
        *keptBytes = true;
    return piece;
}

// UTF-8 never decodes to more units than it has bytes (four bytes give two units), so growing by
// the byte count is enough. The surplus is cut off afterwards, and on failure m_text returns to
// its old length. Growing may move the text, so views taken before the call must not be used after
// it.
std::optional<FileLayout::Piece> FileLayout::appendUtf8(QByteArrayView bytes)
{
    const qsizetype start = m_text.size();
    m_text.resize(start + bytes.size());
    const qsizetype decoded = decodeUtf8(bytes, units() + start);
    m_text.resize(start + std::max<qsizetype>(decoded, 0));
    if (decoded < 0)
        return std::nullopt;
    return Piece { start, decoded };
}

// Must run in file order: m_currentSection and m_inSection carry the last header seen over to the
// lines below it. A key line before the first header becomes Other, so it gets no KeyLine and is
// kept by bytes() like a comment.
void FileLayout::parseLine(Piece piece, QByteArrayView lineBytes, qsizetype start,
                           qsizetype length, char ending, const CodePage &codePage)
{
    const int index = int(m_lines.size());
    Line line;
    line.start = start;
    line.length = length;
    line.ending = ending;
    line.section = m_currentSection;
    const QStringView text = this->text(piece);
    const QStringView trimmed = trimmedBlanks(text);
    const LineKind kind = trimmed.isEmpty() ? LineKind::NoEquals : lineKind(trimmed);
    if (trimmed.isEmpty()) {
        line.kind = Kind::Blank;
        line.text = piece;
    } else if (kind == LineKind::Section) {
        line.kind = Kind::Section;
        // Section names, like key names, stay as the code page decoded them even in a UTF-8 file;
        // only values, comments and other lines go through valueText().
        line.text = piece;
        m_currentSection = line.section = sectionIndex(sectionName(trimmed));
        // Overwritten by each header of the same name, so the last one remains, as with lastKey
        // below.
        m_sections[m_currentSection].lastHeader = index;
        m_inSection = true;
    } else if (kind != LineKind::Key || !m_inSection) {
        line.kind = kind == LineKind::Comment ? Kind::Comment : Kind::Other;
        line.text = valueText(piece, lineBytes, codePage, nullptr);
    } else {
        line.kind = Kind::Key;
        line.key = int(m_keys.size());
        m_keys.push_back(keyLine(piece, lineBytes, index, codePage));
        m_sections[m_currentSection].lastKey = index;
    }
    m_lines.push_back(std::move(line));
}

// Splits the line into a prefix (name, '=' and the blanks after it) and the rest. For Name="Wert"
// the '=' is at 4, the prefix has 5 units, the rest is "Wert" with its quotes, valueStart is 1 and
// valueLength 4. The line must contain '=', which parseLine() ensures by its kind.
FileLayout::KeyLine FileLayout::keyLine(Piece piece, QByteArrayView lineBytes, int index,
                                        const CodePage &codePage)
{
    KeyLine key;
    key.line = index;
    const QStringView text = this->text(piece);
    const qsizetype equals = text.indexOf(u'=');
    qsizetype valueBegin = equals + 1;
    while (valueBegin < text.size() && isBlank(text[valueBegin]))
        ++valueBegin;
    key.prefix = Piece { piece.start, valueBegin };
    const QStringView name = trimmedBlanks(text.first(equals));
    key.name = Piece { piece.start + (name.data() - text.data()), name.size() };
    key.hash = nameHash(name);
    // prefixUnits counts file units. It equals the character count in UTF-16 and single-byte
    // files; a double-byte page has to encode the prefix to learn its byte length, capped so that
    // the slice below stays inside the line.
    if (m_form == Form::Utf16Le || m_form == Form::Utf16Be || m_singleByte)
        key.prefixUnits = valueBegin;
    else
        key.prefixUnits = qMin(codePage.encode(text.first(valueBegin)).size(), lineBytes.size());
    const QByteArrayView restBytes =
            lineBytes.isNull() ? QByteArrayView() : lineBytes.sliced(key.prefixUnits);
    // The text may move from here on (a piece appended): only pieces are kept.
    const Piece rest { piece.start + valueBegin, piece.length - valueBegin };
    key.rest = valueText(rest, m_singleByte ? restBytes : QByteArrayView(), codePage, &key.keptBytes);
    const QStringView restText = this->text(key.rest);
    const QStringView value = unquoted(trimmedBlanks(restText));
    // Counted from the start of the rest, not of the line, so it stays right wherever valueText()
    // put the rest.
    key.valueStart = value.data() - restText.data();
    key.valueLength = value.size();
    key.fourByteUtf8 = m_form == Form::Utf8 && !key.keptBytes && holdsFourByteSequence(restBytes);
    // These bytes are not UTF-8, so they are stored to be written back as they were. With a
    // single-byte page the rest still has one unit per byte here, so valueStart and valueLength
    // cut the bytes too.
    if (key.keptBytes) {
        key.restBytes = m_singleByte ? restBytes.toByteArray() : codePage.encode(restText);
        key.valueBytes = m_singleByte ? restBytes.sliced(key.valueStart, key.valueLength).toByteArray()
                                      : codePage.encode(value);
    }
    return key;
}

size_t FileLayout::nameHash(QStringView key)
{
    // Any fixed seed but 0, which takes Qt's slow hash; the hashes never leave the layout.
    constexpr size_t Seed = 0x9E3779B97F4A7C15ULL;
    return qHash(key, Seed);
}

// Mixed into the name's hash by XOR so that the same key name in different sections starts its
// search at different places. Section 0 gives 0 and leaves the name's hash as it is.
size_t FileLayout::sectionHash(int section)
{
    return size_t(section) * 0xFF51AFD7ED558CCDULL;
}

// Returns an index into m_keys, or -1. Slots hold that index plus 1, so 0 marks a free slot and
// ends the search; at least half the slots are free, so the loop always ends. The stored hash is
// compared first to spare most text comparisons.
int FileLayout::firstKeyLine(int section, QStringView key) const
{
    if (section < 0 || m_firstKey.empty())
        return -1;
    const size_t hash = nameHash(key) ^ sectionHash(section);
    const size_t mask = m_firstKey.size() - 1;
    for (size_t slot = hash & mask; m_firstKey[slot] != 0; slot = (slot + 1) & mask) {
        const KeyLine &line = m_keys[size_t(m_firstKey[slot] - 1)];
        if (line.hash == hash && m_lines[size_t(line.line)].section == section && text(line.name) == key)
            return m_firstKey[slot] - 1;
    }
    return -1;
}

void FileLayout::indexKeys()
{
    // A power of two, so that hash & mask picks a slot, and at least twice the number of keys. 20
    // keys need 40 slots and get 64.
    size_t slotCount = 16;
    while (slotCount < 2 * m_keys.size())
        slotCount *= 2;
    m_firstKey.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t index = 0; index < m_keys.size(); ++index) {
        KeyLine &key = m_keys[index];
        const Line &line = m_lines[size_t(key.line)];
        const QStringView name = text(key.name);
        // Turns the hash of the name into that of section and name, as firstKeyLine() computes it.
        // It may be done only once per key, because a second XOR would take the section out again.
        key.hash ^= sectionHash(line.section);
        size_t slot = key.hash & mask;
        for (; m_firstKey[slot] != 0; slot = (slot + 1) & mask) {
            const KeyLine &first = m_keys[size_t(m_firstKey[slot] - 1)];
            if (first.hash == key.hash && m_lines[size_t(first.line)].section == line.section
                && text(first.name) == name) {
                // A repeated key points to the first line of its name and gets no slot of its own,
                // so searches find the first line only. The totals below leave it out as well.
                key.first = m_firstKey[slot] - 1;
                break;
            }
        }
        if (key.first >= 0)
            continue;
        m_firstKey[slot] = int(index) + 1;
        m_keptValues += key.keptBytes;
        m_fourByteUtf8 = m_fourByteUtf8 || key.fourByteUtf8;
    }
}

// Turns unit positions into bytes of the file. In a UTF-16 file, start 10 and length 5 give 10
// bytes from offset 2 + 20 = 22.
QByteArrayView FileLayout::unitsBytes(qsizetype start, qsizetype length) const
{
    const int size = unitSize();
    return QByteArrayView(m_bytes).sliced(m_textStart + start * size, length * size);
}

// The original bytes stand for the value only as long as it is unchanged, so a value that differs
// from the one read gives nullopt, as does a key the file lacks.
std::optional<QByteArray> FileLayout::keptValueBytes(const QString &section, const QString &key,
                                                     QStringView value) const
{
    const int first = firstKeyLine(sectionOf(section), key);
    if (first < 0)
        return std::nullopt;
    const KeyLine &line = m_keys[size_t(first)];
    if (!line.keptBytes || this->value(line) != value)
        return std::nullopt;
    return line.valueBytes;
}

// One value slot per key line and one list of added keys per section, addressed by the layout's
// own indexes. A slot left empty matters: bytes() leaves out the key lines for which no value was
// set.
LayoutEdit::LayoutEdit(const FileLayout &layout)
    : m_layout(layout), m_values(layout.m_keys.size()), m_addedTo(layout.m_sections.size())
{
}

int LayoutEdit::keyLineOf(int section, QStringView key) const
{
    // Rows mostly come in the order of the file's keys: the key line after the last one found
    // is tried before the index. It is the key's line if it is the first of its name.
    const size_t next = size_t(m_lastFound + 1);
    if (section >= 0 && next < m_layout.m_keys.size()) {
        const FileLayout::KeyLine &line = m_layout.m_keys[next];
        if (line.first < 0 && m_layout.m_lines[size_t(line.line)].section == section
            && m_layout.text(line.name) == key)
            return int(next);
    }
    return m_layout.firstKeyLine(section, key);
}

// For a key the file has, the last call wins. A key it lacks is appended on each call without a
// search for an earlier one, so a repeated call adds another line.
void LayoutEdit::setValue(const QString &section, const QString &key, QStringView value)
{
    // Rows of a section mostly share its name's text: no need to compare it then.
    const bool sameText = section.constData() == m_lastSection.constData()
            && section.size() == m_lastSection.size();
    // A negative index is looked up again each time, so only a section the file really has is
    // answered from the remembered name.
    if (m_lastSectionIndex < 0 || (!sameText && section != m_lastSection)) {
        m_lastSection = section;
        m_lastSectionIndex = m_layout.sectionOf(section);
    }
    const int existing = m_lastSectionIndex;
    const int found = keyLineOf(existing, key);
    if (found >= 0) {
        m_values[size_t(found)] = value;
        m_lastFound = found;
        return;
    }
    if (existing >= 0) {
        m_addedTo[existing].append(Added { key, value });
        return;
    }
    // The hash only finds the position; the list keeps new sections in the order of their first
    // use, which is the order they are written in.
    auto fresh = m_newSectionIndex.constFind(section);
    if (fresh == m_newSectionIndex.cend()) {
        fresh = m_newSectionIndex.insert(section, m_newSections.size());
        m_newSections.append(NewSection { section, {} });
    }
    m_newSections[*fresh].keys.append(Added { key, value });
}

// Lines that need no change are copied as raw units when the target form is the file's own;
// otherwise each line is encoded anew from its text. Key lines without a value are dropped, added
// keys follow their section's last key, and new sections come at the end. lostCharacters is passed
// on only for text taken over from the file, not for changed or added values.
QByteArray LayoutEdit::bytes(Encoding encoding, const CodePage &codePage, bool fourByteUtf8,
                             int *lostCharacters) const
{
    using Form = FileLayout::Form;
    const FileLayout &layout = m_layout;
    const Form target = encoding == Encoding::Unicode ? Form::Utf16Le
            : encoding == Encoding::Utf8              ? Form::Utf8
                                                      : Form::Ansi;
    const bool same = target == layout.m_form;
    const LineEncoder encoder(encoding, codePage, fourByteUtf8);

    QByteArray out;
    out.reserve(layout.m_bytes.size() + 256);
    // UTF-16 output always starts with a mark. A UTF-8 mark is only carried over from a file that
    // had one, and it is dropped when a UTF-8 file is written as ANSI.
    if (encoding == Encoding::Unicode)
        out += Utf16LeMark;
    else if (layout.m_utf8Mark && (same || encoding == Encoding::Utf8))
        out += Utf8Mark;
    QByteArray newLine;
    encoder.appendAscii(newLine, layout.m_ending);

    // Length of the line break the last line written ended in; 0 for none (the last line of a
    // file without a final line break), -1 before the first line.
    qsizetype lastBreak = -1;
    // Lines written as they stand in the file, one after the other: their units, appended at
    // once before anything else is.
    qsizetype runStart = -1;
    qsizetype runEnd = -1;
    const auto flushRun = [&] {
        if (runStart >= 0)
            out += layout.unitsBytes(runStart, runEnd - runStart);
        runStart = -1;
    };
    // Anything written outside a run starts here. Pending units must go out first to keep the
    // order, and a last line that had no break gets one before more text follows it.
    const auto beginLine = [&] {
        flushRun();
        if (lastBreak == 0)
            out += newLine;
    };
    const auto endLine = [&](QByteArrayView lineBreak) {
        out += lineBreak;
        lastBreak = lineBreak.size();
    };
    const auto appendAdded = [&](const Added &added) {
        beginLine();
        encoder.appendKeyLine(out, added.key, added.value);
        endLine(newLine);
    };

    // Maps a line to the section whose added keys follow it: the last key line, or the last header
    // if the section has no keys. A line belongs to one section, so two sections cannot claim the
    // same line.
    std::vector<int> anchorOf(layout.m_lines.size(), -1);
    for (qsizetype section = 0; section < layout.m_sections.size(); ++section) {
        const FileLayout::Section &where = layout.m_sections[section];
        anchorOf[where.lastKey >= 0 ? where.lastKey : where.lastHeader] = int(section);
    }

    QByteArray lineBreak;
    for (qsizetype index = 0; index < qsizetype(layout.m_lines.size()); ++index) {
        const FileLayout::Line &line = layout.m_lines[index];
        const FileLayout::KeyLine *key = line.kind == FileLayout::Kind::Key ? &layout.m_keys[line.key] : nullptr;
        // A repeated key looks at the value slot of its first line, so it is dropped or kept
        // together with that line.
        const std::optional<QStringView> value = key ? m_values[key->first < 0 ? line.key : key->first]
                                                     : std::nullopt;
        if (!key || value) {
            // Only a first line can take a new value; a later copy keeps the text it has in the
            // file.
            const bool changed = key && key->first < 0 && *value != layout.value(*key);
            if (same && !changed) {
                if (lastBreak == 0)
                    beginLine();
                // A dropped or rewritten line leaves a gap between runEnd and the next start,
                // which closes the run and opens a new one.
                if (runStart < 0 || runEnd != line.start) {
                    flushRun();
                    runStart = line.start;
                }
                runEnd = line.start + line.length + endingUnits(line.ending);
                lastBreak = endingUnits(line.ending) * layout.unitSize();
            } else {
                beginLine();
                if (changed) {
                    // In the same form the name, '=' and blanks are copied as they stand and only
                    // the value is encoded.
                    if (same)
                        out += layout.unitsBytes(line.start, key->prefixUnits);
                    else
                        encoder.appendName(out, layout.text(key->prefix), 0);
                    const bool quoted = needsQuotes(*value);
                    if (quoted)
                        encoder.appendAscii(out, QLatin1StringView("\""));
                    encoder.appendValue(out, *value);
                    if (quoted)
                        encoder.appendAscii(out, QLatin1StringView("\""));
                } else if (key) {
                    // The table holds a first line's names and value; a later copy is the file's.
                    int *loss = key->first < 0 ? nullptr : lostCharacters;
                    encoder.appendName(out, layout.text(key->prefix), 0, loss);
                    // A value that was not valid UTF-8 goes back byte for byte to an 8-bit file;
                    // UTF-16 has no place for such bytes and gets their code page text.
                    if (key->keptBytes && encoding != Encoding::Unicode)
                        out += key->restBytes;
                    else
                        encoder.appendValue(out, layout.text(key->rest), loss);
                } else if (line.kind == FileLayout::Kind::Section) {
                    encoder.appendName(out, layout.text(line.text), 0, lostCharacters);
                } else {
                    encoder.appendValue(out, layout.text(line.text), lostCharacters);
                }
                if (same) {
                    endLine(layout.unitsBytes(line.start + line.length, endingUnits(line.ending)));
                } else {
                    lineBreak.clear();
                    encoder.appendAscii(lineBreak, endingText(line.ending));
                    endLine(lineBreak);
                }
            }
        }
        // Outside the test above on purpose of order: the added keys are written even when the
        // line they follow was itself dropped.
        if (anchorOf[index] >= 0) {
            for (const Added &added : m_addedTo[anchorOf[index]])
                appendAdded(added);
        }
    }
    for (const NewSection &section : m_newSections) {
        beginLine();
        encoder.appendAscii(out, QLatin1StringView("["));
        encoder.appendName(out, section.name, u']');
        encoder.appendAscii(out, QLatin1StringView("]"));
        endLine(newLine);
        for (const Added &added : section.keys)
            appendAdded(added);
    }
    // The last run must be in the output before the end is trimmed. If the file had no final
    // break, the result gets none: [A], CR LF, x=1 with y=2 added ends in a CR LF after y=2, and
    // in an 8-bit form its 2 bytes are cut off.
    flushRun();
    if (!layout.m_finalBreak && lastBreak > 0)
        out.chop(lastBreak);
    // A UTF-16 file's odd last byte, which the reader ignores.
    if (same && layout.unitSize() == 2 && layout.m_bytes.size() % 2 != 0)
        out += layout.m_bytes.back();
    return out;
}
