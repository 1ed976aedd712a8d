// The gift to an ally: the selected units (mode 0) or an amount of money (mode 1) for one of the local side's
// allies, given by an order through the game view. Money may be given again and again; units close the dialog.
#pragma once
#include "foundation/array.h"
#include "ui/dialog.h"

#include <cstdint>

class CListBox;
class CButton;

// Ids of the dialog's template.
constexpr int32_t kGiveToAllyTemplate = 152;
constexpr int32_t kGiveToAllyGive = 1;
constexpr int32_t kGiveToAllyClose = 8;
constexpr int32_t kGiveToAllyAllies = 1302;
constexpr int32_t kGiveToAllyRaces = 1307;
constexpr int32_t kGiveToAllyAmount = 1308;
constexpr int32_t kGiveToAllyTitle = 1309;

class CGiveToAllyDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 18;

    int32_t GetKind() override { return kKind; }
    void Open(int32_t newMode);
    int32_t GetMode() const { return mode; }
    // Every game tick while the dialog is the game view's active one: a changed alliance rebuilds the lists.
    void Tick();
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    // The money amount offered (500, 1000, 2000 or 5000), kept between dialogs until a game starts or the game
    // view resets.
    static int32_t CurrentAmount();
    static void ResetAmount();

    int32_t RowCount() const { return players.GetSize(); }
    int32_t RowPlayer(int32_t row) const { return row >= 0 && row < players.GetSize() ? int32_t(players[row]) : -1; }

private:
    void Init();
    void FillAllies();
    void OnGive();
    void OnAmount();
    void ShowAmount();

    int32_t mode = 0;
    CDwordArray players;
    int32_t allyMask = 0;
    CListBox* allyList = nullptr;
    CListBox* raceList = nullptr;
    CButton* amountButton = nullptr;
};
