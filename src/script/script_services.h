// What the object code uses of compiled script modules: the module itself (found by the GUID of its file,
// with the file's kind tag, counted) and the script kinds of unit script files.
#pragma once
#include "script/script_module.h"
