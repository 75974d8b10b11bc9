/*
 * Keeps translated segments as small records of numbers into text pools and name lists, and
 * answers lookups by source text. add() fills the pools and marks the index stale; the next lookup
 * rebuilds it through ensureIndex(). Each lookup first finds scored source ids, by hash, by index
 * or by scan, and then passes them to collect(), which goes from sources to segments, filters by
 * language, sorts and drops repeated targets. Since the language matters only in that second step,
 * one search for similar sources can serve several languages.
 */
#include "translation_memory.h"

#include "similarity.h"

#include <verbatrix_error.h>

#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// "pt_BR" becomes "pt-br", so codes can then be compared character by character.
QString languageCode(QStringView language)
{
    return language.toString().replace(u'_', u'-').toLower();
}

bool sameCode(const QString &a, const QString &b)
{
    if (a.size() == b.size())
        return a == b;
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    // The '-' keeps "de" from matching a longer code such as "den". The index is in range because
    // the lengths differ here.
    return longer.startsWith(shorter) && longer[shorter.size()] == u'-';
}

} // namespace

bool sameLanguage(QStringView a, QStringView b)
{
    return sameCode(languageCode(a), languageCode(b));
}

quint16 TranslationMemory::addName(QStringList &names, const QString &name)
{
    qsizetype at = names.indexOf(name);
    if (at < 0) {
        // Ids are 16 bits wide: 65536 names fit, numbered 0 to 65535, and the next new one is
        // refused.
        if (names.size() > 0xFFFF)
            throw Error(QStringLiteral("The translation memory holds more languages or files than it can keep"));
        at = names.size();
        names.append(name);
    }
    return quint16(at);
}

void TranslationMemory::add(QStringView source, QStringView target, QStringView language,
    QStringView file, QStringView where)
{
    // Returning before the pools are touched keeps the source of a refused segment out of
    // sourceCount() and the index.
    if (target.isEmpty() || target == source)
        return;
    Segment segment;
    segment.source = quint32(m_sources.add(source));
    segment.target = quint32(m_targets.add(target));
    segment.where = quint32(m_wheres.add(where));
    // Segments come in runs of one language and file: the last ones are asked first.
    if (m_languages.isEmpty() || language != m_lastLanguage) {
        // Kept in the spelling given, to compare without converting each time; the list holds the
        // converted code, so "de_AT" and "de-AT" share one id.
        m_lastLanguage = language.toString();
        m_lastLanguageId = addName(m_languages, languageCode(language));
    }
    if (m_files.isEmpty() || file != m_files[m_lastFileId])
        m_lastFileId = addName(m_files, file.toString());
    segment.language = m_lastLanguageId;
    segment.file = m_lastFileId;
    m_segments.push_back(segment);
    m_segmentCharacters += source.size() + target.size();
    m_indexValid = false;
}

void TranslationMemory::buildIndex()
{
    m_sources.squeeze();
    m_targets.squeeze();
    m_wheres.squeeze();
    m_segments.shrink_to_fit();
    m_index.build(m_sources);

    const size_t sources = size_t(m_sources.size());
    // A counting sort of the segments by source. Counts go one place further on, so that the
    // running sums become start positions: sources 0, 1, 0 give counts 0, 2, 1, then starts 0, 2,
    // 3, and m_bySource becomes 0, 2, 1. Filling in segment order keeps each source's segments in
    // the order added.
    m_sourceStart.assign(sources + 1, 0);
    for (const Segment &segment : m_segments)
        ++m_sourceStart[segment.source + 1];
    for (size_t source = 1; source <= sources; ++source)
        m_sourceStart[source] += m_sourceStart[source - 1];
    m_bySource.resize(m_segments.size());
    std::vector<quint32> next(m_sourceStart.begin(), m_sourceStart.end() - 1);
    for (size_t segment = 0; segment < m_segments.size(); ++segment)
        m_bySource[next[m_segments[segment].source]++] = quint32(segment);
    m_indexValid = true;
}

// The build also shrinks the pools, which can move their buffers, so lookups call this before
// taking any view of a pooled text. As it changes members that are not mutable, the memory must
// not itself be a const object.
void TranslationMemory::ensureIndex() const
{
    if (!m_indexValid)
        const_cast<TranslationMemory *>(this)->buildIndex();
}

// One flag for each stored language id, so collect() compares codes once per language and not once
// per segment.
std::vector<bool> TranslationMemory::matchingLanguages(QStringView language) const
{
    const QString code = languageCode(language);
    std::vector<bool> matching(size_t(m_languages.size()));
    for (qsizetype i = 0; i < m_languages.size(); ++i)
        matching[size_t(i)] = sameCode(code, m_languages[i]);
    return matching;
}

Suggestion TranslationMemory::suggestion(const Segment &segment, int score) const
{
    Suggestion suggestion;
    suggestion.score = score;
    suggestion.source = m_sources.text(int(segment.source)).toString();
    suggestion.target = m_targets.text(int(segment.target)).toString();
    suggestion.file = m_files[segment.file];
    suggestion.origin = suggestion.file;
    const QStringView where = m_wheres.text(int(segment.where));
    if (!where.isEmpty())
        suggestion.origin += u' ' + where.toString();
    return suggestion;
}

// Best score first; equal scores in the order the segments were added.
QList<Suggestion> TranslationMemory::collect(
    const std::vector<Scored> &scored, QStringView language, int limit) const
{
    const std::vector<bool> matching = matchingLanguages(language);
    struct Hit
    {
        int score;
        quint32 segment;
    };
    std::vector<Hit> hits;
    for (const Scored &source : scored) {
        for (quint32 i = m_sourceStart[size_t(source.source)];
             i < m_sourceStart[size_t(source.source) + 1]; ++i) {
            if (matching[m_segments[m_bySource[i]].language])
                hits.push_back({ source.score, m_bySource[i] });
        }
    }
    // Segment numbers differ, so the order is fully determined. Sorting before repeated targets
    // are dropped makes each target keep its best score.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return a.score != b.score ? a.score > b.score : a.segment < b.segment;
    });
    QList<Suggestion> suggestions;
    // The views point into m_targets, which does not change during the lookup.
    QSet<QStringView> targets;
    for (const Hit &hit : hits) {
        if (suggestions.size() >= limit)
            break;
        const Segment &segment = m_segments[hit.segment];
        const QStringView target = m_targets.text(int(segment.target));
        if (targets.contains(target))
            continue;
        targets.insert(target);
        suggestions.append(suggestion(segment, hit.score));
    }
    return suggestions;
}

QList<Suggestion> TranslationMemory::exactMatches(QStringView source, QStringView language) const
{
    ensureIndex();
    const int id = m_sources.find(source);
    if (id < 0)
        return {};
    // With every score equal, the order falls back to the order added; INT_MAX leaves the number
    // of results open.
    return collect({ { id, similarity::ExactScore } }, language, INT_MAX);
}

std::vector<TranslationMemory::Scored> TranslationMemory::similarSources(
    QStringView source, int minScore) const
{
    ensureIndex();
    const QString normal = similarity::normalForm(source);
    std::vector<Scored> scored;
    for (const int candidate : m_index.candidates(normal, minScore)) {
        // Candidates are a first choice only: each is scored here, and -1 drops those below
        // minScore. The raw texts are compared as well, since equal normal forms alone do not earn
        // 100.
        const int score = similarity::scoreOfNormalForms(normal, m_index.normalForm(candidate),
            m_sources.text(candidate) == source, minScore);
        if (score >= 0)
            scored.push_back({ candidate, score });
    }
    return scored;
}

QList<Suggestion> TranslationMemory::suggestions(
    QStringView source, QStringView language, int minScore, int limit) const
{
    return collect(similarSources(source, minScore), language, limit);
}

QList<QList<Suggestion>> TranslationMemory::suggestions(
    QStringView source, const QStringList &languages, int minScore, int limit) const
{
    // The result has one list per language in the order given, empty where nothing matches.
    const std::vector<Scored> scored = similarSources(source, minScore);
    QList<QList<Suggestion>> found;
    for (const QString &language : languages)
        found.append(collect(scored, language, limit));
    return found;
}

QList<Suggestion> TranslationMemory::suggestionsByScan(
    QStringView source, QStringView language, int minScore, int limit) const
{
    ensureIndex();
    const QString normal = similarity::normalForm(source);
    std::vector<Scored> scored;
    // Goes through every source id without asking for candidates, but still needs the index for
    // the normal forms it keeps.
    for (int candidate = 0; candidate < m_sources.size(); ++candidate) {
        const int score = similarity::scoreOfNormalForms(normal, m_index.normalForm(candidate),
            m_sources.text(candidate) == source, minScore);
        if (score >= 0)
            scored.push_back({ candidate, score });
    }
    return collect(scored, language, limit);
}

size_t TranslationMemory::bytes() const
{
    // Counts capacity, not size, so room reserved but unused is included until buildIndex() trims
    // it. The language and file names are not counted.
    return m_segments.capacity() * sizeof(Segment) + m_sources.bytes() + m_targets.bytes()
        + m_wheres.bytes() + m_index.bytes() + m_sourceStart.capacity() * sizeof(quint32)
        + m_bySource.capacity() * sizeof(quint32);
}

qint64 TranslationMemory::segmentCharacters() const
{
    return m_segmentCharacters;
}
