// Libraries of the window system and the OpenGL driver that keep records of the process until it exits: once
// loaded they stay mapped, so that unloading them between display passes strands nothing (and the next pass
// finds them loaded). For the layers inside src/platform.
#pragma once
#include <initializer_list>

namespace plat {

// Every library loaded now whose file name contains one of the texts stays mapped to the end of the process.
void KeepLoadedLibraries(std::initializer_list<const char*> nameParts);

} // namespace plat
