#pragma once

#include "gram_index.h"
#include "text_pool.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Whether two language codes name the same language: "de" matches "de", "de-AT" and "de_CH",
// "de-AT" matches "de" but not "de-CH"; case does not matter.
bool sameLanguage(QStringView a, QStringView b);

// One earlier translation offered for a text.
struct Suggestion
{
    int score = 0; // 0 to 100 (similarity.h); 100 for the same source text
    QString source; // the source text it translates
    QString target;
    QString origin; // where it comes from: a file, with the key or unit it stands at
    QString file; // the file alone
};

// Segments (a source text in the reference language, its translation, the translation's
// language and where it comes from), looked up by their source text: exactly through a hash,
// or by similarity through an index of the source texts' character pairs, so that a query
// looks at the few sources that can reach the score asked for and not at every segment.
//
// Texts are kept in pools (a source given many times once), so that a million segments cost
// little more than their characters. The index is built on the first lookup after segments
// were added, or by buildIndex(); lookups read only and may run on several threads at once
// once it is built.
class TranslationMemory
{
public:
    // A segment without a target text, or whose target is its source (not translated), is
    // not taken. Languages are codes such as "de" or "pt-BR" (case and '_' do not matter);
    // a code matches codes of its regions too ("de" matches "de-AT" and the other way round).
    void add(QStringView source, QStringView target, QStringView language, QStringView file,
        QStringView where = {});
    int segmentCount() const { return int(m_segments.size()); }
    int sourceCount() const { return m_sources.size(); }

    void buildIndex();

    // The translations of exactly this source text into the language, best first: each
    // target text once, in the order the segments were added.
    QList<Suggestion> exactMatches(QStringView source, QStringView language) const;
    // The targets of similar sources with a score of at least minScore, best first (equal
    // scores in the order the segments were added), each target text once, at most limit.
    QList<Suggestion> suggestions(QStringView source, QStringView language, int minScore,
        int limit) const;
    // suggestions() for each of the languages, looking for similar sources once.
    QList<QList<Suggestion>> suggestions(QStringView source, const QStringList &languages,
        int minScore, int limit) const;
    // The same as suggestions(), by scoring every source: the baseline for tests and
    // benchmarks.
    QList<Suggestion> suggestionsByScan(QStringView source, QStringView language, int minScore,
        int limit) const;

    // Bytes the segments, pools and index hold.
    size_t bytes() const;
    // Characters of the segments' source and target texts, each counted for every segment.
    qint64 segmentCharacters() const;

private:
    struct Segment
    {
        quint32 source;
        quint32 target;
        quint32 where;
        quint16 language;
        quint16 file;
    };
    struct Scored
    {
        int source;
        int score;
    };

    void ensureIndex() const;
    std::vector<bool> matchingLanguages(QStringView language) const;
    std::vector<Scored> similarSources(QStringView source, int minScore) const;
    QList<Suggestion> collect(const std::vector<Scored> &scored, QStringView language, int limit) const;
    Suggestion suggestion(const Segment &segment, int score) const;
    static quint16 addName(QStringList &names, const QString &name);

    std::vector<Segment> m_segments;
    TextPool m_sources { true };
    TextPool m_targets { false };
    TextPool m_wheres { true };
    QStringList m_languages;
    QStringList m_files;
    QString m_lastLanguage; // as given to add()
    quint16 m_lastLanguageId = 0;
    quint16 m_lastFileId = 0;
    qint64 m_segmentCharacters = 0;

    // Built from the segments; rebuilt when segments were added since.
    mutable bool m_indexValid = false;
    mutable GramIndex m_index;
    // The segments of each source: m_bySource[m_sourceStart[s] .. m_sourceStart[s + 1]).
    mutable std::vector<quint32> m_sourceStart;
    mutable std::vector<quint32> m_bySource;
};
