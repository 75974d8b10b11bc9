#include "script_line_height.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <QtMath>

namespace {

// Latin, Greek, Cyrillic and Armenian, with their marks, lie below U+0590 and are drawn in the
// grid's font; so are the punctuation and digits of every script.
constexpr char32_t FirstOtherScript = 0x0590;

bool isLetterScript(QChar::Script script)
{
    return script != QChar::Script_Common && script != QChar::Script_Inherited
        && script != QChar::Script_Unknown && script != QChar::Script_Latin;
}

} // namespace

ScriptLineHeight::ScriptLineHeight(const QFont &font)
    : m_font(font), m_height(QFontMetrics(font).height())
{
}

bool ScriptLineHeight::add(QStringView text)
{
    bool taller = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < FirstOtherScript)
            continue;
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(text[i], text[++i]);
        const QChar::Script script = QChar::script(codePoint);
        if (!isLetterScript(script) || m_seen.test(size_t(script)))
            continue;
        m_seen.set(size_t(script));
        const int height = measured(text);
        if (height > m_height) {
            m_height = height;
            taller = true;
        }
    }
    return taller;
}

// The line's ascent and descent are the largest of the fonts its characters are drawn in.
int ScriptLineHeight::measured(QStringView text) const
{
    QTextLayout layout(text.toString(), m_font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.size()));
    layout.endLayout();
    return line.isValid() ? qCeil(line.ascent() + line.descent()) : 0;
}
