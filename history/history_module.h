#pragma once

#include "text_history.h"

// The functions of the history module, which holds what needs libgit2: the program loads it
// (programModuleEntry) only when a history is read. Program and module are built together;
// the version tells a module left from another build.
struct HistoryModule
{
    static constexpr int CurrentVersion = 1;
    int version = CurrentVersion;
    // readRepositoryHistory(). An Error's message is handed back in `error` (the result is
    // then empty), so that no exception type has to be shared across the module's boundary.
    TextHistory (*readHistory)(const HistoryRequest &request, QString *error) = nullptr;
};

#define VERBATRIX_HISTORY_MODULE_ENTRY "verbatrixHistoryModule"
