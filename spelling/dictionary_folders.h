#pragma once

#include <QString>
#include <QStringList>

// The folders searched for Hunspell dictionaries, as Nuspell lists them for the platform: those
// in $DICPATH first, then the user's and the system's (/usr/share/hunspell,
// /usr/share/myspell, ... on Linux).
QStringList dictionaryFolders();

// The .aff file of the dictionary for a BCP 47 language code, or empty when none is
// installed. Tried in this order: the code itself ("pt-BR" as pt_BR), the language's most
// likely region ("de" as de_DE, "en" as en_US), the language alone ("de-AT" as de), then any
// region of the language (de_CH); each name in every folder before the next name.
QString findDictionary(const QString &languageCode, const QStringList &folders = dictionaryFolders());

// The .aff files of every dictionary installed, one per name (the first folder's), by name.
QStringList installedDictionaries(const QStringList &folders = dictionaryFolders());
