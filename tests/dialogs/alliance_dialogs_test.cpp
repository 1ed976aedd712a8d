// The dialogs over a game that act between sides: who the alliance and gift dialogs list, the buttons each
// standing offers and the orders they give, an offer to a computer side answered at once and to a human side
// waiting for its answer, the amounts of a money gift, the side colours offered and preselected, and what a
// paused network game leaves undone. Side names in colour and the race defaults come first.
#include "ai/ai_player.h"
#include "fixtures/fake_net_machines.h"
#include "fixtures/player_fixture.h"
#include "dialogs/game_dialogs.h"
#include "dialogs/player_colours.h"
#include "dialogs/player_names.h"
#include "fixtures/game_dialog_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/loading_progress.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace alliance_dialogs_test {

// Copies the text out, so that EXPECT_EQ compares contents with a plain literal and prints both
// sides when they differ.
std::string Str(const CString& s)
{
    return s.c_str();
}

TEST(PlayerNames, AnEmptyNameTakesItsRacesDefaultAndANameInColourCannotOpenACode)
{
    struct Case
    {
        const char* name;
        int32_t race;
        const char* shown;
    };
    // Races 0 and 7 have no default of their own and take the one of race 2, while a name that is
    // already set stays as it is whatever the race.
    const Case cases[] = {
        {"", 1, "translatePlayerNameAUR"}, {"", 2, "translatePlayerNameKOR"}, {"", 3, "translatePlayerNameSEL"},
        {"", 0, "translatePlayerNameKOR"}, {"", 7, "translatePlayerNameKOR"}, {"Ann", 3, "Ann"},
    };
    for (const Case& c : cases) {
        CString name(c.name);
        ApplyDefaultPlayerName(name, c.race);
        EXPECT_EQ(Str(name), c.shown) << c.name << " " << c.race;
    }

    CString empty;
    ASSERT_TRUE(FormatPlayerColour(empty, 3));
    EXPECT_EQ(Str(empty), "<0xFFD9110A><*>");
    // A refused colour must leave the name untouched, not half wrapped: a code opened without its
    // closing <*> would colour whatever text follows.
    for (int32_t colour : {-1, 16, 255}) {
        CString name("Bo");
        EXPECT_FALSE(FormatPlayerColour(name, colour));
        EXPECT_EQ(Str(name), "Bo") << "colour " << colour << " writes no colour code";
    }

    CPlayer player;
    player.race = 2;
    player.colourIndex = 2;
    EXPECT_EQ(Str(ColouredPlayerName(player)), "<0xFF19D90A>translatePlayerNameKOR<*>");
    // Init comes before the colour is set again, so the expected code belongs to index 1 whatever
    // Init does to the field.
    player.Init(1, 1, 1, 0, "a<0xFF000000>b<*>");
    player.colourIndex = 1;
    // Traced: each < of the name becomes <<>, so a<0xFF000000>b<*> turns into
    // a<<>0xFF000000>b<<>*>. The real code of colour 1 then goes in front and the closing <*>
    // behind. Without the escaping the name's own code would take over from the player's colour.
    EXPECT_EQ(Str(ColouredPlayerName(player)), "<0xFF0B10D9>a<<>0xFF000000>b<<>*><*>")
        << "every < of a name is escaped as chat escapes it";
    EXPECT_EQ(Str(PlayerListName(player)), "a<0xFF000000>b<*>") << "a list row shows the name as text";
}

TEST(AllianceStatus, TheMasksAreTestedWaitingFirstThenAllyThenNeutral)
{
    CPlayer local;
    // Bit n of a mask stands for the player in slot n. Slot 2 is set in offers and allies and must
    // read as waiting, slot 3 in allies and neutrals and must read as ally, slot 4 in neutrals
    // alone. Slots 0 and 1 are in no mask, which makes them enemies, so changing the order of the
    // tests shows up at slot 2 or 3.
    local.allianceOffers = 1u << 2;
    local.allies = 1u << 2 | 1u << 3;
    local.neutrals = 1u << 3 | 1u << 4;
    const int32_t expected[] = {kAllianceEnemy, kAllianceEnemy, kAllianceWaiting, kAllianceAlly, kAllianceNeutral};
    for (int32_t other = 0; other < 5; ++other)
        EXPECT_EQ(AllianceStatusOf(local, other), expected[other]) << other;
    EXPECT_STREQ(AllianceStatusKey(kAllianceWaiting), "translateAllianceStatusWaiting");
    EXPECT_STREQ(AllianceStatusKey(kAllianceEnemy), "translateAllianceStatusEnemy");
}

// The building session (First human and local in slot 0, Second human in slot 1) with two computer sides: Third
// (slot 2) whose controller takes part and accepts offers, and Fourth (slot 3) whose controller lacks flag 0x01.
class SideDialogs : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_EQ(LoadGameDialogInterface(), "");
        third = CreatePlayer(2, 3, 16, 0, 0, "Third");
        fourth = CreatePlayer(3, 2, 16, 0, 0, "");
        ASSERT_NE(third, nullptr);
        ASSERT_NE(fourth, nullptr);
        // A computer side is listed or left out by its controller's features, so the two sides
        // differ here on purpose: Third appears in the lists and Fourth is the one that must be
        // missing from the alliance and gift dialogs.
        third->GetWorldPlayer(0)->GetController()->features = CAIPlayer::kFeatureOn;
        fourth->GetWorldPlayer(0)->GetController()->features = 0;
        // Second and Fourth share colour 1 and the other two have a colour of their own. The row
        // look and side colour tests count on these numbers.
        first->colourIndex = 0;
        second->colourIndex = 1;
        third->colourIndex = 3;
        fourth->colourIndex = 1;
        // The dialogs are not told whose they are when they are made or opened. They work for the
        // current player of the session's view, which is why one test can act as Second by
        // changing that player.
        GetSessionTables().gameView = view;
    }
    void TearDown() override
    {
        // This also runs after a fatal assertion has left a test early. A test that releases its
        // dialog itself must take another one or set the pointer to null, since otherwise the
        // released dialog would be used again here.
        if (dialog) {
            dialog->EndDialog(-1);
            dialog->Release();
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        // The pause is shared by the whole program and would carry over into the next test.
        SetGamePaused(0);
        SelectionTest::TearDown();
    }
    // Makes the dialog the one that List, Rows, ShownButtons, Click and SelectRow act on and that
    // TearDown releases, and hands it back with its own type. The dialog held before is merely
    // forgotten, so a test must end and release it first.
    template <class Dialog> Dialog* Take(Dialog* made)
    {
        dialog = made;
        return made;
    }
    CListBox* List(int32_t id) { return dynamic_cast<CListBox*>(dialog->GetItem(id)); }
    // A missing list, or an id that belongs to another kind of control, gives no rows instead of a
    // crash, so the comparison with the expected rows fails and shows what was found.
    std::vector<std::string> Rows(int32_t id)
    {
        std::vector<std::string> rows;
        CListBox* list = List(id);
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            CString text;
            list->GetItemText(i, text);
            rows.push_back(text.c_str());
        }
        return rows;
    }
    // The texts of the shown buttons among the ids, in id order.
    std::vector<std::string> ShownButtons(int32_t firstId, int32_t lastId)
    {
        std::vector<std::string> shown;
        for (int32_t id = firstId; id <= lastId; ++id) {
            CControl* button = dialog->GetItem(id);
            // Hidden buttons are skipped but the id is kept in the text, because the dialog gives
            // the same id different actions as the chosen row changes.
            if (button && !(button->GetState() & kControlHidden))
                shown.push_back(std::to_string(id) + " " + button->GetText());
        }
        return shown;
    }
    // The command goes straight to the dialog and not through the button, so nothing here checks
    // that the button is shown; ShownButtons does that.
    void Click(int32_t id) { dialog->SendMessage(kMsgCommand, id, 0); }
    // The dialog gets the selection message in addition to the changed list, as it is the message
    // that names the list and row for the other lists and the buttons to follow.
    void SelectRow(int32_t listId, int32_t row)
    {
        List(listId)->SetCurSel(row);
        dialog->SendMessage(kMsgSelectionChanged, listId, row);
    }
    // The orders queued for the first side, as "code byte0 byte1 byte3 value".
    std::vector<std::string> Orders()
    {
        // The third argument byte is left out of the text, so a difference there would go
        // unnoticed by these comparisons.
        std::vector<std::string> out;
        for (int32_t i = 0; i < QueuedCount(); ++i) {
            const COrder* o = Queued(i);
            out.push_back(std::to_string(o->code) + " " + std::to_string(o->args[0]) + " " +
                          std::to_string(o->args[1]) + " " + std::to_string(o->args[3]) + " " +
                          std::to_string(o->value));
        }
        return out;
    }
    // Orders given in a dialog wait in the queue of the side that gave them, and standings and
    // money stay as they were until this runs. Both human sides are run, since Second's answer
    // lies in its own queue.
    void RunOrders()
    {
        firstPart->RunOrderQueue();
        secondPart->RunOrderQueue();
    }
    // A paused network game while the call runs.
    template <class Call> void WhilePausedNetworkGame(Call call)
    {
        // The fixture's game is not a network game, so the flag is added for the length of the
        // call and the old flags are put back. The pause is cleared afterwards rather than
        // restored, so a game paused before the call would be running after it.
        const uint32_t saved = NetSessionFlags.load();
        SetGamePaused(1);
        NetSessionFlags.store(saved | kNetGameOpen);
        call();
        NetSessionFlags.store(saved);
        SetGamePaused(0);
    }

    CPlayer* third = nullptr;
    CPlayer* fourth = nullptr;
    CDialog* dialog = nullptr;
};

TEST_F(SideDialogs, TheAllianceListLeavesOutTheLocalSideAndComputersWithoutFlagOneAndOffersByStanding)
{
    // Second is in no mask of First and counts as an enemy, Third is neutral: two standings, so
    // that choosing another row has to change the buttons.
    first->allies = 0;
    first->neutrals = 1u << 2;
    auto* alliances = Take(new CAllianceDialog);
    alliances->Open();
    ASSERT_TRUE(alliances->IsOpen());
    EXPECT_EQ(Rows(kAlliancePlayers), (std::vector<std::string>{"Second", "Third"}));
    EXPECT_EQ(Rows(kAllianceRaces), (std::vector<std::string>{"translateRaceKOR", "translateRaceSEL"}));
    EXPECT_EQ(Rows(kAllianceStatuses),
              (std::vector<std::string>{"translateAllianceStatusEnemy", "translateAllianceStatusNeutral"}));
    // Without a chosen row there is nobody to act on and Close moves up to the first id. Once a
    // row is chosen, two actions take 1303 and 1304 and Close is found at 1305.
    EXPECT_EQ(ShownButtons(1303, 1306), (std::vector<std::string>{"1303 translateDialogButtonClose"}));

    SelectRow(kAllianceStatuses, 1);
    EXPECT_EQ(List(kAlliancePlayers)->GetCurSel(), 1) << "a row chosen in one list is chosen in all three";
    EXPECT_EQ(List(kAllianceRaces)->GetCurSel(), 1);
    EXPECT_EQ(ShownButtons(1303, 1306),
              (std::vector<std::string>{"1303 translateDialogAllianceAlly", "1304 translateDialogAllianceEnemy",
                                        "1305 translateDialogButtonClose"}));
    SelectRow(kAlliancePlayers, 0);
    EXPECT_EQ(ShownButtons(1303, 1306),
              (std::vector<std::string>{"1303 translateDialogAllianceAlly", "1304 translateDialogAllianceNeutral",
                                        "1305 translateDialogButtonClose"}));
    // With the enemy Second chosen, 1304 means neutral and 1303 means ally. The rows read as order
    // code, giving side and other side: 286 0 1 makes slot 0 neutral towards slot 1, and 287 0 1
    // offers it an alliance. No queue runs between the clicks, so the buttons keep their meaning
    // for the second one.
    Click(1304);
    Click(1303);
    EXPECT_EQ(Orders(), (std::vector<std::string>{"286 0 1 0 0", "287 0 1 0 0"}));
    EXPECT_TRUE(alliances->IsOpen()) << "the dialog stays open after an order";

    WhilePausedNetworkGame([&] { Click(1303); });
    EXPECT_EQ(QueuedCount(), 2) << "a paused network game takes no alliance orders";
    WhilePausedNetworkGame([&] { Click(1305); });
    EXPECT_FALSE(alliances->IsOpen()) << "close still acts";
}

// The sample looks give every side colour a row look of its own, selected and not, in the colour its code names;
// the players' rows take them.
TEST_F(SideDialogs, TheSampleLooksDrawEachSidesRowsInItsColour)
{
    auto* alliances = Take(new CAllianceDialog);
    alliances->Open();
    // One row is chosen and the other is not, so both halves of the look numbering can be checked
    // on real rows.
    SelectRow(kAlliancePlayers, 1);
    const std::vector<CListRow*>& rows = List(kAlliancePlayers)->Rows();
    ASSERT_EQ(rows.size(), 2u);
    const CScheme* look = rows[0]->GetScheme();
    ASSERT_NE(look, nullptr);
    for (int32_t colour = 0; colour < kPlayerColourCount; ++colour)
        for (int32_t notSelected = 0; notSelected < 2; ++notSelected) {
            // The look number holds the colour index plus one above the low eight bits, and a low
            // bit that is 1 for a row that is not selected. Second with colour 1, not selected,
            // gives 2 * 256 + 1 = 513, and Third with colour 3, selected, gives 4 * 256 = 1024.
            // The plus one keeps the numbers below 256 free for rows without a side; otherwise
            // colour 0 would share them.
            const CSchemeState* state = look->GetState((colour + 1) << 8 | notSelected);
            ASSERT_NE(state, nullptr) << colour << " " << notSelected;
            EXPECT_EQ(state->TextColour(), PlayerColourValue(colour)) << colour;
        }
    EXPECT_EQ(rows[0]->GetVisualState(), (1 + 1) << 8 | 1) << "Second, colour 1, not selected";
    EXPECT_EQ(rows[1]->GetVisualState(), (3 + 1) << 8) << "Third, colour 3, selected";
    EXPECT_EQ(look->GetState(0)->TextColour(), 0xFFFFFFFFu) << "rows without a side stay white";
}

TEST_F(SideDialogs, AnOfferToAComputerIsAnsweredAtOnceAndToAHumanWaitsForTheAnswer)
{
    auto* alliances = Take(new CAllianceDialog);
    alliances->Open();
    // Row and slot differ, because the local side has no row: row 0 is slot 1 and row 1 is slot 2.
    ASSERT_EQ(alliances->RowPlayer(1), 2);
    SelectRow(kAlliancePlayers, 1);
    Click(1303);
    RunOrders();
    // Running the order changes the masks, but the open dialog rereads them at its tick. The texts
    // and buttons checked below would still be the old ones without it.
    alliances->Tick();
    EXPECT_TRUE(first->allies & (1u << 2)) << "the computer side accepted at once";
    EXPECT_TRUE(third->allies & 1u);
    EXPECT_EQ(Rows(kAllianceStatuses)[1], "translateAllianceStatusAlly");
    EXPECT_EQ(List(kAllianceStatuses)->GetCurSel(), 1) << "the renewed row stays chosen";
    EXPECT_EQ(ShownButtons(1303, 1306)[0], "1303 translateDialogAllianceNeutral");

    // The same button on a human side gets no further than an offer: First waits, its allies mask
    // lacks Second, and the request is left for Second to find.
    SelectRow(kAlliancePlayers, 0);
    Click(1303);
    RunOrders();
    alliances->Tick();
    EXPECT_EQ(Rows(kAllianceStatuses)[0], "translateAllianceStatusWaiting");
    EXPECT_FALSE(first->allies & (1u << 1));
    // The result is the slot of the asking side, so 0 means First and not that there is no
    // request.
    EXPECT_EQ(second->GetFirstAllianceRequest(), 0);

    // Second answers from its own view; the request dialog there names First in First's colour.
    view->SetCurrentPlayer(secondPart);
    // Ended and released before the next Take, which would otherwise lose the last pointer to the
    // alliance dialog.
    dialog->EndDialog(-1);
    dialog->Release();
    auto* request = Take(new CAllianceRequestDialog);
    request->Open(0);
    CString text;
    request->GetItemText(kAllianceRequestText, text);
    EXPECT_EQ(Str(text), "translateAllianceMessageFromPlayer<0xFF2AD3D7>First<*>");
    auto* line = dynamic_cast<CTextControl*>(request->GetItem(kAllianceRequestText));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->GetTextFlags() & kTextTags) << "the colour code colours the name instead of being printed";
    WhilePausedNetworkGame([&] { Click(kAllianceRequestAgree); });
    EXPECT_TRUE(request->IsOpen()) << "agreeing waits while a network game is paused";
    Click(kAllianceRequestAgree);
    EXPECT_FALSE(request->IsOpen());
    // The order is in Second's queue because the view's current player was changed above. A size
    // of one also shows that the click during the pause queued nothing.
    ASSERT_EQ(secondPart->orderQueue.size(), 1u);
    EXPECT_EQ(secondPart->orderQueue[0].order->code, 288);
    RunOrders();
    EXPECT_TRUE(first->allies & (1u << 1));
    EXPECT_TRUE(second->allies & 1u);
    EXPECT_EQ(AllianceStatusOf(*first, 1), kAllianceAlly);
}

TEST_F(SideDialogs, WarOnAnAllyChangesBothSidesAndOnANeutralOnlyTheDeclaringOne)
{
    // Called directly and not through an order, so the alliance stands before the dialog is opened
    // and reads it.
    CPlayer::OfferAlliance(0, 2); // Third accepts
    // Neutral in both directions at the start. Each side keeps its own mask, so one of them can
    // change while the other stays.
    first->neutrals |= 1u << 1;
    second->neutrals |= 1u;
    auto* alliances = Take(new CAllianceDialog);
    alliances->Open();
    SelectRow(kAlliancePlayers, 1);
    EXPECT_EQ(ShownButtons(1303, 1306)[1], "1304 translateDialogAllianceEnemy");
    // For an ally and for a neutral alike the second button is the one for war, so the same id
    // serves both rows. Both orders wait until the queues run below.
    Click(1304);
    SelectRow(kAlliancePlayers, 0);
    Click(1304);
    RunOrders();
    alliances->Tick();
    EXPECT_EQ(AllianceStatusOf(*first, 2), kAllianceEnemy);
    EXPECT_EQ(AllianceStatusOf(*third, 0), kAllianceEnemy) << "the former ally counts First as an enemy too";
    EXPECT_EQ(AllianceStatusOf(*first, 1), kAllianceEnemy);
    EXPECT_EQ(AllianceStatusOf(*second, 0), kAllianceNeutral) << "war on a neutral changes only the declaring side";
    EXPECT_EQ(Rows(kAllianceStatuses),
              (std::vector<std::string>{"translateAllianceStatusEnemy", "translateAllianceStatusEnemy"}));
    // Key code 27 is Escape; this dialog closes when the key is released.
    dialog->SendMessage(kMsgKeyUp, 0, 27);
    EXPECT_FALSE(alliances->IsOpen());
}

TEST_F(SideDialogs, MoneyGiftsCycleTheAffordableAmountsAndKeepTheDialogWhileAUnitGiftClosesIt)
{
    // The amount belongs to the class and not to one dialog, so a value left by an earlier test
    // would shift the expected sequence.
    CGiveToAllyDialog::ResetAmount();
    // Fourth is made an ally as well, to show that the missing flag keeps it out of the list even
    // then.
    first->allies = 1u << 1 | 1u << 2 | 1u << 3;
    // 1200 covers 500 and 1000, and the amounts cycle between these two.
    firstPart->SetMoney(1200);
    auto* gift = Take(new CGiveToAllyDialog);
    gift->Open(1);
    EXPECT_EQ(Rows(kGiveToAllyAllies), (std::vector<std::string>{"Second", "Third"}))
        << "allies only, no computer side without flag 0x01";
    EXPECT_EQ(List(kGiveToAllyAllies)->GetCurSel(), -1) << "two allies: nothing preselected";
    std::vector<std::string> amounts;
    // The text is read before each click, so the three readings are 500, 1000 and 500, and the
    // third click leaves the amount at 1000. The paused click and the gift further down both start
    // from that 1000.
    for (int i = 0; i < 3; ++i) {
        amounts.push_back(dialog->GetItem(kGiveToAllyAmount)->GetText());
        Click(kGiveToAllyAmount);
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"500", "1000", "500"}));
    WhilePausedNetworkGame([&] { Click(kGiveToAllyAmount); });
    EXPECT_STREQ(dialog->GetItem(kGiveToAllyAmount)->GetText(), "1000") << "unchanged while paused";

    // Chosen through the race list on purpose: the receiver has to follow whichever list is
    // clicked. The order then names slot 2, Third, and carries the amount in its value.
    SelectRow(kGiveToAllyRaces, 1);
    EXPECT_EQ(List(kGiveToAllyAllies)->GetCurSel(), 1);
    Click(kGiveToAllyGive);
    EXPECT_TRUE(gift->IsOpen()) << "money may be given again";
    EXPECT_EQ(Orders(), (std::vector<std::string>{"290 2 0 0 1000"}));

    // Third leaves the alliance: the next tick rebuilds the list and preselects the one ally left.
    first->allies = 1u << 1;
    gift->Tick();
    EXPECT_EQ(Rows(kGiveToAllyAllies), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(List(kGiveToAllyAllies)->GetCurSel(), 0);
    EXPECT_EQ(List(kGiveToAllyRaces)->GetCurSel(), 0);
    dialog->EndDialog(-1);
    dialog->Release();

    // Open(0) is the form that gives units and hides the amount, where Open(1) above gave money.
    auto* units = Take(new CGiveToAllyDialog);
    units->Open(0);
    EXPECT_TRUE(dialog->GetItem(kGiveToAllyAmount)->GetState() & kControlHidden);
    EXPECT_EQ(CGiveToAllyDialog::CurrentAmount(), 1000) << "the amount outlives the dialog";
    // No row is chosen first: Second is the one ally left and is preselected, which is how the
    // order comes to name slot 1. The money order has not been run and is still queued, hence the
    // look at the last entry.
    Click(kGiveToAllyGive);
    EXPECT_FALSE(units->IsOpen());
    EXPECT_EQ(Orders().back(), "289 1 0 0 0");
}

TEST_F(SideDialogs, TheSideColourListOffersEachColourOnceAndPreselectsOnlyAColourAllUnitsShare)
{
    CTestUnit* a = Unit(firstPart, 5, 5, 0x20C00101);
    CTestUnit* b = Unit(firstPart, 6, 5, 0x20C00101);
    // The dialog compares the colours of the selected units, so both carry the same one for the
    // first opening and differ for the second.
    a->colour = 3;
    b->colour = 3;
    view->GetCurrentSelection().Add(a);
    view->GetCurrentSelection().Add(b);
    auto* colours = Take(new CSideColourDialog);
    colours->Open();
    // Second and Fourth both have colour 1 and both get a row, as neither shares the local side's
    // colour 0. The local side heads the list.
    EXPECT_EQ(Rows(kSideColourList), (std::vector<std::string>{"First", "Second", "Third", "translatePlayerNameKOR"}));
    EXPECT_EQ(colours->RowColour(0), 0);
    EXPECT_EQ(List(kSideColourList)->GetCurSel(), 2) << "both units carry Third's colour";
    WhilePausedNetworkGame([&] { Click(1); });
    EXPECT_TRUE(colours->IsOpen());
    Click(1);
    EXPECT_FALSE(colours->IsOpen());
    // The order carries the colour index 3 and not the row number 2. It is never run here, so the
    // units keep the colours the test gives them.
    EXPECT_EQ(Orders(), (std::vector<std::string>{"21 3 0 0 0"}));
    dialog->Release();

    // With First on colour 1 too, Second and Fourth drop out together. Unit a still has colour 3
    // and b now has 0, so there is no common colour to preselect.
    first->colourIndex = 1;
    b->colour = 0;
    auto* again = Take(new CSideColourDialog);
    again->Open();
    EXPECT_EQ(Rows(kSideColourList), (std::vector<std::string>{"First", "Third"}))
        << "sides sharing the local colour are not offered";
    EXPECT_EQ(List(kSideColourList)->GetCurSel(), -1) << "mixed colours preselect nothing";
    // Button 2 closes without an order: the one still counted below is from the first opening.
    Click(2);
    EXPECT_FALSE(again->IsOpen());
    EXPECT_EQ(QueuedCount(), 1);
}

// The sample looks make a dialog unit 4 by 8 pixels: the dialogs opened over a game are laid out in pixels, and
// the centred loading and network closing windows in units of that size, so that at 640 by 480 each lies on the
// screen with all its items inside its frame, and the sides' rows inside their lists. Without that the alliance
// dialog was several screens wide, a screen of empty rows.
TEST_F(SideDialogs, EachDialogOverAGameFitsA640By480ScreenWithTheSampleLooks)
{
    constexpr int32_t kNetClosingTemplate = 169;
    // The size is put back by the destructor, so it is restored even when a fatal assertion
    // returns from the middle of the loop. The initialisers save the old values before the
    // constructor body overwrites them.
    struct ScreenSize
    {
        int32_t width = InterfaceTables.screenWidth, height = InterfaceTables.screenHeight;
        ScreenSize() { InterfaceTables.screenWidth = 640, InterfaceTables.screenHeight = 480; }
        ~ScreenSize() { InterfaceTables.screenWidth = width, InterfaceTables.screenHeight = height; }
    } screen;
    first->allies = 1u << 1 | 1u << 2;
    firstPart->SetMoney(1200);
    struct Case
    {
        const char* name;
        // Each dialog is made when its case comes up, so there is one at a time. The last two
        // cases never call Open: creating a dialog from a template must open it, and the assertion
        // in the loop checks that.
        std::function<CDialog*()> open;
        int32_t listId; // whose rows must show, or 0
        size_t rows;
    };
    const Case cases[] = {
        {"alliances", [] { auto* d = new CAllianceDialog; d->Open(); return d; }, kAlliancePlayers, 2},
        {"alliance request", [] { auto* d = new CAllianceRequestDialog; d->Open(2); return d; }, 0, 0},
        {"gift", [] { auto* d = new CGiveToAllyDialog; d->Open(1); return d; }, kGiveToAllyAllies, 2},
        {"side colour", [] { auto* d = new CSideColourDialog; d->Open(); return d; }, kSideColourList, 4},
        {"loading", [] { return new CDialog(TemplateName{kLoadingDialogId}, nullptr); }, 0, 0},
        {"network closing", [] { return new CDialog(TemplateName{kNetClosingTemplate}, nullptr); }, 0, 0},
    };
    for (const Case& c : cases) {
        CDialog* opened = Take(c.open());
        ASSERT_TRUE(opened->IsOpen()) << c.name;
        const UiRect frame = opened->GetRect();
        EXPECT_TRUE(RectLiesInside(frame, UiRect{0, 0, 640, 480})) << c.name << " at " << RectText(frame);
        int32_t items = 0;
        // The child index runs until GetChild returns null. Items and frame are compared directly,
        // as both rectangles are in screen coordinates.
        for (; CWindow* item = opened->GetChild(items); ++items)
            EXPECT_TRUE(RectLiesInside(item->GetRect(), frame))
                << c.name << " item " << items << " at " << RectText(item->GetRect());
        // A dialog without items would pass the loop above without a single check.
        EXPECT_GT(items, 0) << c.name;
        if (c.listId) {
            CListBox* list = List(c.listId);
            ASSERT_NE(list, nullptr) << c.name;
            EXPECT_EQ(list->Rows().size(), c.rows) << c.name << ": every side's row shows";
            for (const CListRow* row : list->Rows())
                EXPECT_TRUE(RectLiesInside(row->GetRect(), list->GetRect()))
                    << c.name << " row at " << RectText(row->GetRect());
        }
        // The pointer is cleared after the release so that TearDown does not release the dialog a
        // second time. If an assertion returns before this point, the pointer is still set and
        // TearDown cleans up instead.
        dialog->EndDialog(-1);
        dialog->Release();
        dialog = nullptr;
        RemoveAllTopLevelWindows();
    }
}

// Two machines of a network game in one process, Al (slot 0) and Bea (slot 1), each with its own game view. Both
// machines share the one session here, so every command a turn delivers is queued once by each of them: a turn
// runs one machine's copies.
class TwoMachines : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_EQ(LoadGameDialogInterface(), "");
        NetResetSession();
        NetSessionFlags = kNetGameOpen;
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        // The loop index is network slot, player slot and array index at once, which is what lets
        // the helpers take a single machine number.
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = CreatePlayer(slot, 1, 0, 1, 0, slot ? "Bea" : "Al");
            players[slot]->colourIndex = slot ? 4 : 0;
            parts[slot] = players[slot]->GetWorldPlayer(0);
            views[slot] = new CGameView;
            views[slot]->SetCurrentPlayer(parts[slot]);
            views[slot]->Init();
            views[slot]->allPlayersReady = 1;
            NetRegisterView(views[slot], slot);
        }
    }
    void TearDown() override
    {
        // The fixture made the views and deletes them. The session's pointer may be to one of
        // them, since On puts it there, so it is cleared straight afterwards, before the windows
        // and interface data go.
        for (CGameView*& view : views)
            delete view;
        GetSessionTables().gameView = nullptr;
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        NetResetSession();
        NetSessionFlags = 0;
        SessionTest::TearDown();
    }
    // The machine whose player acts: its view is the session's and its slot the local one.
    CGameView* On(int machine)
    {
        // View and local slot have to change together, or a command would be sent under one
        // player's slot from the other one's view.
        GetSessionTables().gameView = views[machine];
        NetSetLocalSlot(machine);
        return views[machine];
    }
    void RunTurn()
    {
        NetRunTurn();
        for (CWorldPlayer* part : parts) {
            // Keeps the first half of the queue: one command arrives as two entries and one is
            // run. With both copies a gift of 500 would be paid twice and 1200 would fall to 200
            // instead of 700. The halving relies on the queue being empty before the turn.
            part->orderQueue.resize(part->orderQueue.size() / 2);
            part->RunOrderQueue();
        }
    }
    // The machine stays the acting one after its ticks, so a command sent next goes out as that
    // player. The test uses this when Bea agrees.
    void Ticks(int machine, int count)
    {
        On(machine);
        for (int i = 0; i < count; ++i)
            views[machine]->Tick(0);
    }

    CPlayer* players[2] = {};
    CWorldPlayer* parts[2] = {};
    CGameView* views[2] = {};
};

TEST_F(TwoMachines, AnOfferOnOneViewIsAnsweredOnTheOtherAndMoneyMovesAtTheOrdersTurn)
{
    On(0)->OpenAllianceDialog();
    auto* alliances = dynamic_cast<CAllianceDialog*>(views[0]->activeDialog);
    ASSERT_NE(alliances, nullptr);
    ASSERT_EQ(alliances->RowPlayer(0), 1);
    auto* list = dynamic_cast<CListBox*>(alliances->GetItem(kAlliancePlayers));
    list->SetCurSel(0);
    alliances->SendMessage(kMsgSelectionChanged, kAlliancePlayers, 0);
    // The first action for an enemy is the offer of an alliance.
    alliances->SendMessage(kMsgCommand, kAllianceFirstAction, 0);
    EXPECT_EQ(players[0]->allianceOffers, 0) << "nothing changes before the turn";
    RunTurn();
    Ticks(0, 1);
    EXPECT_EQ(AllianceStatusOf(*players[0], 1), kAllianceWaiting);

    // The request is looked for by Bea's own view while it ticks, not pushed by Al's. Sixteen
    // ticks are enough for it to appear, and they make Bea the acting machine for the answer
    // below.
    Ticks(1, 16);
    auto* request = dynamic_cast<CAllianceRequestDialog*>(views[1]->activeDialog);
    ASSERT_NE(request, nullptr) << "the request opens on Bea's view";
    EXPECT_EQ(request->GetRequestingSide(), 0);
    EXPECT_EQ(views[0]->activeDialog, alliances) << "Al's view keeps its alliance dialog";
    request->SendMessage(kMsgCommand, kAllianceRequestAgree, 0);
    RunTurn();
    Ticks(0, 1);
    EXPECT_EQ(AllianceStatusOf(*players[0], 1), kAllianceAlly);
    EXPECT_EQ(AllianceStatusOf(*players[1], 0), kAllianceAlly);
    CString status;
    dynamic_cast<CListBox*>(alliances->GetItem(kAllianceStatuses))->GetItemText(0, status);
    EXPECT_EQ(Str(status), "translateAllianceStatusAlly") << "Al's open dialog follows at its tick";
    alliances->SendMessage(kMsgKeyUp, 0, 27);

    // A gift of money also depends on this switch of the player, not just on the alliance made
    // above.
    players[0]->giveMoneyToAllies = 1;
    parts[0]->SetMoney(1200);
    Ticks(0, 16);
    On(0)->OpenGiveMoneyDialog();
    auto* gift = dynamic_cast<CGiveToAllyDialog*>(views[0]->activeDialog);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->RowPlayer(0), 1);
    // No row is chosen: Bea is the one ally and is preselected. The money stays at 1200 until the
    // turn delivers the order, and then 1200 - 500 = 700.
    gift->SendMessage(kMsgCommand, kGiveToAllyGive, 0);
    EXPECT_EQ(parts[0]->GetMoney(), 1200);
    RunTurn();
    EXPECT_EQ(parts[0]->GetMoney(), 700);
    EXPECT_EQ(parts[1]->GetMoney(), 500);
}

} // namespace alliance_dialogs_test
