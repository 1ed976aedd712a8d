// What start-up and shut-down need of the UI toolkit: the "Interface" settings, read once, and the release of
// the interface schemes and fonts. Until the toolkit is built there is nothing to read or release.
#pragma once

void LoadInterfaceSettings();
void ReleaseInterfaceSchemes();
