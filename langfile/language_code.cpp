#include "language_code.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <utility>

namespace {

// File names in common use that are not a language's name in Qt's list.
const std::pair<const char *, const char *> CommonNames[] = {
    { "BrazilianPortuguese", "pt-BR" },
    { "PortugueseBrazil", "pt-BR" },
    { "PortugueseBrazilian", "pt-BR" },
    { "ChineseSimplified", "zh-Hans" },
    { "SimplifiedChinese", "zh-Hans" },
    { "ChineseTraditional", "zh-Hant" },
    { "TraditionalChinese", "zh-Hant" },
    { "Norwegian", "nb" },
    { "Farsi", "fa" },
};

QString withoutSpaces(QString name)
{
    return name.remove(u' ');
}

} // namespace

QString languageCodeForFileName(const QString &name)
{
    const QString base = QFileInfo(QString(name).replace(u'\\', u'/')).completeBaseName();
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8})*$"));
    if (code.match(base).hasMatch() && QLocale(base).language() != QLocale::C)
        return QString(base).replace(u'_', u'-');
    for (const auto &[fileName, languageCode] : CommonNames) {
        if (base.compare(QLatin1String(fileName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(languageCode);
    }
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        const auto candidate = QLocale::Language(language);
        const QString english = withoutSpaces(QLocale::languageToString(candidate));
        if (english.compare(base, Qt::CaseInsensitive) == 0)
            return QLocale(candidate).bcp47Name();
    }
    return {};
}
