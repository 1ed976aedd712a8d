// The chat line opened with Enter: outside network games a console line for the local player, in a network
// game a line to the chosen recipients (all, allies, neutral players or one player), chosen with the up and
// down keys.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CDialog;

constexpr int32_t kChatLabelId = 1387;
constexpr int32_t kChatEditId = 8480;

// The recipient after (forward) or before the current one that has someone to talk to: index 0 all, 1 allies,
// 2 neutral, 3 + k the player in slot k; mask the slots reached. None found: index and mask 0, label empty.
CString NextChatRecipient(CString& label, int32_t& index, uint16_t& mask, int32_t forward);
int32_t ChatLineProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);
// The chat line's window while it is open, or none.
CDialog* OpenChatLineWindow();
