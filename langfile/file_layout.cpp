#include "file_layout.h"

#include "line_syntax.h"

#include <algorithm>

using namespace LineSyntax;

namespace {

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

bool holdsFourByteSequence(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) >= 0xF0; });
}

} // namespace

FileLayout FileLayout::parse(const QByteArray &bytes, Encoding readAs, const CodePage &codePage)
{
    FileLayout layout;
    layout.m_bytes = bytes;
    const QByteArrayView all(bytes);
    // Room for a line per line feed (or carriage return, in files of those alone).
    const auto breaks = std::max(std::count(all.begin(), all.end(), '\n'),
                                 std::count(all.begin(), all.end(), '\r')) + 1;
    layout.m_lines.reserve(size_t(breaks));
    layout.m_keys.reserve(size_t(breaks));
    const bool bigEndian = all.startsWith(Utf16BeMark);
    if (all.startsWith(Utf16LeMark) || bigEndian) {
        layout.m_form = bigEndian ? Form::Utf16Be : Form::Utf16Le;
        layout.m_textStart = 2;
        const QString text = decodeUtf16(all.sliced(2), bigEndian);
        layout.m_text.reserve(text.size());
        splitLines(QStringView(text), [&](qsizetype start, qsizetype length, char ending) {
            layout.parseLine(QStringView(text).sliced(start, length), {}, start, length, ending,
                             codePage);
        });
    } else {
        layout.m_utf8Mark = all.startsWith(Utf8Mark);
        layout.m_textStart = layout.m_utf8Mark ? Utf8Mark.size() : 0;
        layout.m_form = readAs == Encoding::Utf8 ? Form::Utf8 : Form::Ansi;
        layout.m_singleByte = codePage.isSingleByte();
        const QByteArrayView text = all.sliced(layout.m_textStart);
        layout.m_text.reserve(text.size());
        QString line;
        splitLines(text, [&](qsizetype start, qsizetype length, char ending) {
            const QByteArrayView lineBytes = text.sliced(start, length);
            if (layout.m_singleByte)
                codePage.decodeSingleByte(lineBytes, line);
            else
                line = codePage.decode(lineBytes);
            layout.parseLine(line, lineBytes, start, length, ending, codePage);
        });
    }
    layout.indexKeys();
    layout.m_finalBreak = layout.m_lines.empty() || layout.m_lines.back().ending != 0;
    for (const Line &line : layout.m_lines) {
        if (line.ending) {
            layout.m_ending = endingText(line.ending);
            break;
        }
    }
    return layout;
}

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

FileLayout::Piece FileLayout::appendValueText(QStringView decoded, QByteArrayView bytes,
                                              const CodePage &codePage, bool *keptBytes)
{
    if (m_form != Form::Utf8 || isAscii(decoded))
        return appendText(decoded);
    const QByteArray encoded = bytes.isNull() ? codePage.encode(decoded) : QByteArray();
    if (const std::optional<Piece> piece = appendUtf8(bytes.isNull() ? QByteArrayView(encoded) : bytes))
        return *piece;
    if (keptBytes)
        *keptBytes = true;
    return appendText(decoded);
}

std::optional<FileLayout::Piece> FileLayout::appendUtf8(QByteArrayView bytes)
{
    // Decoded in place: the room parse() reserved takes every line's text.
    const qsizetype start = m_text.size();
    m_text.resize(start + bytes.size());
    const qsizetype units = decodeUtf8(bytes, reinterpret_cast<char16_t *>(m_text.data()) + start);
    if (units < 0) {
        m_text.resize(start);
        return std::nullopt;
    }
    m_text.resize(start + units);
    return Piece { start, units };
}

void FileLayout::parseLine(QStringView text, QByteArrayView lineBytes, qsizetype start,
                           qsizetype length, char ending, const CodePage &codePage)
{
    const int index = int(m_lines.size());
    Line line;
    line.start = start;
    line.length = length;
    line.ending = ending;
    line.section = m_currentSection;
    const QStringView trimmed = trimmedBlanks(text);
    const LineKind kind = trimmed.isEmpty() ? LineKind::NoEquals : lineKind(trimmed);
    if (trimmed.isEmpty()) {
        line.kind = Kind::Blank;
        line.text = appendText(text);
    } else if (kind == LineKind::Section) {
        line.kind = Kind::Section;
        line.text = appendText(text);
        m_currentSection = line.section = sectionIndex(sectionName(trimmed));
        m_sections[m_currentSection].lastHeader = index;
        m_inSection = true;
    } else if (kind != LineKind::Key || !m_inSection) {
        line.kind = kind == LineKind::Comment ? Kind::Comment : Kind::Other;
        line.text = appendValueText(text, lineBytes, codePage, nullptr);
    } else {
        line.kind = Kind::Key;
        line.key = int(m_keys.size());
        m_keys.push_back(keyLine(text, lineBytes, index, codePage));
        m_sections[m_currentSection].lastKey = index;
    }
    m_lines.push_back(std::move(line));
}

FileLayout::KeyLine FileLayout::keyLine(QStringView text, QByteArrayView lineBytes, int index,
                                        const CodePage &codePage)
{
    KeyLine key;
    key.line = index;
    const qsizetype equals = text.indexOf(u'=');
    qsizetype valueBegin = equals + 1;
    while (valueBegin < text.size() && isBlank(text[valueBegin]))
        ++valueBegin;
    const QStringView prefix = text.first(valueBegin);
    key.prefix = appendText(prefix);
    const QStringView name = trimmedBlanks(text.first(equals));
    key.name = Piece { key.prefix.start + (name.data() - text.data()), name.size() };
    const QStringView rest = text.sliced(valueBegin);
    if (m_form == Form::Utf16Le || m_form == Form::Utf16Be || m_singleByte)
        key.prefixUnits = valueBegin;
    else
        key.prefixUnits = qMin(codePage.encode(prefix).size(), lineBytes.size());
    const QByteArrayView restBytes =
            lineBytes.isNull() ? QByteArrayView() : lineBytes.sliced(key.prefixUnits);
    key.rest = appendValueText(rest, m_singleByte ? restBytes : QByteArrayView(), codePage,
                               &key.keptBytes);
    const QStringView restText = this->text(key.rest);
    const QStringView value = unquoted(trimmedBlanks(restText));
    key.valueStart = value.data() - restText.data();
    key.valueLength = value.size();
    if (key.keptBytes) {
        key.restBytes = m_singleByte ? restBytes.toByteArray() : codePage.encode(rest);
        key.valueBytes = m_singleByte ? restBytes.sliced(key.valueStart, key.valueLength).toByteArray()
                                      : codePage.encode(value);
    }
    return key;
}

QByteArrayView FileLayout::restBytes(const Line &line, const KeyLine &key) const
{
    return QByteArrayView(m_bytes).sliced(m_textStart + line.start + key.prefixUnits,
                                          line.length - key.prefixUnits);
}

void FileLayout::indexKeys()
{
    m_firstKey.reserve(qsizetype(m_keys.size()));
    for (size_t index = 0; index < m_keys.size(); ++index) {
        KeyLine &key = m_keys[index];
        const Line &line = m_lines[size_t(key.line)];
        int &first = m_firstKey[KeyName { line.section, text(key.name) }];
        if (first > 0) {
            key.first = first - 1;
            continue;
        }
        first = int(index) + 1;
        m_keptValues += key.keptBytes;
        if (m_form == Form::Utf8 && !key.keptBytes && !m_fourByteUtf8)
            m_fourByteUtf8 = holdsFourByteSequence(restBytes(line, key));
    }
}

QByteArrayView FileLayout::unitsBytes(qsizetype start, qsizetype length) const
{
    const int size = unitSize();
    return QByteArrayView(m_bytes).sliced(m_textStart + start * size, length * size);
}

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

void LayoutEdit::setValue(const QString &section, const QString &key, QStringView value)
{
    // Rows of a section mostly share its name's text: no need to compare it then.
    const bool sameText = section.constData() == m_lastSection.constData()
            && section.size() == m_lastSection.size();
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
    auto fresh = m_newSectionIndex.constFind(section);
    if (fresh == m_newSectionIndex.cend()) {
        fresh = m_newSectionIndex.insert(section, m_newSections.size());
        m_newSections.append(NewSection { section, {} });
    }
    m_newSections[*fresh].keys.append(Added { key, value });
}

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
    if (encoding == Encoding::Unicode)
        out += Utf16LeMark;
    else if (layout.m_utf8Mark && (same || encoding == Encoding::Utf8))
        out += Utf8Mark;
    QByteArray newLine;
    encoder.appendAscii(newLine, layout.m_ending);

    // Length of the line break the last line written ended in; 0 for none (the last line of a
    // file without a final line break), -1 before the first line.
    qsizetype lastBreak = -1;
    const auto beginLine = [&] {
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

    std::vector<int> anchorOf(layout.m_lines.size(), -1);
    for (qsizetype section = 0; section < layout.m_sections.size(); ++section) {
        const FileLayout::Section &where = layout.m_sections[section];
        anchorOf[where.lastKey >= 0 ? where.lastKey : where.lastHeader] = int(section);
    }

    QByteArray lineBreak;
    for (qsizetype index = 0; index < qsizetype(layout.m_lines.size()); ++index) {
        const FileLayout::Line &line = layout.m_lines[index];
        const FileLayout::KeyLine *key = line.kind == FileLayout::Kind::Key ? &layout.m_keys[line.key] : nullptr;
        const std::optional<QStringView> value = key ? m_values[key->first < 0 ? line.key : key->first]
                                                     : std::nullopt;
        if (!key || value) {
            beginLine();
            const bool changed = key && key->first < 0 && *value != layout.value(*key);
            if (changed) {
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
            } else if (same) {
                out += layout.unitsBytes(line.start, line.length);
            } else if (key) {
                // The table holds a first line's names and value; a later copy is the file's.
                int *loss = key->first < 0 ? nullptr : lostCharacters;
                encoder.appendName(out, layout.text(key->prefix), 0, loss);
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
    if (!layout.m_finalBreak && lastBreak > 0)
        out.chop(lastBreak);
    // A UTF-16 file's odd last byte, which the reader ignores.
    if (same && layout.unitSize() == 2 && layout.m_bytes.size() % 2 != 0)
        out += layout.m_bytes.back();
    return out;
}
