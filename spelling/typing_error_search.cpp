#include "typing_error_search.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int MaxTwoLetterMaps = 200;
// Inserting and replacing letters are most of a search: each TRY letter at every position.
// Long words try the first, most frequent, of the small TRY letters only, at least
// MinTryLetters of them, so that these two kinds stay under some MaxTryCandidates lookups.
constexpr int MaxTryCandidates = 700;
constexpr int MinTryLetters = 20;

enum class Capitals { AsWritten, First, All };

using Letters = QList<uint>;

void appendLetter(QString &text, uint letter)
{
    if (QChar::requiresSurrogates(letter)) {
        text += QChar(QChar::highSurrogate(letter));
        text += QChar(QChar::lowSurrogate(letter));
    } else {
        text += QChar(char16_t(letter));
    }
}

QString lettersText(const Letters &letters)
{
    QString text;
    text.reserve(letters.size());
    for (const uint letter : letters)
        appendLetter(text, letter);
    return text;
}

// The word a search makes its candidates of, by letters (code points), and where each letter
// starts in its text, so that a candidate is two pieces of the text and the letters between.
class SearchedWord
{
public:
    explicit SearchedWord(const QString &word)
        : m_letters(word.toUcs4())
        , m_text(lettersText(m_letters))
    {
        m_starts.reserve(m_letters.size() + 1);
        qsizetype at = 0;
        for (const uint letter : m_letters) {
            m_starts << at;
            at += QChar::requiresSurrogates(letter) ? 2 : 1;
        }
        m_starts << at;
    }

    const QString &text() const { return m_text; }
    const Letters &letters() const { return m_letters; }
    qsizetype size() const { return m_letters.size(); }
    uint operator[](qsizetype i) const { return m_letters[i]; }

    // The word with its letters [from, to) replaced by `replacement`, built in `out`, whose
    // capacity is kept from candidate to candidate.
    const QString &edited(
        QString &out, qsizetype from, qsizetype to, std::initializer_list<uint> replacement) const
    {
        out.resize(0);
        out += QStringView(m_text).first(m_starts[from]);
        for (const uint letter : replacement)
            appendLetter(out, letter);
        out += QStringView(m_text).sliced(m_starts[to]);
        return out;
    }

private:
    Letters m_letters;
    QString m_text;
    QList<qsizetype> m_starts;
};

Capitals capitalsOf(const Letters &word)
{
    const auto capitals
        = std::count_if(word.begin(), word.end(), [](uint c) { return QChar::isUpper(c); });
    const bool anySmall
        = std::any_of(word.begin(), word.end(), [](uint c) { return QChar::isLower(c); });
    if (capitals >= 2 && !anySmall)
        return Capitals::All;
    if (capitals == 1 && QChar::isUpper(word[0]))
        return Capitals::First;
    return Capitals::AsWritten;
}

QString withFirstLetter(QString word, bool capital)
{
    if (word.isEmpty())
        return word;
    if (!word[0].isSurrogate()) {
        word[0] = capital ? word[0].toUpper() : word[0].toLower();
        return word;
    }
    Letters letters = word.toUcs4();
    letters[0] = capital ? QChar::toUpper(letters[0]) : QChar::toLower(letters[0]);
    return lettersText(letters);
}

// The candidates tried so far and those the dictionary knows.
class Search
{
public:
    Search(QStringView word, const TypingErrorTables &tables,
        const std::function<bool(const QString &)> &isCorrect, int limit)
        : m_capitals(capitalsOf(word.toUcs4()))
        , m_breaks(tables.breaks + QStringList { QStringLiteral(".$") })
        , m_wordBreaks(breakCount(word, m_breaks))
        , m_isCorrect(isCorrect)
        , m_limit(limit)
    {
        // A search tries some hundreds of candidates, a word of mixed case twice as many.
        m_candidates.reserve(1024);
        m_candidates.insert(word.toString(), Candidate { true, false, false });
    }

    // The word in the case candidates are made in.
    QString searched(QStringView word) const
    {
        if (m_capitals == Capitals::All)
            return word.toString().toLower();
        if (m_capitals == Capitals::First)
            return withFirstLetter(word.toString(), false);
        return word.toString();
    }
    Capitals capitals() const { return m_capitals; }
    void setCapitals(Capitals capitals) { m_capitals = capitals; }
    // Capital TRY letters go to the first position of a word searched as it is written; the
    // other words get their capitals from the search.
    bool takesCapitalTryLetters() const { return m_capitals == Capitals::AsWritten; }
    // Where the kinds of candidates build theirs, one after the other.
    QString &buffer() { return m_buffer; }

    // Looks a candidate up unless it was; true once `limit` are found. Left out unlooked:
    // a candidate the spell check would split or shorten where the word has no split
    // ("p-goneness" for "pgoneness", its two words known; "word." for "wordd"), and one that
    // differs from a found one by its first capital alone ("Insightful" beside "insightful").
    bool tryCandidate(const QString &candidate)
    {
        const QString written = m_capitals == Capitals::All ? candidate.toUpper()
            : m_capitals == Capitals::First                 ? withFirstLetter(candidate, true)
                                                            : candidate;
        auto entry = m_candidates.find(written);
        if (entry == m_candidates.end())
            entry = m_candidates.insert(written, Candidate {});
        else if (entry->tried)
            return isDone();
        entry->tried = true;
        if (written.isEmpty() || breakCount(written, m_breaks) > m_wordBreaks
            || isCapitalOfFound(written))
            return isDone();
        if (written.contains(u' ') ? areCorrect(written) : lookUp(*entry, written))
            m_found << written;
        return isDone();
    }
    bool isDone() const { return m_found.size() >= m_limit; }
    QStringList found() const { return m_found; }

private:
    // A candidate tried, or a word looked up (a candidate or one of a candidate's words).
    struct Candidate
    {
        bool tried = false;
        bool lookedUp = false;
        bool correct = false;
    };

    bool isCapitalOfFound(const QString &candidate) const
    {
        return !m_found.isEmpty() && candidate[0].isUpper()
            && m_found.contains(withFirstLetter(candidate, false));
    }
    bool areCorrect(const QString &candidate)
    {
        const QStringList words = candidate.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return false;
        for (const QString &word : words) {
            auto entry = m_candidates.find(word);
            if (entry == m_candidates.end())
                entry = m_candidates.insert(word, Candidate {});
            if (!lookUp(*entry, word))
                return false;
        }
        return true;
    }
    // Each word is looked up once, whether a candidate or one of a candidate's words.
    bool lookUp(Candidate &entry, const QString &word)
    {
        if (!entry.lookedUp) {
            entry.correct = m_isCorrect(word);
            entry.lookedUp = true;
        }
        return entry.correct;
    }

    Capitals m_capitals;
    // The BREAK table's entries and the full stop that the spell check takes off a word's
    // end, since it may close an abbreviation.
    QStringList m_breaks;
    int m_wordBreaks;
    const std::function<bool(const QString &)> &m_isCorrect;
    int m_limit;
    QHash<QString, Candidate> m_candidates;
    QStringList m_found;
    QString m_buffer;
};

bool replacements(const QString &word, const TypingErrorTables &tables, Search &search)
{
    for (const auto &[pattern, replacement] : tables.replacements) {
        const bool atStart = pattern.startsWith(u'^');
        const bool atEnd = pattern.endsWith(u'$') && pattern.size() > 1;
        const QString from = pattern.mid(atStart ? 1 : 0, pattern.size() - atStart - atEnd);
        if (from.isEmpty())
            continue;
        for (qsizetype at = word.indexOf(from); at >= 0; at = word.indexOf(from, at + 1)) {
            if ((atStart && at != 0) || (atEnd && at + from.size() != word.size()))
                continue;
            if (search.tryCandidate(word.left(at) + replacement + word.mid(at + from.size())))
                return true;
        }
    }
    return false;
}

// One letter (or string) of a MAP group in place of another at a position of the word.
struct SimilarLetter
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString replacement;
};

QList<SimilarLetter> similarLetters(const QString &word, const TypingErrorTables &tables)
{
    QList<SimilarLetter> found;
    for (qsizetype at = 0; at < word.size(); ++at) {
        for (const QStringList &group : tables.similarLetters) {
            for (const QString &member : group) {
                if (!QStringView(word).mid(at).startsWith(member))
                    continue;
                for (const QString &other : group) {
                    if (other != member)
                        found.append({ at, member.size(), other });
                }
            }
        }
    }
    return found;
}

QString replaced(const QString &word, const SimilarLetter &letter)
{
    return word.left(letter.at) + letter.replacement + word.mid(letter.at + letter.length);
}

bool oneSimilarLetter(const QString &word, const QList<SimilarLetter> &letters, Search &search)
{
    for (const SimilarLetter &letter : letters) {
        if (search.tryCandidate(replaced(word, letter)))
            return true;
    }
    return false;
}

bool twoSimilarLetters(const QString &word, const QList<SimilarLetter> &letters, Search &search)
{
    int tried = 0;
    for (qsizetype first = 0; first < letters.size(); ++first) {
        for (qsizetype second = first + 1; second < letters.size(); ++second) {
            const SimilarLetter &a = letters[first];
            const SimilarLetter &b = letters[second];
            if (b.at < a.at + a.length)
                continue;
            if (++tried > MaxTwoLetterMaps)
                return false;
            // b stands after a, so replacing b first keeps a's position.
            if (search.tryCandidate(replaced(replaced(word, b), a)))
                return true;
        }
    }
    return false;
}

bool swappedNeighbours(const SearchedWord &word, Search &search)
{
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        if (search.tryCandidate(word.edited(search.buffer(), i, i + 2, { word[i + 1], word[i] })))
            return true;
    }
    return false;
}

// The letters beside each of the word's letters on the keyboard, in the letter's case.
bool keyboardNeighbours(const SearchedWord &word, const TypingErrorTables &tables, Search &search)
{
    QList<Letters> rows;
    for (const QString &row : tables.keyboardRows)
        rows << row.toUcs4();
    for (qsizetype i = 0; i < word.size(); ++i) {
        const bool capital = QChar::isUpper(word[i]);
        const uint small = QChar::toLower(word[i]);
        for (const Letters &row : rows) {
            for (qsizetype key = 0; key < row.size(); ++key) {
                if (row[key] != small)
                    continue;
                for (const qsizetype beside : { key - 1, key + 1 }) {
                    if (beside < 0 || beside >= row.size())
                        continue;
                    const uint neighbour = capital ? QChar::toUpper(row[beside]) : row[beside];
                    if (search.tryCandidate(word.edited(search.buffer(), i, i + 1, { neighbour })))
                        return true;
                }
            }
        }
    }
    return false;
}

bool droppedLetter(const SearchedWord &word, Search &search)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (search.tryCandidate(word.edited(search.buffer(), i, i + 1, {})))
            return true;
    }
    return false;
}

// The positions a TRY letter may take among a word's `count` letters or gaps, from 0: a capital
// only the first, and none where the search sets the capitals.
qsizetype positionsFor(uint letter, qsizetype count, const Search &search)
{
    if (!QChar::isUpper(letter))
        return count;
    return search.takesCapitalTryLetters() ? std::min<qsizetype>(1, count) : 0;
}

// The TRY letters a word of `length` letters tries: every capital, and the first small ones.
Letters tryLettersFor(const QString &tryLetters, qsizetype length)
{
    const qsizetype small = std::max<qsizetype>(MinTryLetters, MaxTryCandidates / (2 * length + 1));
    Letters chosen;
    qsizetype smallChosen = 0;
    for (const uint letter : tryLetters.toUcs4()) {
        if (QChar::isUpper(letter) || smallChosen++ < small)
            chosen << letter;
    }
    return chosen;
}

bool insertedLetter(const SearchedWord &word, const Letters &tryLetters, Search &search)
{
    for (const uint letter : tryLetters) {
        const qsizetype positions = positionsFor(letter, word.size() + 1, search);
        for (qsizetype i = 0; i < positions; ++i) {
            if (search.tryCandidate(word.edited(search.buffer(), i, i, { letter })))
                return true;
        }
    }
    return false;
}

bool replacedLetter(const SearchedWord &word, const Letters &tryLetters, Search &search)
{
    for (const uint letter : tryLetters) {
        const qsizetype positions = positionsFor(letter, word.size(), search);
        for (qsizetype i = 0; i < positions; ++i) {
            if (word[i] == letter)
                continue;
            if (search.tryCandidate(word.edited(search.buffer(), i, i + 1, { letter })))
                return true;
        }
    }
    return false;
}

// Every kind of candidate, in order, until `limit` are found; true then.
bool searchEveryKind(const QString &searched, const TypingErrorTables &tables, Search &search)
{
    const SearchedWord letters(searched);
    const Letters tryLetters = tryLettersFor(tables.tryLetters, letters.size());
    const QList<SimilarLetter> similar = similarLetters(searched, tables);
    return replacements(searched, tables, search) || oneSimilarLetter(searched, similar, search)
        || swappedNeighbours(letters, search) || keyboardNeighbours(letters, tables, search)
        || droppedLetter(letters, search) || insertedLetter(letters, tryLetters, search)
        || replacedLetter(letters, tryLetters, search)
        || twoSimilarLetters(searched, similar, search);
}

bool hasCapital(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isUpper(); });
}

} // namespace

QStringList typingErrorSuggestions(QStringView word, const TypingErrorTables &tables,
    const std::function<bool(const QString &)> &isCorrect, int limit)
{
    if (limit <= 0 || word.isEmpty())
        return {};
    Search search(word, tables, isCorrect, limit);
    if (!searchEveryKind(search.searched(word), tables, search)
        && search.capitals() == Capitals::AsWritten && hasCapital(word)) {
        // A capital in the middle may be a capitalised word's first letter that a typing error
        // moved ("OSdexo" for "Sodexo"): the word is searched again in small letters, its
        // candidates capitalised.
        search.setCapitals(Capitals::First);
        searchEveryKind(search.searched(word.toString().toLower()), tables, search);
    }
    return search.found();
}
