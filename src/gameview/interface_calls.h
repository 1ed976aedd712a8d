// The least of the in-game interface that the game view drives: the map and side panel shown at the start of a
// game, the single-player pause, the texts of the interface bar's and the message window's two controls
// (8464 and 8465) and the printed message lines. The in-game interface's code completes them; until then the
// texts are only kept.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// CGameInterface::ShowMap and CGameInterface::ShowSidePanel.
void InterfaceShowMap(int32_t show);
int32_t InterfaceMapShown();
void InterfaceShowSidePanel(int32_t show);
int32_t InterfaceSidePanelShown();
// CGameInterface::PauseSinglePlayer: 1 pauses, 0 resumes.
void InterfacePauseSinglePlayer(int32_t pause);
// The interface bar's controls (8464 money, 8465 building sum) and the message window's (8464 temperature or
// clock, 8465 wind).
void InterfaceSetBarText(int32_t control, const char* text);
std::string InterfaceBarText(int32_t control);
// Whether the built interface bar carries both items (the editor's bar has no money or power figure).
bool InterfaceBarHasItems(int32_t first, int32_t second);
void InterfaceSetMessageControlText(int32_t control, const char* text);
std::string InterfaceMessageControlText(int32_t control);
// CGameInterface::PrintMessage: a line in the message window.
void InterfacePrintMessage(const char* text);
std::vector<std::string>& InterfacePrintedMessages();
// Forgets every kept text (a new game).
void ResetInterfaceTexts();

