/*
 * Formats a block in two passes, placeholders and then accelerators; where they overlap, the later
 * format replaces the earlier.
 */
#include "text_marks.h"

#include <placeholders.h>

#include <QTextCharFormat>

TextMarks::TextMarks(QTextDocument *document)
    : QSyntaxHighlighter(document)
{ }

void TextMarks::highlightBlock(const QString &text)
{
    QTextCharFormat placeholder;
    placeholder.setFontWeight(QFont::Bold);
    placeholder.setForeground(QColor(0x1A, 0x4F, 0xB5));
    // Placeholders come in the order they stand, so each is looked for after the one before.
    qsizetype from = 0;
    for (const QString &found : placeholders(text)) {
        // In "%1 of %1" the first is found at 0 and the second, searched from 2, at 6.
        const qsizetype at = text.indexOf(found, from);
        if (at < 0)
            break;
        setFormat(int(at), int(found.size()), placeholder);
        from = at + found.size();
    }

    QTextCharFormat ampersand;
    ampersand.setForeground(Qt::gray);
    QTextCharFormat key;
    key.setFontUnderline(true);
    // Stops before the last character, as an ampersand there has no key letter. "A && &B" skips
    // the pair at 2 and marks 5 and 6.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i; // "&&" is a plain ampersand
            continue;
        }
        setFormat(int(i), 1, ampersand);
        setFormat(int(i + 1), 1, key);
    }
}
