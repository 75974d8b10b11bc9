// A spelling module as another build of the program would have it: the entry is there, the
// version of its table of functions is not this build's.
#include <QtGlobal>

namespace {

struct OtherBuildTable
{
    int version = -1;
};

} // namespace

extern "C" Q_DECL_EXPORT const void *verbatrixSpellingModule()
{
    static const OtherBuildTable table;
    return &table;
}
