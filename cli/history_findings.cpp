/*
 * Turns the history options into a request for the git history of the loaded files, and words the
 * message for a translation older than its reference text. commandLineHistory() yields nothing,
 * rather than failing, when the history is switched off or cannot be read. The cells given to
 * outdatedMessage() must belong to the history passed with them, because their changes are indexes
 * into its versions.
 */
#include "history_findings.h"

#include <verbatrix_error.h>

namespace {

const QString NoHistory = QStringLiteral("no-history");
const QString HistoryDepth = QStringLiteral("history-depth");

int depthValue(const QCommandLineParser &parser)
{
    if (!parser.isSet(HistoryDepth))
        return HistoryRequest().depth;
    // Text such as "ten", a number too large for int, 0 and negatives are all refused; 1 is the
    // least accepted.
    bool ok = false;
    const int depth = parser.value(HistoryDepth).toInt(&ok);
    if (!ok || depth < 1)
        throw UsageError { QStringLiteral("--history-depth takes a number of commits above 0, "
                                          "not \"%1\"")
                               .arg(parser.value(HistoryDepth)) };
    return depth;
}

QString changeText(const TextHistory &history, const TextChange &change)
{
    const HistoryVersion &version = history.versions.at(change.version);
    // For the working tree "or earlier" is dropped even when the change carries the flag.
    const bool orEarlier = change.orEarlier && !version.isWorkingTree();
    return QStringLiteral("in ") + version.label()
        + (orEarlier ? QStringLiteral(" or earlier") : QString());
}

} // namespace

QList<QCommandLineOption> historyOptions()
{
    return {
        QCommandLineOption(NoHistory,
            QStringLiteral("Do not read the files' git history (no outdated translations).")),
        QCommandLineOption(HistoryDepth,
            QStringLiteral("Commits of the git history read at most (default %1).")
                .arg(HistoryRequest().depth),
            QStringLiteral("N")),
    };
}

void validateHistoryOptions(const QCommandLineParser &parser)
{
    // Called only for the UsageError it may throw.
    depthValue(parser);
}

std::optional<TextHistory> commandLineHistory(
    const QCommandLineParser &parser, const LoadedFiles &loaded)
{
    if (parser.isSet(NoHistory) || loaded.files.isEmpty())
        return std::nullopt;
    HistoryRequest request;
    for (const LanguageFile &file : loaded.files)
        request.files.append(HistoryFile { file.path, std::nullopt });
    request.encoding = loaded.encoding;
    // Borrowed: loaded keeps ownership and outlives the request.
    request.codePage = loaded.codePage.get();
    // Outside the try, so a bad depth stays a usage error.
    request.depth = depthValue(parser);
    try {
        TextHistory history = readTextHistory(request);
        if (history.available)
            return history;
    } catch (const Error &error) {
        printWarnings({ error.message() + QStringLiteral("; outdated translations are not reported") });
    }
    // Reached after the warning, or silently when no history is available.
    return std::nullopt;
}

QString outdatedMessage(const TextHistory &history, const CellHistory &cell)
{
    return QStringLiteral("the reference changed %1 after this text was last changed %2")
        .arg(changeText(history, cell.reference), changeText(history, cell.text));
}
