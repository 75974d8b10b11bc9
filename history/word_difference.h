#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One piece of the difference between an old and a new text.
struct WordPiece
{
    enum Kind { Same, Removed, Added };
    Kind kind;
    QString text;

    bool operator==(const WordPiece &other) const
    {
        return kind == other.kind && text == other.text;
    }
};

// The difference word by word: a word is a run of characters that are not blanks, and the
// blanks after a word go with it. Pieces of one kind in a row are joined; the Same and Removed
// pieces give the old text, the Same and Added ones the new. Texts of thousands of words are
// compared as one piece removed and one added.
QList<WordPiece> wordDifference(QStringView before, QStringView after);
