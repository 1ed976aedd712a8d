// The name a side shows when its player gave none: the race's default text.
#pragma once
#include "foundation/string.h"

#include <cstdint>

// An empty name becomes "translatePlayerNameAUR" (race 1), "translatePlayerNameKOR" (race 2) or
// "translatePlayerNameSEL" (race 3), translated; any other name stays.
void DefaultPlayerName(CString& name, int32_t race);
