// The current player profile's folder, where its saved games lie: "Players\<profile>", or empty without a
// current profile.
#pragma once
#include "foundation/string.h"

CString ProfileFolder();
