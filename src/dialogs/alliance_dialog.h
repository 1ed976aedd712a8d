// The alliance dialog: every other side with its race and its standing towards the local side, and the actions
// that change the standing. Each action is an order through the game view, so that every machine of a network
// game applies it at the same turn; the statuses follow the sides' masks while the dialog is open.
#pragma once
#include "foundation/array.h"
#include "ui/dialog.h"

#include <cstdint>

class CListBox;
class CButton;
class CPlayer;

// Ids of the dialog's template.
constexpr int32_t kAllianceTemplate = 150;
constexpr int32_t kAlliancePlayers = 1302;
constexpr int32_t kAllianceRaces = 1307;
constexpr int32_t kAllianceStatuses = 1129;
constexpr int32_t kAllianceFirstAction = 1303;

// The standing of side other as side local sees it: 0 waiting for its answer, 1 ally, 2 neutral, 3 enemy.
enum AllianceStatus : int32_t { kAllianceWaiting = 0, kAllianceAlly, kAllianceNeutral, kAllianceEnemy };
int32_t AllianceStatusOf(const CPlayer& local, int32_t other);
const char* AllianceStatusKey(int32_t status);

class CAllianceDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 16;
    // Button actions.
    enum : int32_t { kActionNone = 0, kActionAlly, kActionNeutral, kActionEnemy, kActionClose };

    int32_t GetKind() override { return kKind; }
    // Built from its template and shown in the middle of the free screen area.
    void Open();
    // Every game tick while the dialog is the game view's active one: changed statuses are shown.
    void Tick();
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    int32_t RowCount() const { return players.GetSize(); }
    int32_t RowPlayer(int32_t row) const { return row >= 0 && row < players.GetSize() ? int32_t(players[row]) : -1; }
    int32_t Action(int32_t button) const { return button >= 0 && button < 4 ? actions[button] : kActionNone; }

private:
    void Fill();
    void ShowActions(int32_t status);
    void AddActionButton(const char* key, int32_t action);
    void ClearActions();
    void OnAction(int32_t button);
    void OnSelection(int32_t listId);
    void OnScroll(int32_t listId);

    CListBox* playerList = nullptr;
    CListBox* raceList = nullptr;
    CListBox* statusList = nullptr;
    CButton* actionButtons[4] = {};
    int32_t actions[4] = {};
    CDwordArray players;
    CDwordArray colours;
    CDwordArray statuses;
};
