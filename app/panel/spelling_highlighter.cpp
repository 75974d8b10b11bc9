/*
 * Draws the text marks, then adds red waves where the source reports misspelt words; setting a
 * source rehighlights the document, since the text itself has not changed.
 */
#include "spelling_highlighter.h"

#include <QTextCharFormat>

SpellingHighlighter::SpellingHighlighter(QTextDocument *document)
    : TextMarks(document)
{ }

void SpellingHighlighter::setSource(Source source)
{
    m_source = std::move(source);
    rehighlight();
}

void SpellingHighlighter::highlightBlock(const QString &text)
{
    // Must run first: format() below reads what this has set, and the wave is added to it.
    TextMarks::highlightBlock(text);
    if (!m_source)
        return;
    // Character by character, so that the marks beneath keep their colour and weight.
    for (const Word &word : m_source(text)) {
        for (qsizetype i = word.position; i < word.position + word.length; ++i) {
            QTextCharFormat wave = format(int(i));
            wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            wave.setUnderlineColor(Qt::red);
            setFormat(int(i), 1, wave);
        }
    }
}
