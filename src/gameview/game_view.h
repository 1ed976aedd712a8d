// The least of the game view and the in-game interface that the session and the sides call: the view's
// current side part, its tick, its world notices and the notices a side's lists give it, the interface's
// reset and world notices, and the three view panes with the world each pane's camera shows. The game view's
// code completes them.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>

class CGameObject;
class CUnitDesign;
class CWorld;
class CWorldPlayer;

class CGameView : public CPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x104;

    uint32_t GetClassId() const override { return kClassId; }
    // The saved form: the flags, the current side part and the four console texts.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // After a saved game was read.
    virtual void FinishLoading() {}

    // The view's tick: its placement tool and order display follow the game.
    virtual void Tick(uint32_t);
    virtual void OnWorldEntered(CWorld*) {}
    // A world leaving the session takes its console text with it.
    virtual void OnWorldLeft(CWorld* world, int32_t);
    CWorldPlayer* GetCurrentPlayer() const { return currentPlayer; }
    // The new player's world shows its console text at once (unless the game is paused).
    virtual void SetCurrentPlayer(CWorldPlayer* part);

    // The console text of a world of the session's table (a world outside it has none). A text that differs
    // from the world's old one goes to the message window at once when the world is the current player's and
    // the game runs; otherwise the 16-tick comparison, the end of a pause or a change of player shows it.
    // A null text is the empty text.
    void SetConsoleText(CWorld* world, const char* text);
    void SetConsoleTextString(CWorld* world, const CString& text);
    // The same in player colour `colour` (0 to 15; any other number changes nothing).
    void SetConsoleTextCol(CWorld* world, int32_t colour, const char* text);
    void SetConsoleTextColString(CWorld* world, int32_t colour, const CString& text);
    const CString& GetConsoleText(int32_t worldIndex) const;
    // Puts the current player's world's console text on display when it differs from the one shown.
    void RefreshConsoleText();
    // The game resumes: the console text comes back in place of the pause notice.
    void OnPauseEnded();

    virtual void OnUnitAdded(CGameObject*, int32_t, int32_t) {}
    virtual void OnUnitRemoved(CGameObject*) {}
    virtual void OnBuildingAdded(CGameObject*) {}
    virtual void OnBuildingRemoved(CGameObject*) {}
    virtual void NotifyDialogObjectAdded(CGameObject*) {}
    virtual void NotifyDialogObjectRemoved(CGameObject*) {}
    virtual void OnPlatoonAdded(CGameObject*) {}
    virtual void OnPlatoonRemoved(CGameObject*) {}
    virtual void RefillPlatoonTab(CGameObject*) {}
    // A vehicle joined a selected platoon: an unselected one is selected quietly; one that stood in the
    // selection by itself leaves the selection list (the platoon stands for it now).
    virtual void OnPlatoonMemberJoined(CGameObject* vehicle);
    virtual void ShowAllianceMessage(int32_t, int32_t, int32_t) {}
    // Messages of the sides' events are held back (a replay, a closing game).
    virtual bool SuppressesMessages() const { return false; }
    // The side's technology changed: a research finished, a design was edited, removed or moved, a design
    // was added, the research centres changed, a building type was switched.
    virtual void OnResearchFinished(int32_t, int32_t) {}
    virtual void OnTechnologyChanged(int32_t, int32_t, int32_t) {}
    virtual void OnDesignAdded(int32_t) {}
    virtual int32_t OnResearchCentresChanged(int32_t x) { return x; }
    virtual void OnBuildingEnabled(int32_t, int32_t) {}
    // The side's lists changed; a power building was switched; an object's equipment changed; a video of the
    // side's campaign is to be shown.
    virtual void RequestListRefresh() {}
    virtual void OnBuildingSwitched(CGameObject*, int32_t) {}
    virtual void OnObjectEquipmentChanged(CGameObject*, int32_t) {}
    virtual void PlayVideo(const char*) {}
    // A resolved profile design for the current side: queued through the side's order queue.
    virtual void ApplyUnitDesign(const CUnitDesign& design);

    CWorldPlayer* currentPlayer = nullptr;
    uint32_t tickCount = 0;
    // Set by the first final message of the game; later final and elimination messages are dropped.
    int32_t finalMessageShown = 0;
    CString consoleTexts[4];
    CString shownConsoleText;
    int32_t consoleCountdown = 15;
};

// CGameInterface::ShowFinalMessage: the game's one closing message (victory or defeat) in a message box whose
// button goes to the interface's message-box mode. Nothing once a final message was shown; none sets the mode
// to 6.
void ShowFinalMessage(const char* text);
// The game view's final-message flag; false without a game view.
bool IsFinalMessageShown();
// The interface's message-box mode: the button chosen in the final message box (-1 while it is open).
int32_t& InterfaceMessageBoxMode();

// The interface's reset at a mode change and its notices of worlds entering and leaving the session.
void ResetGameInterface(int32_t mode, int32_t flag);
void InterfaceEnterWorld(CWorld* world);
void InterfaceLeaveWorld(CWorld* world);

// The view panes (0 to 2): the active one (-1 none), whether a pane exists and the world index its current
// camera shows.
int32_t GetActiveViewPane();
void SetActiveViewPane(int32_t pane);
// False when the pane is outside 0 to 2 or does not exist.
bool GetViewPaneWorldIndex(int32_t pane, int32_t& worldIndex);
// A world index of -1 removes the pane.
void SetViewPaneWorldIndex(int32_t pane, int32_t worldIndex);
