/*
 * Keeps profile names in memory: creating one appends it, and selecting one makes a listed name
 * current. The player name is a separate value that neither step touches.
 */
#include "dialogs/profile_services.h"

#include "platform/text.h"

#include <vector>

namespace {

std::vector<std::string> profiles;
std::string current;

} // namespace

int SelectPlayerProfile(const std::string& name, int)
{
    // Case is ignored, and the listed spelling becomes current rather than the caller's; without a
    // match the previous choice stays.
    for (const std::string& profile : profiles) {
        if (plat::EqualNoCase(profile, name)) {
            current = profile;
            return 1;
        }
    }
    return 0;
}

void CreatePlayerProfile(const std::string& name, int)
{
    profiles.push_back(name);
}

std::string CurrentProfileName()
{
    return current;
}

namespace {

CString& ProfilePlayerName()
{
    static CString name;
    return name;
}

} // namespace

int32_t SaveCurrentProfile()
{
    return 1;
}

CString GetProfilePlayerName()
{
    return ProfilePlayerName();
}

void SetProfilePlayerName(const char* name)
{
    ProfilePlayerName() = name;
}
