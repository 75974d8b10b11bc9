/*
 * Turns the name of a language file into a language code such as "pt-BR", or into an empty text
 * when the name tells no language. The name without folder and suffix is tried three ways, and the
 * order matters: first a table of common English names, then as a code if it begins with a
 * lower-case letter, then against Qt's own English language names. A capitalized name that could
 * also be a code is taken as one only after no language name has matched.
 */
#include "language_code.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace {

// A language's English name in lower case without blanks, '-' and '_': "BrazilianPortuguese"
// and "Chinese_Simplified" are "brazilianportuguese" and "chinesesimplified".
QString squeezedName(const QString &name)
{
    QString squeezed;
    for (const QChar c : name) {
        // Other characters stay, brackets and dots included: "Chinese (Simplified)" becomes
        // "chinese(simplified)", which no key of the table below equals.
        if (c != u' ' && c != u'-' && c != u'_')
            squeezed += c.toLower();
    }
    return squeezed;
}

// English file names of languages that Qt's language names do not give: a language with its
// variant or script, and other names in common use.
QString codeOfCommonName(const QString &squeezed)
{
    // Built once, at the first call. Keys must be in the form squeezedName() gives, or they are
    // never found.
    static const QHash<QString, QString> codes {
        { QStringLiteral("brazilianportuguese"), QStringLiteral("pt-BR") },
        { QStringLiteral("portuguesebrazil"), QStringLiteral("pt-BR") },
        { QStringLiteral("portuguesebrazilian"), QStringLiteral("pt-BR") },
        { QStringLiteral("portuguesebr"), QStringLiteral("pt-BR") },
        { QStringLiteral("portugueseportugal"), QStringLiteral("pt-PT") },
        { QStringLiteral("europeanportuguese"), QStringLiteral("pt-PT") },
        { QStringLiteral("chinesesimplified"), QStringLiteral("zh-Hans") },
        { QStringLiteral("simplifiedchinese"), QStringLiteral("zh-Hans") },
        { QStringLiteral("simpchinese"), QStringLiteral("zh-Hans") },
        { QStringLiteral("chinesetraditional"), QStringLiteral("zh-Hant") },
        { QStringLiteral("traditionalchinese"), QStringLiteral("zh-Hant") },
        { QStringLiteral("tradchinese"), QStringLiteral("zh-Hant") },
        { QStringLiteral("norwegian"), QStringLiteral("nb") },
        { QStringLiteral("nynorsk"), QStringLiteral("nn") },
        { QStringLiteral("serbianlatin"), QStringLiteral("sr-Latn") },
        { QStringLiteral("serbiancyrillic"), QStringLiteral("sr-Cyrl") },
        { QStringLiteral("farsi"), QStringLiteral("fa") },
        { QStringLiteral("azeri"), QStringLiteral("az") },
        { QStringLiteral("slovene"), QStringLiteral("sl") },
        { QStringLiteral("valencian"), QStringLiteral("ca-valencia") },
        { QStringLiteral("spanishinternational"), QStringLiteral("es") },
        { QStringLiteral("spanishmexico"), QStringLiteral("es-MX") },
        { QStringLiteral("spanishlatinamerica"), QStringLiteral("es-419") },
        { QStringLiteral("englishbritish"), QStringLiteral("en-GB") },
        { QStringLiteral("britishenglish"), QStringLiteral("en-GB") },
        { QStringLiteral("englishuk"), QStringLiteral("en-GB") },
        { QStringLiteral("englishus"), QStringLiteral("en-US") },
        { QStringLiteral("americanenglish"), QStringLiteral("en-US") },
        { QStringLiteral("frenchcanadian"), QStringLiteral("fr-CA") },
        { QStringLiteral("canadianfrench"), QStringLiteral("fr-CA") },
        { QStringLiteral("swissgerman"), QStringLiteral("de-CH") },
        { QStringLiteral("austriangerman"), QStringLiteral("de-AT") },
        { QStringLiteral("flemish"), QStringLiteral("nl-BE") },
        { QStringLiteral("scotsgaelic"), QStringLiteral("gd") },
        { QStringLiteral("scottishgaelic"), QStringLiteral("gd") },
        { QStringLiteral("gaelic"), QStringLiteral("gd") },
        { QStringLiteral("byelorussian"), QStringLiteral("be") },
        { QStringLiteral("sinhalese"), QStringLiteral("si") },
        { QStringLiteral("bengali"), QStringLiteral("bn") },
        { QStringLiteral("kirghiz"), QStringLiteral("ky") },
        { QStringLiteral("myanmar"), QStringLiteral("my") },
        { QStringLiteral("tagalog"), QStringLiteral("tl") },
    };
    // Empty for a name not in the table, which the caller takes as no match.
    return codes.value(squeezed);
}

} // namespace

QString languageCodeForFileName(const QString &name)
{
    // Backslashes become slashes so that a Windows path loses its folders on any platform. Just
    // the last suffix goes: "lang\pt_BR.lng" gives "pt_BR", "a.b.lng" gives "a.b".
    const QString base = QFileInfo(QString(name).replace(u'\\', u'/')).completeBaseName();
    const QString squeezed = squeezedName(base);
    if (const QString common = codeOfCommonName(squeezed); !common.isEmpty())
        return common;
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8})*$"));
    // The pattern alone would accept any short word; QLocale falls back to the C locale for a
    // language it doesn't know, which rules those out. A match also means base is not empty, so
    // front() below may be called.
    const bool isCode = code.match(base).hasMatch() && QLocale(base).language() != QLocale::C;
    // Codes are written in lower case, names capitalized: "ga.lng" is Irish, "Ga.lng" and
    // "Lao.lng" are the languages of those names.
    if (isCode && base.front().isLower())
        return QString(base).replace(u'_', u'-');
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        const auto candidate = QLocale::Language(language);
        // Both sides are squeezed, so case, blanks, '-' and '_' make no difference: "German" meets
        // Qt's "German" and gives "de". The first match in the order of the enum wins.
        if (squeezedName(QLocale::languageToString(candidate)) == squeezed)
            return QLocale(candidate).bcp47Name();
    }
    // Reached by a capitalized code that is no language's name: "PT_BR" gives "PT-BR", its case
    // kept.
    return isCode ? QString(base).replace(u'_', u'-') : QString();
}
