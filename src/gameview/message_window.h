// The least of the in-game interface's message window: its status item, which shows the world's console text
// (or a pause or wait notice for a while). The network thread writes it too, so every access holds the
// window's own lock. The in-game interface's code completes this.
#pragma once
#include <cstdint>
#include <string>

// CGameInterface::SetMessageText. Permanent (1): the item takes the text only while it still shows the text
// last stored this way, and the text is stored in every case; temporary (0): a non-empty text is shown, a
// null or empty one brings the stored text back. 0 without a message window, else 1.
int32_t InterfaceSetMessageText(const char* text, int32_t permanent);

// The window exists from the in-game interface's build to its teardown; opening adds the strip's three items
// (8464, 8465 and the status item 8466) when the interface's message window exists.
void OpenInterfaceMessageWindow();
void CloseInterfaceMessageWindow();
bool HasInterfaceMessageWindow();
// What the status item shows, and how many times a text was written into it since the window opened.
std::string InterfaceStatusText();
uint32_t InterfaceStatusWrites();
// Once a frame on the thread that built the strip: shows a status text that another thread wrote meanwhile.
void SyncMessageWindowStatus();
// Writes one of the strip's two small texts (8464 temperature or clock, 8465 wind) into its item.
void ShowMessageWindowItemText(int32_t control, const char* text);
