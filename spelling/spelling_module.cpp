#include "spelling_module.h"

#include <program_module.h>

const SpellingModule &spellingModule()
{
    // Loaded once, by whichever thread needs it first.
    static const SpellingModule &module
        = programModule<SpellingModule>(QStringLiteral(VERBATRIX_SPELLING_MODULE_FILE),
            VERBATRIX_SPELLING_MODULE_ENTRY, QStringLiteral("the spelling check"));
    return module;
}
