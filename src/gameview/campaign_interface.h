// What campaigns and their scripts ask of the in-game interface and the game view: leaving the game for the
// menus, leaving the frame loop, a named video, which world a view shows and on which layer, the end-of-mission
// statistics and the selection. Each also keeps what was asked so that callers can be followed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CGameObject;
class CWorld;

// CGameInterface::AddMessageLine without text: the interface leaves the game at its next tick (the end-mission
// answer becomes 6, as `ShowFinalMessage` without text makes it).
void InterfaceLeaveGame();
int32_t InterfaceLeaveRequests();
// CGameInterface::RequestExit: the interface asks the frame loop to end.
void InterfaceRequestExit(int32_t code);
int32_t InterfaceExitRequests();
// CGameView::PlayNamedVideo.
void GameViewPlayNamedVideo(const char* name);
const std::string& LastNamedVideo();
// The game view shows the statistics of the mission that ended. The game step asks; the interface's timer on the
// main thread takes the request and opens the results screen.
void ShowMissionStatistics();
int32_t MissionStatisticsShown();
bool TakeMissionStatisticsRequest();

// Makes view pane `view` (-1 the active one) show the world when its index is available ("AI.AvailableWorlds"),
// switching the local side's part when the view is the current one: 1, else 0.
int32_t ShowWorldInView(CWorld* world, int32_t view, int32_t flag);
// The view shows the surface (flag 1) or the tunnels (flag 0).
void SetViewLayer(int32_t surfaceFlag, int32_t view);
// 0 surface, 1 tunnels; -1 for a view outside -1..2.
int32_t GetViewLayer(int32_t view);

// CGameView::ResetModeAndSelect and CGameView::AddToSelection; the selection holds a reference to each object.
void GameViewResetModeAndSelect(CGameObject* object);
void GameViewAddToSelection(CGameObject* object);
std::vector<CGameObject*> GameViewSelection();

// Forgets everything above (tests start over with it).
void ResetCampaignInterface();
