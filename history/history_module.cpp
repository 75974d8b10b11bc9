/*
 * Offers the libgit2 history reader to the program through one C-linkage symbol that returns a
 * versioned function table.
 */
#include "history_module.h"
#include "git_history.h"

#include <verbatrix_error.h>

#include <QtGlobal>

namespace {

TextHistory readHistory(const HistoryRequest &request, QString *error)
{
    try {
        return readRepositoryHistory(request);
    } catch (const Error &failure) {
        *error = failure.message();
        return {};
    }
}

} // namespace

extern "C" Q_DECL_EXPORT const void *verbatrixHistoryModule()
{
    // Static, because the caller keeps using the table after this returns.
    static const HistoryModule module { HistoryModule::CurrentVersion, readHistory };
    return &module;
}
