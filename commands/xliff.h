#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QIODevice;
class TranslationTable;

// The <file> of an XLIFF 1.2 document: the language file its targets belong to and the two
// languages.
struct XliffFile
{
    QString original;
    QString sourceLanguage;
    QString targetLanguage;
};

// A BCP 47 code for a language file's name: a code ("pt_BR.lng" -> "pt-BR"), a language's
// English name ("English.lng" -> "en", "Scottish_Gaelic.lng" -> "gd"), or one of the common
// names with a variant ("BrazilianPortuguese.lng" -> "pt-BR", "ChineseSimplified.lng" ->
// "zh-Hans", "Norwegian.lng" -> "nb"); empty when the name tells no language.
QString languageFromFileName(const QString &name);

// The first character XML 1.0 cannot carry (controls other than tab, line feed and carriage
// return, unpaired surrogates, U+FFFE and U+FFFF), or 0.
char32_t firstNonXmlCharacter(QStringView text);

// "SECTION/KEY", the resname of a key's trans-unit.
QString xliffResname(const QString &section, const QString &key);
// The id of a key's trans-unit, which stays when keys are added or removed: "SECTION/KEY"
// with '%' and '/' of the names percent-encoded ("a/b" in section S is "S/a%2Fb").
QString xliffUnitId(const QString &section, const QString &key);

// Writes one XLIFF 1.2 document (UTF-8) with one trans-unit per key of the reference column:
// source the reference's text, target the target column's, state "needs-translation" when
// that is absent or empty and "translated" (with approved="yes" on the unit) otherwise. Throws Error when a name or text holds
// a character XML 1.0 cannot carry, or the device fails.
void writeXliff(QIODevice &device, const TranslationTable &table, int reference, int target,
    const XliffFile &file);

struct XliffUnit
{
    QString resname;
    QString source;
    // The target text when the unit has one that is translated: any state but "new" and
    // "needs-translation", or none.
    std::optional<QString> target;
    // False when the unit says approved="no" or its target's state is one of needs-review-*:
    // a translation someone still has to look at.
    bool reviewed = true;
    int line = 0;
};

struct XliffDocument
{
    XliffFile file;
    int fileLine = 0;
    QList<XliffUnit> units; // in document order
};

// Reads an XLIFF 1.2 document with one <file>. Throws Error "NAME:LINE: what is wrong" for a
// document that is not well-formed, not XLIFF 1.2, has no or several <file>s, a trans-unit
// without resname, or markup in a text that a language file cannot hold (<x/>, <bx/>, <ex/>).
// Inline codes that carry their text (<g>, <ph>, <mrk>, ...) give that text.
XliffDocument readXliff(QIODevice &device, const QString &name);
