#pragma once

#include <encoding.h>

#include <QString>

#include <optional>
#include <vector>

class TranslationTable;

// The checks Save makes of the columns it writes before it writes anything. What they learn of
// the rows (names the layout or the code page cannot hold, names given twice) is taken once,
// when a check first needs it, so the table's rows must not change while the object lives.
class SaveChecks
{
public:
    SaveChecks(const TranslationTable &table, const CodePage &codePage);

    // Throws Error for the first column of `languages`, in list order, whose names or values
    // the layout cannot hold (line breaks, NUL, ']' or '=' where they would end a name, a name
    // given twice); the rows may be in any order.
    void checkStorable(const std::vector<int> &languages);

    // Throws Error when names that differ become one name once the code page replaces the
    // characters it lacks, in a column written in the code page (encodings: by column).
    void checkNamesStayDistinct(const std::vector<int> &languages,
                                const std::vector<Encoding> &encodings);

    // The question to ask before characters the code page lacks are written as '?'; empty when
    // nothing is lost.
    QString lossQuestion(const std::vector<int> &languages, const std::vector<Encoding> &encodings);

private:
    const std::vector<QString> &nameReasons();
    const std::vector<int> &twins();
    const std::vector<int> &lossyNames();

    const TranslationTable &m_table;
    const CodePage &m_codePage;
    std::optional<std::vector<QString>> m_nameReasons; // per row, why its names cannot be stored
    std::optional<std::vector<int>> m_twins; // per row, the first row of the same names, or -1
    std::optional<std::vector<int>> m_lossyNames; // per row, names the code page cannot hold
};
