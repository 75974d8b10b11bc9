#pragma once

#include "text_history.h"

// readTextHistory() of a request whose reference may lie in a repository, over libgit2: the
// history module's work.
TextHistory readRepositoryHistory(const HistoryRequest &request);
