#pragma once

#include <QString>

// The BCP 47 code a language file's name tells: "English.lng" -> "en", "pt_BR.lng" -> "pt-BR",
// "de.lng" -> "de", "ChineseSimplified.lng" -> "zh-Hans"; empty when the name tells no
// language. A name is either a code itself (with '_' or '-' before the region) or a language's
// English name as Qt knows it, spaces left out ("NorwegianBokmal"), or one of the names
// programs commonly give their files that Qt does not know ("BrazilianPortuguese",
// "Norwegian"). The folder part is ignored; '\' separates folders as well as '/'.
QString languageCodeForFileName(const QString &name);
