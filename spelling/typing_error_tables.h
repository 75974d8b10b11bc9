#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The tables of a Hunspell affix file (.aff) that say which typing errors a language's writers
// make, read for typingErrorSuggestions():
// - REP: strings written in place of others ("f" for "ph"); a '^' or '$' ties one to the
//   word's start or end, a '_' in the replacement stands for a space;
// - MAP: groups of letters a word may have the one in place of the other ("eéèê"), each group
//   without its members that are only another member in capitals ("MAP aàâäAÀÂÄ" gives
//   "aàâä", "MAP bB" nothing): the capitals are the case's business, not a typing error's;
// - KEY: the keyboard's rows of neighbouring letters, Hunspell's QWERTY rows when there is no
//   KEY line;
// - TRY: the letters to try in a word, the most frequent first;
// - BREAK: where the spell check splits a word into words it checks one by one ("-", "^'"),
//   Hunspell's hyphens when there is no BREAK table.
// Values are decoded in the encoding the SET line names (Latin-1 when Qt does not know it).
struct TypingErrorTables
{
    QList<std::pair<QString, QString>> replacements;
    QList<QStringList> similarLetters;
    QStringList keyboardRows;
    QString tryLetters;
    QStringList breaks;

    static TypingErrorTables read(const QByteArray &aff);
};

// The members of a MAP value: single characters, and strings in parentheses ("(ss)", kept
// without them).
QStringList similarLetterMembers(const QString &value);

// How many places `word` may be split at by the BREAK table's entries.
int breakCount(QStringView word, const QStringList &breaks);
