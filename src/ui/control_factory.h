// The template items of the track, list and text-entry controls: sliders, progress bars, tab controls, edit
// boxes, list boxes, scroll bars and combo boxes, made for a dialog from one template item.
#pragma once
#include "ui/image_piece.h"

#include <cstdint>

class CDialog;
struct DialogResourceItem;

// Makes the item when its class is one of these; false for other classes (and when creation failed).
bool MakeTrackOrListItem(CDialog* dialog, const DialogResourceItem& item, const UiRect& rect);
