/*
 * Counts selection changes in one shared counter, whichever world is passed, until it is cleared.
 */
#include "gameview/selection_notice.h"

namespace {

int32_t& Count()
{
    static int32_t count = 0;
    return count;
}

} // namespace

void MarkSelectionChanged(CWorld*)
{
    ++Count();
}

int32_t SelectionChangeCount()
{
    return Count();
}

void ClearSelectionChanges()
{
    Count() = 0;
}
