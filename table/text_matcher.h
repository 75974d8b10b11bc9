#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <string>

// Whether a text contains another, with or without regard to case, exactly as
// QStringView::contains() decides it, made for asking of many short texts in a row: the case of
// the text looked for is folded once, and a text is scanned for the few characters that fold to
// its first one, several at a time where the processor can, before the rest is compared.
class TextMatcher
{
public:
    TextMatcher(const QString &text, Qt::CaseSensitivity sensitivity);

    const QString &text() const { return m_text; }
    Qt::CaseSensitivity caseSensitivity() const { return m_sensitivity; }
    // Whether the text holds half of a surrogate pair (or a whole one).
    bool hasSurrogates() const { return m_hasSurrogates; }

    bool isFoundIn(QStringView text) const;

private:
    // At most this many characters start a match scanned for at once; a text whose first
    // character has more case variants is scanned one character at a time.
    static constexpr size_t MaxFirsts = 4;

    bool restMatchesAt(const char16_t *at) const;
    bool scanWithFirsts(const char16_t *from, const char16_t *starts) const;
    bool scanByFolding(const char16_t *from, const char16_t *starts) const;

    QString m_text;
    Qt::CaseSensitivity m_sensitivity;
    // Half of a surrogate pair folds in the light of its neighbour: such texts are left to Qt.
    bool m_hasSurrogates = false;
    std::u16string m_folded; // the text, its case folded unless case must match
    std::array<char16_t, MaxFirsts> m_firsts {}; // the characters a match can start with
    size_t m_firstCount = 0; // 0: more than MaxFirsts
};
