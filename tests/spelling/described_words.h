#pragma once

#include <words.h>

#include <QStringList>

// Each word as "text@position+length", for comparing lists of words in one line.
inline QStringList described(const QList<Word> &words)
{
    QStringList out;
    for (const Word &word : words)
        out << QStringLiteral("%1@%2+%3").arg(word.text).arg(word.position).arg(word.length);
    return out;
}
