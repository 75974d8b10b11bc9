#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The entries of a Hunspell word list (.dic) that carry the affix file's (.aff) NOSUGGEST flag:
// words the dictionary asks never to be offered as a suggestion (offensive words, old
// spellings), nor their affixed forms.
//
// Flags are read as the .aff's FLAG line says: one byte each (no FLAG line), two ("long"),
// numbers joined by commas ("num") or one UTF-8 character each ("UTF-8"); where the .aff gives
// AF lines, an entry's flags are the number of one of them.
struct UnsuggestedWords
{
    // The marked entries as a word list of their own, their lines as they stand after a count
    // line: with the same .aff it makes a dictionary that accepts these words and their affixed
    // forms alone. Empty when the .aff names no NOSUGGEST flag or no entry carries it.
    QByteArray entries;
    // The words of marked entries that an entry without the mark gives too (French "l", a
    // letter, beside the unit): that entry offers them, in any case, but not the marked
    // entry's affixed forms ("ml").
    QSet<QString> alsoUnmarked;

    static UnsuggestedWords read(const QByteArray &aff, const QByteArray &dic);
};
