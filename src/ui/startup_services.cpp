/*
 * Loads fonts at start-up and releases interface data before the font caches.
 */
#include "ui/startup_services.h"

#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"

void LoadInterfaceSettings()
{
    ReadAllFontsAtStart();
}

void ReleaseInterfaceSchemes()
{
    ReleaseInterfaceData();
    FreeFontCaches();
}
