/*
 * Derives the current profile's folder path from its name, without a trailing backslash.
 */
#include "dialogs/profile_folder.h"

#include "dialogs/profile_services.h"

CString ProfileFolder()
{
    const std::string name = CurrentProfileName();
    if (name.empty())
        return CString();
    return CString(("Players\\" + name).c_str());
}
