// Where the music and the videos that the game, its console and its scripts name are found: only among the
// files registered in the data folders, never by a name that climbs out of them or names a disk path itself.
#pragma once
#include <string>
#include <string_view>

// The Linux path of the registered plain file of that virtual name ("Music\a.mp2"), empty when the name is
// refused (absolute, a drive, a ".." component, empty), not registered, inside an archive, or not on disk.
std::string MediaRealPath(std::string_view name);
