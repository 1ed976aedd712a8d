/*
 * Keeps one process-wide flag, false at start, that the setter, query and clearer share.
 */
#include "dialogs/briefing_services.h"

namespace {

bool& Pending()
{
    static bool pending = false;
    return pending;
}

} // namespace

void SetPendingBriefing()
{
    Pending() = true;
}

bool IsBriefingPending()
{
    return Pending();
}

void ClearPendingBriefing()
{
    Pending() = false;
}
