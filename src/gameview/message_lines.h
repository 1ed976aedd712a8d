// The message lines above or below the message window: printed texts and chat, wrapped to the window's width
// with the speaker's name hanging out in front, each line expiring after the message lifetime.
#pragma once
#include "ui/image_piece.h"

#include <cstdint>
#include <string>
#include <vector>

struct CBitmapFont;

// CGameInterface::WrapMessageText: breaks a text into lines no wider than width where a blank allows it.
// With indent, a text "Name: words" continues its later lines under the words; a colour active at a break
// carries into the next line; a backslash and "n" force a break ("\\n" is the literal backslash and n).
// Answers the number of lines; 0 without a text or a font.
int32_t WrapMessageText(const char* text, int32_t width, int32_t indent, const CBitmapFont* font,
                        std::vector<std::string>& lines);
// 1 when the line holds a colour code: code = the last one ("<0x...>"), or empty when the last is "<*>".
int32_t FindLastColourCode(const std::string& line, std::string& code);

// The lines shown now, oldest first (empty slots are skipped); and the number of slots, the maximum of
// message lines (at least 1).
std::vector<std::string> ShownMessageLines();
std::vector<UiRect> MessageLineRects();
int32_t MessageLineSlots();
int32_t MaxMessageLines();
// Closes every line (the message window goes).
void ClearMessageLines();
// Counts one frame of the message lifetime (at least 1): true when the oldest line is due to go. The count
// starts again with every line that comes, so each line stays a whole lifetime in each slot.
bool MessageLineExpires(int32_t lifetime);
