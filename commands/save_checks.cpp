#include "save_checks.h"

#include "parallel_in_order.h"
#include "worker_code_page.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasLineBreakOrNul(QStringView text)
{
    // Every value of every column is looked at: Qt's search for one character is vectorised.
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

bool hasBlankEdge(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Why the layout cannot hold this row's names; empty when it can.
QString unstorableNames(const RowNames &row)
{
    if (row.key.isEmpty())
        return QStringLiteral("Field 'key' must have a value");
    if (hasLineBreakOrNul(row.section) || hasBlankEdge(row.section) || row.section.contains(u']'))
        return QStringLiteral("the section name cannot hold a line break, NUL or ']', nor begin "
                              "or end with a space or tab");
    if (hasLineBreakOrNul(row.key) || hasBlankEdge(row.key) || row.key.contains(u'=')
        || row.key.startsWith(u'[') || row.key.startsWith(u';'))
        return QStringLiteral("the key name cannot hold a line break, NUL or '=', begin with '[' "
                              "or ';', nor begin or end with a space or tab");
    return {};
}

QString columnName(const TranslationTable &table, int language)
{
    return table.fieldName(TranslationTable::languageField(language));
}

using Names = std::pair<QString, QString>;

// Per row, the first row of the same names; -1 for rows whose names are the only ones.
std::vector<int> twinGroups(const TranslationTable &table)
{
    std::vector<int> group(table.rowCount(), -1);
    QHash<Names, int> first;
    first.reserve(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &names = table.row(row);
        const auto found = first.constFind(Names { names.section, names.key });
        if (found == first.cend()) {
            first.insert(Names { names.section, names.key }, row);
        } else {
            group[*found] = *found;
            group[row] = *found;
        }
    }
    return group;
}

QString unstorableInColumn(const TranslationTable &table, int language,
                           const std::vector<QString> &nameReasons, const std::vector<int> &twins)
{
    QSet<int> groupsSeen;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        QString reason = nameReasons[row];
        if (reason.isEmpty() && hasLineBreakOrNul(*value))
            reason = QStringLiteral("the value cannot hold a line break or NUL");
        if (reason.isEmpty() && twins[row] >= 0) {
            if (groupsSeen.contains(twins[row]))
                reason = QStringLiteral("the key is in the table more than once");
            groupsSeen.insert(twins[row]);
        }
        if (!reason.isEmpty()) {
            const RowNames &data = table.row(row);
            return QStringLiteral("Cannot save \"%1\": [%2] %3: %4")
                    .arg(columnName(table, language), data.section, data.key, reason);
        }
    }
    return {};
}

// Per row, how many of its names the code page cannot hold (names are written in the code
// page in ANSI and UTF-8 mode).
std::vector<int> lossyNameCounts(const TranslationTable &table, const CodePage &codePage)
{
    std::vector<int> counts(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        counts[row] = !codePage.canEncode(data.section) + !codePage.canEncode(data.key);
    }
    return counts;
}

int lossyTextCount(const TranslationTable &table, int language, Encoding encoding,
                   const CodePage &codePage, const std::vector<int> &lossyNames)
{
    int count = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::optional<QStringView> value = table.valueView(row, language);
        if (!value)
            continue;
        count += lossyNames[row];
        if (encoding == Encoding::Ansi)
            count += !codePage.canEncode(*value);
    }
    return count;
}

} // namespace

void checkStorable(const TranslationTable &table, const std::vector<int> &languages)
{
    if (languages.empty())
        return;
    std::vector<QString> nameReasons(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row)
        nameReasons[row] = unstorableNames(table.row(row));
    const std::vector<int> twins = twinGroups(table);
    parallelInOrder(
            qsizetype(languages.size()), OnePerThread,
            [&](qsizetype i) { return unstorableInColumn(table, languages[i], nameReasons, twins); },
            [](qsizetype, const QString &message) {
                if (!message.isEmpty())
                    throw Error(message);
            });
}

void checkNamesStayDistinct(const TranslationTable &table, const std::vector<int> &languages,
                            const std::vector<Encoding> &encodings, const CodePage &codePage)
{
    if (std::all_of(encodings.begin(), encodings.end(), [](Encoding e) { return e == Encoding::Unicode; }))
        return;
    const std::vector<int> lossyNames = lossyNameCounts(table, codePage);
    if (std::all_of(lossyNames.begin(), lossyNames.end(), [](int count) { return count == 0; }))
        return;
    for (size_t i = 0; i < languages.size(); ++i) {
        if (encodings[i] == Encoding::Unicode)
            continue;
        QHash<std::pair<QByteArray, QByteArray>, int> written;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (!table.valueView(row, languages[i]))
                continue;
            const RowNames &names = table.row(row);
            const std::pair<QByteArray, QByteArray> bytes { codePage.encode(names.section),
                                                            codePage.encode(names.key) };
            const auto other = written.constFind(bytes);
            if (other == written.cend()) {
                written.insert(bytes, row);
                continue;
            }
            const RowNames &first = table.row(*other);
            throw Error(QStringLiteral("Cannot save \"%1\": [%2] %3 and [%4] %5 would become the "
                                       "same name in the code page %6, which lacks some of their "
                                       "characters")
                                .arg(columnName(table, languages[i]), first.section, first.key,
                                     names.section, names.key, codePage.name()));
        }
    }
}

QString lossQuestion(const TranslationTable &table, const std::vector<int> &languages,
                     const std::vector<Encoding> &encodings, const CodePage &codePage)
{
    if (std::all_of(encodings.begin(), encodings.end(), [](Encoding e) { return e == Encoding::Unicode; }))
        return {};
    const std::vector<int> lossyNames = lossyNameCounts(table, codePage);
    QStringList lines;
    parallelInOrder(
            qsizetype(languages.size()), OnePerThread,
            [&](qsizetype i) {
                if (encodings[i] == Encoding::Unicode)
                    return 0;
                const WorkerCodePage worker(codePage);
                return lossyTextCount(table, languages[i], encodings[i], worker.codePage(), lossyNames);
            },
            [&](qsizetype i, int count) {
                if (count > 0)
                    lines << QStringLiteral("%1: %2 text(s)")
                                     .arg(columnName(table, languages[i]), QString::number(count));
            });
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The code page %1 lacks characters of these files; they will be "
                          "written as '?':\n%2")
            .arg(codePage.name(), lines.join(u'\n'));
}
