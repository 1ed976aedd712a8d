// What start-up and shut-down need of the UI toolkit: the interface settings read once per display pass
// (building every font set when "AllFontsAtStart" asks for it), and the release of the interface tables and
// font caches at the end.
#pragma once

void LoadInterfaceSettings();
void ReleaseInterfaceSchemes();
