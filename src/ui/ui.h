// What the UI toolkit offers: the program's own window system drawn through the renderer.
#pragma once

#include "ui/bitmap_font.h"        // CBitmapFont: fonts rendered into glyph pages, the font caches
#include "ui/image_piece.h"        // CImagePiece: one textured screen rectangle; UiRect
#include "ui/interface_data.h"     // writing interface data files (the sample data and tests)
#include "ui/interface_registry.h" // the settings store of the "Interface" values
#include "ui/interface_tables.h"   // InterfaceTables: textures, sounds, fonts, schemes of the loaded file
#include "ui/scheme.h"             // CScheme, CSchemeState, FindPackedRecord
#include "ui/startup_services.h"   // start-up and shut-down steps
#include "ui/text_layout.h"        // LayoutText, BreakTextLines, MeasureTextLine, the tag scanner
#include "ui/window.h"             // CWindow, CWindowLook, AlignRect
#include "ui/window_manager.h"     // top-level windows, focus, routing, drawing
