/*
 * Keeps a run-long list of video names and answers a name's index, appending the name only when it
 * is absent.
 */
#include "dialogs/seen_videos.h"

#include <cstring>

std::vector<CString>& ProfileSeenVideos()
{
    static std::vector<CString> seen;
    return seen;
}

int32_t AddSeenVideo(const char* name)
{
    auto& seen = ProfileSeenVideos();
    for (size_t i = 0; i < seen.size(); ++i)
        if (std::strcmp(seen[i].c_str(), name) == 0)
            return int32_t(i);
    seen.emplace_back(name);
    return int32_t(seen.size()) - 1;
}
