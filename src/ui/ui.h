// What the UI toolkit offers: the program's own window system drawn through the renderer.
#pragma once

#include "ui/bitmap_font.h"        // CBitmapFont: fonts rendered into glyph pages, the font caches
#include "ui/button.h"             // CButton: push, check, radio and image buttons, group boxes
#include "ui/combo_box.h"          // CComboBox: edit, list and drop button in one control
#include "ui/control.h"            // CControl: the base of dialog items; GetHotkeyChar
#include "ui/control_factory.h"    // template items of the track, list and text-entry controls
#include "ui/dialog.h"             // CDialog: top-level dialogs, running, ending, sliding; dialog units
#include "ui/dialog_template.h"    // reading classic and extended DIALOG templates
#include "ui/edit_box.h"           // CEdit: single- and multi-line text entry with the clipboard
#include "ui/image_piece.h"        // CImagePiece: one textured screen rectangle; UiRect
#include "ui/interface_data.h"     // writing interface data files (the sample data and tests)
#include "ui/interface_registry.h" // the settings store of the "Interface" values
#include "ui/interface_tables.h"   // InterfaceTables: textures, sounds, fonts, schemes of the loaded file
#include "ui/list_box.h"           // CListBox: lists of text items with selection modes and scrolling
#include "ui/menu.h"               // CMenuBar, CMenuItem: menus from MENU resources, placed and tracked
#include "ui/message_box.h"        // ShowMessageBox and the standard button sets
#include "ui/progress_bar.h"       // CProgressBar
#include "ui/scheme.h"             // CScheme, CSchemeState, FindPackedRecord
#include "ui/scroll_bar.h"         // CScrollBar, CSlider and their scroll base
#include "ui/scroll_view.h"        // CScrollView: the bars of scrollable views
#include "ui/startup_services.h"   // start-up and shut-down steps
#include "ui/tab_control.h"        // CTabCtrl: tabs with pages
#include "ui/text_control.h"       // CTextControl, CStatic and its hover and literal variants
#include "ui/text_layout.h"        // LayoutText, BreakTextLines, MeasureTextLine, the tag scanner
#include "ui/tool_tip.h"           // CToolTip: what the controls need of a tool-tip
#include "ui/window.h"             // CWindow, CWindowLook, AlignRect
#include "ui/window_manager.h"     // top-level windows, focus, routing, drawing
#include "ui/animated_button.h"     // CAnimButton: push buttons that show turning models and placed frames
#include "ui/picture_control.h"     // CPicture: a texture or a window of one in a dialog
#include "ui/popup_dialog.h"        // CPopupDialog: pages inside other windows that talk to the owner's dialog
#include "ui/video_control.h"       // CVideoControl: a video played into a picture's texture
