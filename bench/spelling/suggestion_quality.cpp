// How the command line's suggestions compare with Nuspell's full search, on misspelt words
// whose intended word is known:
//
//     spelling-quality DICTIONARY.aff < PAIRS
//
// PAIRS holds one "misspelt<TAB>intended" line per word (UTF-8). Prints how many words there
// are, in how many the first suggestion of both searches is the same, and in how many the
// intended word is among each search's first three, with the processor time per word of each.

#include <spell_dictionary.h>
#include <verbatrix_error.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

struct Pair
{
    QString misspelt;
    QString intended;
};

QList<Pair> readPairs()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the standard input"));
    QList<Pair> pairs;
    QTextStream text(&in);
    QString line;
    while (text.readLineInto(&line)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 2)
            pairs.append({ fields[0], fields[1] });
    }
    return pairs;
}

struct Outcome
{
    QList<QStringList> suggestions;
    double msPerWord = 0;
};

Outcome suggest(const SpellDictionary &dictionary, const QList<Pair> &pairs)
{
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    for (const Pair &pair : pairs)
        outcome.suggestions << dictionary.suggestions(pair.misspelt, 3);
    outcome.msPerWord = pairs.isEmpty() ? 0 : double(timer.elapsed()) / double(pairs.size());
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: spelling-quality DICTIONARY.aff < PAIRS\n");
        return 2;
    }
    try {
        const QString aff = QString::fromLocal8Bit(argv[1]);
        const QList<Pair> pairs = readPairs();
        const Outcome full = suggest(SpellDictionary::load(aff, SuggestionSearch::Full), pairs);
        const Outcome typing
            = suggest(SpellDictionary::load(aff, SuggestionSearch::TypingErrors), pairs);
        int sameFirst = 0;
        int intendedFull = 0;
        int intendedTyping = 0;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const QStringList &a = full.suggestions[i];
            const QStringList &b = typing.suggestions[i];
            sameFirst += a.value(0) == b.value(0);
            intendedFull += a.contains(pairs[i].intended);
            intendedTyping += b.contains(pairs[i].intended);
        }
        std::printf("%s: %lld words; same first suggestion %d; intended word among the 3: "
                    "Nuspell's search %d (%.1f ms per word), typing errors %d (%.2f ms per word)\n",
            qPrintable(aff), static_cast<long long>(pairs.size()), sameFirst, intendedFull,
            full.msPerWord, intendedTyping, typing.msPerWord);
    } catch (const Error &error) {
        std::fprintf(stderr, "spelling-quality: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
