#pragma once

#include <encoding.h>

#include <QString>

#include <vector>

class TranslationTable;

// Throws Error for the first column of `languages`, in list order, whose names or values the
// layout cannot hold (line breaks, NUL, ']' or '=' where they would end a name, a name given
// twice); the rows may be in any order.
void checkStorable(const TranslationTable &table, const std::vector<int> &languages);

// Throws Error when names that differ become one name once the code page replaces the
// characters it lacks, in a column written in the code page (encodings: by column).
void checkNamesStayDistinct(const TranslationTable &table, const std::vector<int> &languages,
                            const std::vector<Encoding> &encodings, const CodePage &codePage);

// The question to ask before characters the code page lacks are written as '?'; empty when
// nothing is lost.
QString lossQuestion(const TranslationTable &table, const std::vector<int> &languages,
                     const std::vector<Encoding> &encodings, const CodePage &codePage);
