#pragma once

#include <QString>

// The BCP 47 code a language file's name tells, for XLIFF's languages and the spelling
// dictionaries: a code ("pt_BR.lng" -> "pt-BR", "de.lng" -> "de"), a language's English name
// ("English.lng" -> "en", "Scottish_Gaelic.lng" -> "gd"), or one of the common names with a
// variant ("BrazilianPortuguese.lng" -> "pt-BR", "ChineseSimplified.lng" -> "zh-Hans",
// "Norwegian.lng" -> "nb"); empty when the name tells no language. Codes are written in lower
// case, names capitalized: "ga.lng" is Irish, "Lao.lng" the language of that name. The folder
// part is ignored; '\' separates folders as well as '/'.
QString languageCodeForFileName(const QString &name);
