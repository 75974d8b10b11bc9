#pragma once

#include <QFont>
#include <QStringView>

#include <bitset>

// The height of one line of the grid's texts. Scripts with marks above and below the letters
// (Thai, Devanagari, Tibetan, Myanmar, Arabic with its vowel marks) are drawn in fallback fonts
// whose lines are taller than the grid font's: a row one line of the grid font high cuts them
// off at the bottom. The first text of each such script is laid out once, with the fonts it is
// really drawn in; texts in the grid font's own scripts leave the height as the font has it.
class ScriptLineHeight
{
public:
    explicit ScriptLineHeight(const QFont &font);

    // Notes the scripts of a text shown in the grid; true when it made the line taller.
    bool add(QStringView text);
    int height() const { return m_height; }

private:
    int measured(QStringView text) const;

    QFont m_font;
    int m_height;
    std::bitset<QChar::ScriptCount> m_seen;
};
