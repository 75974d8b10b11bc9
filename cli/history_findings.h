#pragma once

#include "cli_support.h"

#include <text_history.h>

#include <QCommandLineOption>
#include <QList>

#include <optional>

// --no-history and --history-depth N, of check and stats.
QList<QCommandLineOption> historyOptions();
// A UsageError unless --history-depth is a whole number above 0.
void validateHistoryOptions(const QCommandLineParser &parser);

// The history of the loaded files as they are on disk; nullopt with --no-history, outside a
// git working tree, or when the repository cannot be read (which is warned about).
std::optional<TextHistory> commandLineHistory(
    const QCommandLineParser &parser, const LoadedFiles &loaded);

// "the reference changed in abc1234 (2026-11-02) after this text was last changed in
// def5678 (2026-03-14)", for an outdated cell.
QString outdatedMessage(const TextHistory &history, const CellHistory &cell);
