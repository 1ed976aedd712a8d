#include "dialogs/player_names.h"

#include "foundation/translation.h"

void DefaultPlayerName(CString& name, int32_t race)
{
    if (name.c_str()[0] != 0)
        return;
    const char* key = race == 1   ? "translatePlayerNameAUR"
                      : race == 2 ? "translatePlayerNameKOR"
                      : race == 3 ? "translatePlayerNameSEL"
                                  : nullptr;
    if (key)
        name = Translate(key);
}
