#include "save_checks.h"

#include "parallel_in_order.h"
#include "worker_code_page.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QHash>
#include <QHashFunctions>
#include <QSet>

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#endif

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasLineBreakOrNul(QStringView text)
{
    // Every name and value is looked at: one comparison per character for the others, and
    // where SSE2 is there, a test of eight at once for any character up to '\r' first.
    const char16_t *units = text.utf16();
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    const __m128i carriageReturn = _mm_set1_epi16(short(u'\r'));
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i aboveReturn = _mm_subs_epu16(eight, carriageReturn); // 0 for units up to '\r'
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(aboveReturn, _mm_setzero_si128())) == 0)
            continue;
        for (int k = 0; k < 8; ++k) {
            const char16_t c = units[i + k];
            if (c == u'\r' || c == u'\n' || c == 0)
                return true;
        }
    }
#endif
    for (; i < text.size(); ++i) {
        const char16_t c = units[i];
        if (c <= u'\r' && (c == u'\r' || c == u'\n' || c == 0))
            return true;
    }
    return false;
}

// Runs work(begin, end) over the table's rows in pieces on the thread pool.
template <typename Work>
void forRowPieces(int rowCount, const Work &work)
{
    constexpr int Piece = 4096;
    parallelInOrder(
            qsizetype((rowCount + Piece - 1) / Piece), OnePerThread,
            [&](qsizetype piece) {
                const int begin = int(piece) * Piece;
                work(begin, std::min(rowCount, begin + Piece));
                return true;
            },
            [](qsizetype, bool) {});
}

bool hasBlankEdge(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Why the layout cannot hold this row's names; empty when it can.
QString unstorableNames(const RowNames &row)
{
    if (row.key.isEmpty())
        return QStringLiteral("Field 'key' must have a value");
    if (hasLineBreakOrNul(row.section) || hasBlankEdge(row.section) || row.section.contains(u']'))
        return QStringLiteral("the section name cannot hold a line break, NUL or ']', nor begin "
                              "or end with a space or tab");
    if (hasLineBreakOrNul(row.key) || hasBlankEdge(row.key) || row.key.contains(u'=')
        || row.key.startsWith(u'[') || row.key.startsWith(u';'))
        return QStringLiteral("the key name cannot hold a line break, NUL or '=', begin with '[' "
                              "or ';', nor begin or end with a space or tab");
    return {};
}

QString columnName(const TranslationTable &table, int language)
{
    return table.fieldName(TranslationTable::languageField(language));
}

// Per row, a hash of its names, taken in pieces on the thread pool. With a seed other than 0
// Qt hashes a text with the processor's AES instructions where it has them, several times as
// fast as with 0; the hashes never leave the process.
std::vector<size_t> nameHashes(const TranslationTable &table)
{
    constexpr size_t Seed = size_t(0x2545F4914F6CDD1DULL);
    std::vector<size_t> hashes(size_t(table.rowCount()));
    forRowPieces(table.rowCount(), [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const RowNames &names = table.row(row);
            hashes[size_t(row)] = qHashMulti(Seed, names.section, names.key);
        }
    });
    return hashes;
}

// Whether two of the hashes are equal, as those of rows of the same names are: a set of them
// by open addressing, which takes a fraction of the time an index of the names would.
bool hasEqualHashes(const std::vector<size_t> &hashes)
{
    size_t capacity = 16;
    while (capacity < hashes.size() * 2)
        capacity *= 2;
    const size_t mask = capacity - 1;
    std::vector<int> taken(capacity, -1); // by slot, an index into hashes, or -1
    for (size_t i = 0; i < hashes.size(); ++i) {
        const size_t hash = hashes[i];
        size_t slot = (hash ^ (hash >> 29)) & mask;
        for (; taken[slot] >= 0; slot = (slot + 1) & mask) {
            if (hashes[size_t(taken[slot])] == hash)
                return true;
        }
        taken[slot] = int(i);
    }
    return false;
}

// Per row, the first row of the same names; -1 for rows whose names are the only ones. The rows
// are ordered by the hash of their names (hashes, by row), so that only rows of equal hashes
// are compared.
std::vector<int> twinGroups(const TranslationTable &table, const std::vector<size_t> &hashes)
{
    std::vector<std::pair<size_t, int>> byHash(size_t(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        byHash[size_t(row)] = { hashes[size_t(row)], row };
    std::sort(byHash.begin(), byHash.end());
    std::vector<int> group(size_t(table.rowCount()), -1);
    for (size_t begin = 0; begin < byHash.size();) {
        size_t end = begin + 1;
        while (end < byHash.size() && byHash[end].first == byHash[begin].first)
            ++end;
        // Rows of one hash, in row order: each joins the first earlier row of its names.
        for (size_t i = begin + 1; i < end; ++i) {
            const RowNames &names = table.row(byHash[i].second);
            for (size_t j = begin; j < i; ++j) {
                const int earlier = byHash[j].second;
                const RowNames &other = table.row(earlier);
                if (group[size_t(earlier)] >= 0 && group[size_t(earlier)] != earlier)
                    continue; // not the first of its names
                if (other.section == names.section && other.key == names.key) {
                    group[size_t(earlier)] = earlier;
                    group[size_t(byHash[i].second)] = earlier;
                    break;
                }
            }
        }
        begin = end;
    }
    return group;
}

QString unstorableInColumn(const TranslationTable &table, int language,
                           const std::vector<QString> &nameReasons, const std::vector<int> &twins)
{
    QSet<int> groupsSeen;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        QString reason = nameReasons[size_t(row)];
        if (reason.isEmpty() && hasLineBreakOrNul(*value))
            reason = QStringLiteral("the value cannot hold a line break or NUL");
        if (reason.isEmpty() && twins[row] >= 0) {
            if (groupsSeen.contains(twins[row]))
                reason = QStringLiteral("the key is in the table more than once");
            groupsSeen.insert(twins[row]);
        }
        if (!reason.isEmpty()) {
            const RowNames &data = table.row(row);
            return QStringLiteral("Cannot save \"%1\": [%2] %3: %4")
                    .arg(columnName(table, language), data.section, data.key, reason);
        }
    }
    return {};
}

// Per row, how many of its names the code page cannot hold (names are written in the code
// page in ANSI and UTF-8 mode).
std::vector<int> lossyNameCounts(const TranslationTable &table, const CodePage &codePage)
{
    std::vector<int> counts(size_t(table.rowCount()));
    forRowPieces(table.rowCount(), [&](int begin, int end) {
        const WorkerCodePage worker(codePage);
        // Rows come section by section: a section's name is looked at once.
        const QString *section = nullptr;
        bool sectionLossy = false;
        for (int row = begin; row < end; ++row) {
            const RowNames &data = table.row(row);
            if (!section || *section != data.section) {
                section = &data.section;
                sectionLossy = !worker.codePage().canEncode(data.section);
            }
            counts[size_t(row)] = sectionLossy + !worker.codePage().canEncode(data.key);
        }
    });
    return counts;
}

int lossyTextCount(const TranslationTable &table, int language, Encoding encoding,
                   const CodePage &codePage, const std::vector<int> &lossyNames)
{
    int count = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        count += lossyNames[row];
        if (encoding == Encoding::Ansi)
            count += !codePage.canEncode(*value);
    }
    return count;
}

} // namespace

SaveChecks::SaveChecks(const TranslationTable &table, const CodePage &codePage)
    : m_table(table), m_codePage(codePage)
{
}

const std::vector<QString> &SaveChecks::nameReasons()
{
    if (!m_nameReasons) {
        std::vector<QString> &reasons = m_nameReasons.emplace(size_t(m_table.rowCount()));
        forRowPieces(m_table.rowCount(), [&](int begin, int end) {
            for (int row = begin; row < end; ++row)
                reasons[size_t(row)] = unstorableNames(m_table.row(row));
        });
    }
    return *m_nameReasons;
}

const std::vector<int> &SaveChecks::twins()
{
    if (!m_twins) {
        // Rows of the same names have equal hashes, and most tables have none, which the hashes
        // alone show; the table's index of names is not built for this (its build takes a
        // thread several times as long as the hashes all threads).
        const std::vector<size_t> hashes = nameHashes(m_table);
        m_twins = hasEqualHashes(hashes) ? twinGroups(m_table, hashes)
                                         : std::vector<int>(size_t(m_table.rowCount()), -1);
    }
    return *m_twins;
}

const std::vector<int> &SaveChecks::lossyNames()
{
    if (!m_lossyNames)
        m_lossyNames = lossyNameCounts(m_table, m_codePage);
    return *m_lossyNames;
}

void SaveChecks::checkStorable(const std::vector<int> &languages)
{
    if (languages.empty())
        return;
    const std::vector<QString> &reasons = nameReasons();
    const std::vector<int> &twinRows = twins();
    const TranslationTable &table = m_table;
    parallelInOrder(
            qsizetype(languages.size()), OnePerThread,
            [&](qsizetype i) { return unstorableInColumn(table, languages[i], reasons, twinRows); },
            [](qsizetype, const QString &message) {
                if (!message.isEmpty())
                    throw Error(message);
            });
}

namespace {

bool allUnicode(const std::vector<Encoding> &encodings)
{
    return std::all_of(encodings.begin(), encodings.end(),
                       [](Encoding encoding) { return encoding == Encoding::Unicode; });
}

} // namespace

void SaveChecks::checkNamesStayDistinct(const std::vector<int> &languages,
                                        const std::vector<Encoding> &encodings)
{
    if (allUnicode(encodings))
        return;
    const std::vector<int> &lossy = lossyNames();
    if (std::all_of(lossy.begin(), lossy.end(), [](int count) { return count == 0; }))
        return;
    const TranslationTable &table = m_table;
    const CodePage &codePage = m_codePage;
    for (size_t i = 0; i < languages.size(); ++i) {
        if (encodings[i] == Encoding::Unicode)
            continue;
        QHash<std::pair<QByteArray, QByteArray>, int> written;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!table.valueView(row, languages[i]))
                continue;
            const RowNames &names = table.row(row);
            const std::pair<QByteArray, QByteArray> bytes { codePage.encode(names.section),
                                                            codePage.encode(names.key) };
            const auto other = written.constFind(bytes);
            if (other == written.cend()) {
                written.insert(bytes, row);
                continue;
            }
            const RowNames &first = table.row(*other);
            throw Error(QStringLiteral("Cannot save \"%1\": [%2] %3 and [%4] %5 would become the "
                                       "same name in the code page %6, which lacks some of their "
                                       "characters")
                                .arg(columnName(table, languages[i]), first.section, first.key,
                                     names.section, names.key, codePage.name()));
        }
    }
}

QString SaveChecks::lossQuestion(const std::vector<int> &languages,
                                 const std::vector<Encoding> &encodings)
{
    if (allUnicode(encodings))
        return {};
    const std::vector<int> &lossy = lossyNames();
    const TranslationTable &table = m_table;
    const CodePage &codePage = m_codePage;
    QStringList lines;
    parallelInOrder(
            qsizetype(languages.size()), OnePerThread,
            [&](qsizetype i) {
                if (encodings[i] == Encoding::Unicode)
                    return 0;
                const WorkerCodePage worker(codePage);
                return lossyTextCount(table, languages[i], encodings[i], worker.codePage(), lossy);
            },
            [&](qsizetype i, int count) {
                if (count > 0)
                    lines << QStringLiteral("%1: %2 text(s)")
                                     .arg(columnName(table, languages[i]), QString::number(count));
            });
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The code page %1 lacks characters of these files; they will be "
                          "written as '?':\n%2")
            .arg(codePage.name(), lines.join(u'\n'));
}
