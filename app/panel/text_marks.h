#pragma once

#include <QSyntaxHighlighter>

// Makes the parts of a text that a translation must keep stand out: placeholders (%1, %s, {0})
// in bold blue, accelerators ("&File") with the ampersand greyed and the key letter underlined.
class TextMarks : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit TextMarks(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
