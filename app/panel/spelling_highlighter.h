#pragma once

#include "text_marks.h"

#include <words.h>

#include <functional>

// The text marks of TextMarks, and a red wave under each misspelt word, as the source given
// tells them for the text of a block.
class SpellingHighlighter : public TextMarks
{
    Q_OBJECT

public:
    using Source = std::function<QList<Word>(const QString &text)>;

    explicit SpellingHighlighter(QTextDocument *document);

    // Rehighlights the document; no source underlines nothing.
    void setSource(Source source);

protected:
    void highlightBlock(const QString &text) override;

private:
    Source m_source;
};
