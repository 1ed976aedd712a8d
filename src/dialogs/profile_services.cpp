#include "dialogs/profile_services.h"

namespace {

CString& ProfileName()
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
    return ProfileName();
}

void SetProfilePlayerName(const char* name)
{
    ProfileName() = name;
}
