// The designer's categories and items (the fit rule, the offered items and their grid), the statistics of a
// design and refit mode on the first side's buildings.
#include "designer_fixture.h"

#include "gameview/research_view.h"
#include "objects/weapon_type_stats.h"
#include "players/object_list.h"
#include "shell/game_timing.h"
#include "ui/progress_bar.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace designer_items_test {

class DesignerItems : public Designer
{
protected:
    // A second version of the weapon; a torch that offers a sub-slot and a bulb for it; a kit of the odd slot
    // family; a walker with a slot that must stay filled and a shield family; a hovering chassis; shield levels;
    // a fort with a slot and the weapon mounted; weapons of each salvo mode and the kinds that deal no damage;
    // their projectile.
    std::string MoreClasses() const override
    {
        std::string s = "record \"Barrel2\"\n" + ParTypeWords(0x102, 37, "Meshes\\Barrel", {{4, "80"}, {15, "2"}});
        s += "class 1 2\n";
        s += "record \"Torch\"\n" + ParTypeWords(0x101, 37, "Meshes\\Torch", {{4, "120"}, {15, "2"}, {16, "4"}});
        s += "record \"Bulb\"\n" + ParTypeWords(0x101, 37, "Meshes\\Bulb", {{4, "10"}, {15, "4"}});
        s += "record \"OddKit\"\n" + ParTypeWords(0x101, 37, "Meshes\\Kit", {{4, "5"}, {15, "3"}});
        s += "class 0 7\n";
        s += "record \"ShieldA0\"\nword 0 0 0 0 0\n";
        s += "record \"ShieldA1\"\nword 100 50 0 0 0\n";
        s += "record \"ShieldA2\"\nword 300 120 0 0 0\n";
        s += "class 1 4\n";
        s += "record \"Walker\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Walker",
                                                  {{4, "400"},
                                                   {5, "1180"},
                                                   {14, "700"},
                                                   {16, "12"},
                                                   {24, "\"ShieldA0\""},
                                                   {26, "2"},
                                                   {27, "2"},
                                                   {28, "0x80000002"},
                                                   {35, "8"},
                                                   {38, "16"}});
        s += "record \"Hover\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Hover", {{38, "48"}});
        s += "class 1 3\n";
        s += "record \"Fort\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Fort",
                                                {{14, "500"}, {31, "18"}, {24, "\"ShieldA0\""}, {26, "2"},
                                                 {27, "2"}, {28, "2"}, {34, "\"Barrel\""}});
        s += "class 1 5\n";
        s += "record \"Shell\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Shell", {{28, "10"}, {29, "7"}, {33, "30"}});
        s += "class 1 6\n";
        const char* weapons[][2] = {{"Single", "0"}, {"Salvo", "1"}, {"Half", "2"}, {"Odd", "7"}};
        for (const auto& [name, salvoMode] : weapons)
            s += std::string("record \"") + name + "\"\n" +
                 ParTypeWords(0x102, 37, "Meshes\\Gun",
                              {{15, "2"}, {23, "5"}, {24, "\"Shell\""}, {26, "1"}, {27, "1"}, {28, "3"},
                               {29, "2"}, {30, salvoMode}, {31, "10"}, {34, "4"}});
        s += "record \"Jammer\"\n" + ParTypeWords(0x102, 37, "Meshes\\Gun", {{24, "\"Shell\""}, {26, "2"}});
        s += "record \"Spotter\"\n" + ParTypeWords(0x102, 37, "Meshes\\Gun", {{24, "\"Shell\""}, {26, "9"}});
        s += "record \"Charged\"\n" + ParTypeWords(0x102, 37, "Meshes\\Gun",
                                                   {{24, "\"Shell\""}, {26, "3"}, {32, "1"}, {34, "1"}});
        return s;
    }
    void SetUp() override
    {
        Designer::SetUp();
        Technology().typeLists[3].SetSize(0);
        Technology().typeLists[4].SetSize(0);
        Technology().typeLists[6].SetSize(0);
        for (const char* type : {"Barrel", "Barrel2", "Torch", "Bulb", "OddKit"})
            CPlayerTechnology::SortedInsert(Technology().typeLists[4], Id(type));
        CPlayerTechnology::SortedInsert(Technology().typeLists[0], Id("Walker"));
    }
    void TearDown() override
    {
        SetGameRate(20);
        SetTranslateHook(&DefaultTranslateHook);
        Designer::TearDown();
    }
    // The designer open on a new design with the chassis chosen and the category of the code current.
    CFullScreenDialog* WithChassis(const char* chassis, int32_t code)
    {
        CFullScreenDialog* designer = Open();
        if (!designer)
            return nullptr;
        designer->ChooseChassis(Id(chassis));
        for (size_t i = 0; i < designer->categoryCodes.size(); ++i)
            if (designer->categoryCodes[i] == code)
                designer->HighlightCategory(int32_t(i));
        designer->RefreshItems();
        return designer;
    }
    std::vector<int32_t> Ids(std::initializer_list<const char*> names)
    {
        std::vector<int32_t> ids;
        for (const char* name : names)
            ids.push_back(Id(name));
        return ids;
    }
};

TEST_F(DesignerItems, TheFitRuleAndTheItemsOfferedForEachCategory)
{
    struct FitCase
    {
        int32_t capacity, fit;
        bool fits;
    };
    const FitCase fits[] = {
        {2, 2, true},           {2, 6, true},  {6, 4, true},  {2, 4, false}, {2, 3, false}, {3, 3, true},
        {3, 2, false},          {1, 1, false}, {0, 2, false}, {int32_t(0x80000002), 2, true},
        {int32_t(0x80000000), int32_t(0x80000000), true},
    };
    for (const FitCase& c : fits)
        EXPECT_EQ(IsMountCompatible(c.fit, c.capacity), c.fits) << c.capacity << " " << c.fit;

    CFullScreenDialog* designer = WithChassis("Walker", 0);
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 1}))
        << "no shield button without a researched level";
    EXPECT_EQ(designer->itemTypes, Ids({"Barrel", "Barrel2", "Torch"})) << "capacity 2, the odd kit left out";
    EXPECT_EQ(designer->itemPrices, (std::vector<int32_t>{50, 80, 120}));

    designer->ChooseItem(2);
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 4, 1})) << "the torch's sub-slot";
    designer->HighlightCategory(2);
    designer->RefreshItems();
    EXPECT_EQ(designer->itemTypes, Ids({"Bulb"}));
    designer->ChooseItem(0);
    EXPECT_EQ(designer->editEntry.places[0].subEquipment, Id("Bulb"));
    designer->HighlightCategory(1);
    designer->RefreshItems();
    designer->ChooseItem(0);
    EXPECT_EQ(designer->editEntry.places[0].subEquipment, -1) << "a barrel has no sub-slot";
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 1}));

    CPlayerTechnology::SortedInsert(Technology().typeLists[6], Id("ShieldA1"));
    designer->ChooseChassis(Id("Walker"));
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, kCategoryShield, 0, 1}));
    designer->HighlightCategory(1);
    designer->RefreshItems();
    EXPECT_EQ(designer->itemTypes, Ids({"ShieldA0", "ShieldA1"})) << "up to the researched level";
    EXPECT_EQ(designer->itemPrices, (std::vector<int32_t>{-1, 100})) << "a level as dear as none shows no price";

    designer->HighlightCategory(0);
    designer->RefreshItems();
    ASSERT_GE(designer->FindChosenItem(kCategoryChassis), 0);
    EXPECT_EQ(designer->itemTypes[size_t(designer->chosenItem)], Id("Walker"));
}

TEST_F(DesignerItems, TwoFullRowsDoNotScrollOneMoreItemSplitsTheListIntoHalves)
{
    CFullScreenDialog* designer = WithChassis("Walker", 0);
    ASSERT_NE(designer, nullptr);
    const int32_t perRow = designer->itemsPerRow;
    ASSERT_GE(perRow, 2);
    designer->itemTypes.assign(size_t(2 * perRow), Id("Barrel"));
    designer->itemPrices.assign(size_t(2 * perRow), 50);
    designer->ScrollItemsForward(false);
    EXPECT_EQ(designer->firstVisibleItem, 0) << "two full rows do not scroll";
    for (int32_t k = 0; k < 2 * perRow; ++k)
        EXPECT_EQ(designer->ItemOfButton(k), k);

    const int32_t count = 2 * perRow + 1, half = (count + 1) / 2;
    designer->itemTypes.assign(size_t(count), Id("Barrel"));
    designer->itemPrices.assign(size_t(count), 50);
    EXPECT_EQ(designer->ItemOfButton(0), 0);
    EXPECT_EQ(designer->ItemOfButton(perRow), half) << "the second row starts the second half";
    EXPECT_EQ(designer->ItemOfButton(2 * perRow - 1), half + perRow - 1 < count ? half + perRow - 1 : -1);
    designer->ScrollItemsForward(false);
    EXPECT_EQ(designer->firstVisibleItem, 1);
    EXPECT_EQ(designer->ItemOfButton(perRow), half + 1);
    EXPECT_TRUE(designer->GetItem(kIdItemsForward)->GetState() & kControlDisabled) << "the half's end is in sight";
    EXPECT_FALSE(designer->GetItem(kIdItemsBack)->GetState() & kControlDisabled);
    designer->ScrollItemsForward(true);
    EXPECT_EQ(designer->firstVisibleItem, 1) << "nothing further";
    designer->ScrollItemsBack(true);
    EXPECT_EQ(designer->firstVisibleItem, 0) << "a page back stops at the start";

    // A long list: Shift pages by a row; an item out of sight is brought in.
    const int32_t many = 6 * perRow, manyHalf = many / 2;
    designer->itemTypes.assign(size_t(many), Id("Barrel"));
    designer->itemPrices.assign(size_t(many), 50);
    designer->ScrollItemsForward(true);
    EXPECT_EQ(designer->firstVisibleItem, perRow);
    designer->ScrollItemsForward(true);
    EXPECT_EQ(designer->firstVisibleItem, manyHalf - perRow) << "the last page of the half";
    designer->ShowItem(manyHalf + 1);
    EXPECT_EQ(designer->firstVisibleItem, 1) << "an item of the second half is shown by its row";
}

TEST_F(DesignerItems, ClearingTakesTheChoiceBackButASlotThatMustStayFilledKeepsIt)
{
    CFullScreenDialog* designer = WithChassis("Walker", 1);
    ASSERT_NE(designer, nullptr);
    ASSERT_EQ(designer->itemTypes, Ids({"Barrel", "Barrel2", "Torch"}));
    designer->ChooseItem(0);
    ASSERT_EQ(designer->editEntry.places[1].equipment, Id("Barrel"));
    designer->ClearCategoryChoice();
    EXPECT_EQ(designer->editEntry.places[1].equipment, Id("Barrel")) << "a negative capacity cannot be emptied";

    designer->HighlightCategory(1);
    designer->RefreshItems();
    designer->ChooseItem(2);
    designer->ClearCategoryChoice();
    EXPECT_EQ(designer->editEntry.places[0].equipment, -1);
    EXPECT_EQ(designer->editEntry.places[0].flags & CUnitDesignEntry::kCanCarry, 0u);
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 1})) << "the sub-slot went";
    EXPECT_EQ(designer->chosenItem, -1);
}

TEST_F(DesignerItems, AResearchKeepsTheEditsInTheNewVersionsOfTheirFamilies)
{
    CPlayerTechnology::SortedRemove(Technology().typeLists[4], Id("Barrel2"));
    CFullScreenDialog* designer = WithChassis("Walker", 0);
    ASSERT_NE(designer, nullptr);
    ASSERT_EQ(designer->itemTypes[0], Id("Barrel"));
    designer->ChooseItem(0);
    designer->HighlightCategory(2);
    designer->SetItemText(kIdDesignName, "Mine");

    CPlayerTechnology::SortedRemove(Technology().typeLists[4], Id("Barrel"));
    CPlayerTechnology::SortedInsert(Technology().typeLists[4], Id("Barrel2"));
    ResearchViewCompleted(*view, 0);
    EXPECT_EQ(designer->editState, CFullScreenDialog::kNewDesign);
    EXPECT_EQ(designer->editEntry.chassis, Id("Walker"));
    EXPECT_EQ(designer->editEntry.places[0].equipment, Id("Barrel2")) << "the family's available version";
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 1}));
    EXPECT_EQ(designer->currentCategory, 2) << "the category chosen before";
    EXPECT_EQ(Text(designer, kIdDesignName), "Mine") << "the typed name stays";
}

TEST_F(DesignerItems, DurabilityFiguresSpeedAndShield)
{
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    struct SpeedCase
    {
        const char* chassis;
        int32_t shieldLevel, speed, shield;
    };
    const SpeedCase cases[] = {
        {"Walker", -1, 256 / 8, 0}, // movement kind 2 takes word 35 when word 36 is 0; a family without a level
        {"Walker", 2, 256 / 8, 120},
        {"Hover", -1, 0, -1},      // kinds 6 and 7 do not move; no shield family
        {"Buggy", -1, 0, -1},      // kind 0 with a zero cost: 0, not a division by zero
        {"Fort", -1, -1, 0},       // a building has no speed
    };
    for (const SpeedCase& c : cases) {
        CUnitDesign design;
        design.chassis = Id(c.chassis);
        design.shieldGenerator = c.shieldLevel;
        const CFullScreenDialog::DesignFigures f = designer->GetDesignFigures(design);
        EXPECT_EQ(f.speed, c.speed) << c.chassis;
        EXPECT_EQ(f.shield, c.shield) << c.chassis;
    }
    CUnitDesign walker;
    walker.chassis = Id("Walker");
    walker.places[0].equipment = Id("Barrel");
    walker.shieldGenerator = 1;
    const CFullScreenDialog::DesignFigures f = designer->GetDesignFigures(walker);
    EXPECT_EQ(f.cost, 400 + 50 + 100) << "chassis, equipment and the shield level";
    EXPECT_EQ(f.hitPoints, 700);
    EXPECT_EQ(f.armour, 12);

    designer->ShowDurabilityStats(true, 700, -1, 12, -1);
    EXPECT_EQ(Text(designer, kIdDurability), "translateConstructorHP\ntranslateConstructorArmour")
        << "a figure of -1 leaves its line out";
    designer->ShowWeaponStats(true, -1, -1, -1, -1);
    EXPECT_TRUE(Shown(designer, kIdWeapons));
    EXPECT_EQ(Text(designer, kIdWeapons), "") << "no weapon: shown but empty";
    designer->ShowWeaponStats(false, 1, 1, 1, 1);
    EXPECT_FALSE(Shown(designer, kIdWeapons));
}

TEST_F(DesignerItems, WeaponFiguresBySalvoModeAndDamageKind)
{
    struct WeaponCase
    {
        const char* weapon;
        int32_t damage, range, toAir, ammo;
    };
    // Projectile damage 30 + bonus 2 a shot, reload 10 + 10: damage × 20 / 20; range 7 + 3.
    const WeaponCase cases[] = {
        {"Single", 32, 10, 1, 4},  {"Salvo", 5 * 32, 10, 1, 4}, {"Half", 2 * 32, 10, 1, 4},
        {"Odd", 32, 10, 1, 4},     {"Jammer", -1, 7, -1, 0},    {"Spotter", -1, 7, -1, 0},
        {"Charged", 30, 7, 0, 1}, // fired per shot: not divided by the reload time
    };
    for (const WeaponCase& c : cases) {
        const WeaponTypeStats s = GetWeaponFigures(*ParDatabase().GetRecord(Id(c.weapon)), Technology());
        EXPECT_EQ(s.damage, c.damage) << c.weapon;
        EXPECT_EQ(s.range, c.range) << c.weapon;
        EXPECT_EQ(s.antiAir, c.toAir) << c.weapon;
        EXPECT_EQ(s.ammunition, c.ammo) << c.weapon;
    }
    CUnitDesign design;
    design.chassis = Id("Walker");
    design.places[0].equipment = Id("Salvo");
    design.places[1].equipment = Id("Jammer");
    int32_t damage = 0, range = 0, toAir = 0, ammo = 0;
    Technology().GetDesignWeaponStats(design, damage, range, toAir, ammo);
    EXPECT_EQ(damage, 160) << "the jammer adds no damage";
    EXPECT_EQ(range, 10);
    EXPECT_EQ(toAir, 1);
    EXPECT_EQ(ammo, 4);
}

TEST_F(DesignerItems, ProductionTimeFollowsTheLiveGameRate)
{
    SetTranslateHook(&TranslateFromMapHook);
    TheTranslationMap().Set("translateConstructorTimeSec", "%d s");
    TheTranslationMap().Set("translateConstructorTimeMinSec", "%d:%02d");
    TheTranslationMap().Set("translateConstructorTimeMin", "%d min");
    struct TimeCase
    {
        uint32_t rate;
        int32_t ticks;
        const char* text;
    };
    const TimeCase cases[] = {
        {20, 1180, "59 s"}, {20, 1200, "1 min"}, {20, 1220, "1:01"}, {10, 1180, "1:58"}, {40, 1200, "30 s"},
        {20, -1, ""},
    };
    for (const TimeCase& c : cases) {
        SetGameRate(c.rate);
        EXPECT_EQ(std::string(CFullScreenDialog::FormatDesignTime(c.ticks).c_str()), c.text) << c.ticks;
    }
    SetGameRate(20);
    CFullScreenDialog* designer = WithChassis("Walker", 0);
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(Text(designer, kIdTimeText), "59 s") << "the walker's own 1180 ticks";
    SetGameRate(10);
    designer->UpdateDesignStatistics(false);
    EXPECT_EQ(Text(designer, kIdTimeText), "1:58");
}

TEST_F(DesignerItems, RefitOrdersForEachChangeOfASlot)
{
    const int32_t A = 1 << 16 | 1, A2 = 1 << 16 | 2, B = 2 << 16 | 1, S = 3 << 16 | 1, S2 = 3 << 16 | 2;
    struct OrderCase
    {
        int32_t e, se, f, sf;
        int32_t kind, first, second;
    };
    const OrderCase cases[] = {
        {A, S, A, S, -1, -1, -1},   {-1, -1, -1, -1, -1, -1, -1}, {A, S, A, S2, 2, S2, -1},
        {A, S, A, -1, 2, -1, -1},   {A, S, -1, -1, 0, -1, -1},    {A, -1, B, S, 3, B, S},
        {A, S, A2, S2, 3, A2, S2},  {A, S, B, S, 1, B, -1},       {A, S, B, -1, 1, B, -1},
        {-1, -1, A, -1, 1, A, -1},
    };
    for (const OrderCase& c : cases) {
        const CFullScreenDialog::RefitSlotOrder o = CFullScreenDialog::RefitSlotChange(c.e, c.se, c.f, c.sf);
        EXPECT_EQ(o.kind, c.kind) << c.e << " " << c.se << " " << c.f << " " << c.sf;
        EXPECT_EQ(o.first, c.first) << c.e << " " << c.se << " " << c.f << " " << c.sf;
        EXPECT_EQ(o.second, c.second) << c.e << " " << c.se << " " << c.f << " " << c.sf;
    }
}

// The side's tables hold one version of a family, the newest. The forts are made with the first barrel, before
// the second version is researched (a building is made with the newest version its side has).
class Refit : public DesignerItems
{
protected:
    void SetUp() override
    {
        DesignerItems::SetUp();
        CPlayerTechnology::SortedRemove(Technology().typeLists[4], Id("Barrel"));
        CPlayerTechnology::SortedRemove(Technology().typeLists[4], Id("Barrel2"));
    }
    void ResearchBarrel2() { CPlayerTechnology::SortedInsert(Technology().typeLists[4], Id("Barrel2")); }
    CBuilding* Fort()
    {
        CBuilding* fort = Make("Fort", firstPart);
        fort->flags |= kGameObjectInPlay;
        AppendToOptional(*firstPart->GetBuildingList(), fort);
        return fort;
    }
    CFullScreenDialog* OpenRefit(CBuilding* building)
    {
        view->SelectObject(building, 0, 0, 0);
        view->OpenChangeWeaponDialog();
        return dynamic_cast<CFullScreenDialog*>(view->activeDialog);
    }
    // The orders of a code in the side's queue, with their targets.
    std::vector<COrder*> OrdersOf(int32_t code)
    {
        std::vector<COrder*> orders;
        for (int32_t i = 0; i < QueuedCount(); ++i)
            if (Queued(i)->code == code)
                orders.push_back(Queued(i));
        return orders;
    }
};

TEST_F(Refit, OnlyTheOpeningBuildingIsChosenCtrlChoosesThoseEquippedAlikeAndARefitOrdersEveryOne)
{
    CBuilding* a = Fort();
    CBuilding* b = Fort();
    ASSERT_NE(a->GetEquipment(0), nullptr) << "the fort carries its barrel";
    ASSERT_EQ(a->GetEquipment(0)->GetTypeId(), Id("Barrel"));
    ASSERT_TRUE(AreBuildingsEquippedAlike(a, b));
    ResearchBarrel2();
    CFullScreenDialog* designer = OpenRefit(b);
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(designer->IsRefitMode());
    ASSERT_EQ(CFullScreenDialog::RefitBuildingList().GetSize(), 2);
    EXPECT_EQ(designer->GetBuilding(), b);
    EXPECT_EQ(designer->editState, CFullScreenDialog::kBuildingLoaded);
    EXPECT_EQ(CFullScreenDialog::RefitSelection().GetSize(), 0) << "only the opening building, though a is alike";
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{0, 1}))
        << "no chassis in a refit, no shield without a level";
    EXPECT_FALSE(Shown(designer, kIdTimeText));
    EXPECT_EQ(Text(designer, kIdCostText), "translateConstructorCost");

    // Slot 1 offers the barrel's second version at half price.
    designer->HighlightCategory(0);
    designer->RefreshItems();
    ASSERT_EQ(designer->itemTypes, Ids({"Barrel2", "Torch"}));
    EXPECT_EQ(designer->itemPrices, (std::vector<int32_t>{40, 120}));
    EXPECT_EQ(designer->chosenItem, -1) << "the mounted barrel is no longer offered";

    Key(0x1D, true);
    designer->SendMessage(kMsgCommand, kIdBuildingButton + FindObject(CFullScreenDialog::RefitBuildingList(), a) -
                                           designer->firstVisibleBuilding,
                          0);
    Key(0x1D, false);
    EXPECT_EQ(designer->GetBuilding(), a);
    ASSERT_EQ(CFullScreenDialog::RefitSelection().GetSize(), 1) << "Ctrl chooses b with a";
    EXPECT_EQ(CFullScreenDialog::RefitSelection()[0], b);

    designer->HighlightCategory(0);
    designer->RefreshItems();
    designer->ChooseItem(0);
    EXPECT_EQ(designer->ComputeRefitCost(), 2 * 40) << "half price on each building";
    EXPECT_EQ(designer->canUpdate, 1);
    EXPECT_EQ(Text(designer, kIdActionSecond), "translateConstructorUpdate");
    designer->SendMessage(kMsgCommand, kIdActionSecond, 0);
    const std::vector<COrder*> orders = OrdersOf(283);
    ASSERT_EQ(orders.size(), 2u) << "one order for each building";
    for (COrder* order : orders) {
        EXPECT_EQ(order->args[0], 1) << "new equipment";
        EXPECT_EQ(order->args[1], 0) << "in slot 1";
        EXPECT_EQ(order->typeId, Id("Barrel2"));
    }
    EXPECT_EQ(orders[0]->GetTarget(), a);
    EXPECT_EQ(orders[1]->GetTarget(), b);
    EXPECT_EQ(OrdersOf(284).size(), 0u) << "the shield stays";
    EXPECT_EQ(designer->editState, CFullScreenDialog::kBuildingLoaded) << "the designer keeps its contents";
}

TEST_F(Refit, TheShieldListNeverOffersALowerLevel)
{
    CBuilding* fort = Fort();
    fort->shieldGenerator = 1;
    CFullScreenDialog* designer = OpenRefit(fort);
    ASSERT_NE(designer, nullptr);
    designer->refitBaseDesign.shieldGenerator = 1;
    designer->editEntry.shieldGenerator = 1;
    designer->BuildCategoryButtons();
    ASSERT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryShield, 0, 1})) << "the building's level";
    designer->HighlightCategory(0);
    designer->RefreshItems();
    EXPECT_EQ(designer->itemTypes, Ids({"ShieldA1"})) << "nothing researched: the building's own level only";
    EXPECT_EQ(designer->itemPrices, (std::vector<int32_t>{-1}));
    CPlayerTechnology::SortedInsert(Technology().typeLists[6], Id("ShieldA2"));
    designer->RefreshItems();
    EXPECT_EQ(designer->itemTypes, Ids({"ShieldA1", "ShieldA2"}));
    EXPECT_EQ(designer->itemPrices, (std::vector<int32_t>{-1, 200})) << "the price of the step up";
}

TEST_F(Refit, ALostLoadedBuildingHandsItsEditsToTheNextOfTheSelection)
{
    CBuilding* a = Fort();
    CBuilding* b = Fort();
    CBuilding* c = Fort();
    ResearchBarrel2();
    CFullScreenDialog* designer = OpenRefit(a);
    ASSERT_NE(designer, nullptr);
    designer->SelectAlikeBuildings(a);
    ASSERT_EQ(CFullScreenDialog::RefitSelection().GetSize(), 2);
    designer->HighlightCategory(0);
    designer->RefreshItems();
    designer->ChooseItem(0);
    ASSERT_EQ(designer->editEntry.places[0].equipment, Id("Barrel2"));

    a->flags &= ~uint32_t(kGameObjectInitialized | kGameObjectInPlay);
    designer->OnPlayerBuildingsChanged(a, 0);
    EXPECT_EQ(designer->GetBuilding(), b);
    EXPECT_EQ(CFullScreenDialog::RefitSelection().GetSize(), 1);
    EXPECT_EQ(designer->editEntry.places[0].equipment, Id("Barrel2")) << "the edit goes on with b";
    EXPECT_EQ(designer->canUpdate, 1);

    designer->HighlightCategory(0);
    designer->RefreshItems();
    designer->ClearCategoryChoice();
    ASSERT_EQ(designer->editEntry.places[0].equipment, -1);
    b->flags &= ~uint32_t(kGameObjectInitialized | kGameObjectInPlay);
    designer->OnPlayerBuildingsChanged(b, 0);
    EXPECT_EQ(designer->GetBuilding(), c);
    ASSERT_NE(c->GetEquipment(0), nullptr);
    EXPECT_EQ(designer->editEntry.places[0].equipment, -1) << "the barrel taken out stays out on c";
    EXPECT_EQ(designer->canUpdate, 1);

    c->flags &= ~uint32_t(kGameObjectInitialized | kGameObjectInPlay);
    designer->OnPlayerBuildingsChanged(c, 0);
    EXPECT_EQ(designer->GetBuilding(), nullptr) << "with no one left the designer clears";
    EXPECT_EQ(designer->editState, CFullScreenDialog::kCleared);
}

TEST_F(Refit, AnEntrysBarWithoutAMaximumShowsNothing)
{
    CBuilding* fort = Fort();
    CFullScreenDialog* designer = OpenRefit(fort);
    ASSERT_NE(designer, nullptr);
    designer->hitPointBarOption = designer->shieldBarOption = 1;
    designer->ShowBuildings(designer->firstVisibleBuilding);
    const int32_t n = FindObject(CFullScreenDialog::RefitBuildingList(), fort) - designer->firstVisibleBuilding;
    auto* hitPoints = dynamic_cast<CProgressBar*>(designer->GetItem(28032 + n));
    auto* shield = dynamic_cast<CProgressBar*>(designer->GetItem(28160 + n));
    ASSERT_NE(hitPoints, nullptr);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(hitPoints->GetPos(), 100);
    EXPECT_EQ(shield->GetPos(), -1) << "the fort has no shield: its maximum of 0 divides nothing";
}

// The refit orders carried out: a fort whose type names an installation placeholder (class 0x1002) for its slots,
// beside the plain forts that change at once. The fort's slots 1 and 2 hold the barrel and nothing. A turret takes a
// sight on it.
class RefitOrders : public Refit
{
protected:
    std::string MoreClasses() const override
    {
        std::string s = Refit::MoreClasses();
        s += "class 1 2\n";
        s += "record \"Installer\"\n" + ParTypeWords(0x1002, 37, "Meshes\\Kit", {});
        s += "record \"Turret\"\n" + ParTypeWords(0x102, 37, "Meshes\\Turret", {{4, "120"}, {15, "2"}, {16, "4"}});
        s += "record \"Sight\"\n" + ParTypeWords(0x102, 37, "Meshes\\Sight", {{4, "10"}, {15, "4"}});
        s += "class 1 3\n";
        s += "record \"Workshop\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Fort",
                                                    {{14, "500"}, {31, "18"}, {27, "2"}, {28, "2"},
                                                     {29, "0x40000002"}, {30, "0x80000002"},
                                                     {34, "\"Barrel\""}, {47, "\"Installer\""}});
        return s;
    }
    void SetUp() override
    {
        Refit::SetUp();
        for (const char* type : {"Turret", "Sight"})
            CPlayerTechnology::SortedInsert(Technology().typeLists[3], Id(type));
        firstPart->SetMoney(1000);
    }
    // An equipment order given as the designer gives it, run by the side's queue at its next update.
    void Order(CBuilding* building, int32_t code, int32_t kind, int32_t slot, int32_t a, int32_t b = -1)
    {
        COrder* order = COrder::COrderWithCode(code);
        order->args[0] = uint8_t(kind);
        order->args[1] = uint8_t(slot);
        order->typeId = a;
        order->secondTypeId = b;
        order->value = a;
        order->SetTarget(building);
        view->PostOrderList({order});
        order->Release();
        firstPart->RunOrderQueue();
    }
    static int32_t TypeIn(CGameObject* holder, int32_t slot)
    {
        CGameObject* item = holder ? holder->GetEquipment(slot) : nullptr;
        return item ? item->GetTypeId() : -1;
    }
};

TEST_F(RefitOrders, TheDesignersUpdateReachesTheBuildingThroughTheOrderPathAndIsPaid)
{
    CBuilding* fort = Fort();
    ResearchBarrel2();
    CFullScreenDialog* designer = OpenRefit(fort);
    ASSERT_NE(designer, nullptr);
    designer->HighlightCategory(0);
    designer->RefreshItems();
    const auto barrel2 = std::find(designer->itemTypes.begin(), designer->itemTypes.end(), Id("Barrel2"));
    ASSERT_NE(barrel2, designer->itemTypes.end());
    designer->ChooseItem(int32_t(barrel2 - designer->itemTypes.begin()));
    ASSERT_EQ(designer->editEntry.places[0].equipment, Id("Barrel2"));
    designer->SendMessage(kMsgCommand, kIdActionSecond, 0);
    EXPECT_EQ(TypeIn(fort, 0), Id("Barrel")) << "nothing changes before the queue runs";
    firstPart->RunOrderQueue();
    EXPECT_EQ(TypeIn(fort, 0), Id("Barrel2")) << "the fort's type names no placeholder: the change is made at once";
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 40) << "half price for a version of the same family";
    EXPECT_EQ(firstPart->upgradeCount, 1);

    // Without the money nothing changes; the side says so and the view hears of it.
    firstPart->SetMoney(100);
    const int32_t notices = firstPart->interfaceNotices;
    Order(fort, 283, 1, 1, Id("Torch"));
    EXPECT_EQ(TypeIn(fort, 1), -1);
    EXPECT_EQ(firstPart->GetMoney(), 100);
    ASSERT_FALSE(firstPart->talksPlayed.empty());
    EXPECT_EQ(firstPart->talksPlayed.back(), firstPart->worldRole == 1 ? 5 : 4);
    EXPECT_GT(firstPart->interfaceNotices, notices);
}

TEST_F(RefitOrders, EachKindOfChangeAndTheShieldAreCarriedOut)
{
    CBuilding* fort = Fort();
    Order(fort, 283, 3, 1, Id("Turret"), Id("Sight"));
    EXPECT_EQ(TypeIn(fort, 1), Id("Turret"));
    EXPECT_EQ(TypeIn(fort->GetEquipment(1), 0), Id("Sight")) << "the sight is mounted on the turret";
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 120 - 10);
    Order(fort, 283, 2, 1, -1);
    EXPECT_EQ(TypeIn(fort->GetEquipment(1), 0), -1) << "kind 2 without a type takes the mounted piece off";
    Order(fort, 283, 0, 0, -1);
    EXPECT_EQ(TypeIn(fort, 0), -1);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 130) << "taking parts out costs nothing";

    CPlayerTechnology::SortedInsert(Technology().typeLists[6], Id("ShieldA1"));
    Order(fort, 284, 0, 0, 1);
    EXPECT_EQ(fort->shieldGenerator, 1);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 130 - 100);
}

TEST_F(RefitOrders, AChangeTheTypeOrTheTechnologyDoesNotAllowIsRefused)
{
    CPlayerTechnology::SortedInsert(Technology().typeLists[6], Id("ShieldA1"));
    struct RefusedCase
    {
        const char* why;
        int32_t code, kind, slot, a, b;
    };
    const RefusedCase cases[] = {
        {"slot out of range", 283, 1, 4, Id("Torch"), -1},
        {"a slot the type lacks", 283, 1, 2, Id("Torch"), -1},
        {"an unknown kind", 283, 7, 0, Id("Torch"), -1},
        {"no type for new equipment", 283, 1, 0, -1, -1},
        {"a type not researched", 283, 1, 0, Id("Barrel2"), -1},
        {"a chassis for equipment", 283, 1, 0, Id("Walker"), -1},
        {"another slot family", 283, 1, 0, Id("OddKit"), -1},
        {"nothing to mount on the barrel", 283, 2, 0, Id("Bulb"), -1},
        {"an empty slot to mount on", 283, 2, 1, Id("Bulb"), -1},
        {"the mounted piece does not fit", 283, 3, 0, Id("Torch"), Id("Torch")},
        {"a shield level not researched", 284, 0, 0, 2, -1},
        {"a shield level taken away", 284, 0, 0, -1, -1},
        {"a shield level above the type's", 284, 0, 0, 3, -1},
    };
    for (const RefusedCase& c : cases) {
        CBuilding* fort = Fort();
        Order(fort, c.code, c.kind, c.slot, c.a, c.b);
        EXPECT_EQ(TypeIn(fort, 0), Id("Barrel")) << c.why;
        EXPECT_EQ(TypeIn(fort, 1), -1) << c.why;
        EXPECT_EQ(fort->shieldGenerator, -1) << c.why;
        EXPECT_EQ(firstPart->GetMoney(), 1000) << c.why;
    }
    // A hidden slot or one that must stay filled is not the player's to change.
    CBuilding* workshop = Make("Workshop", firstPart);
    workshop->flags |= kGameObjectInPlay;
    const int32_t hidden = TypeIn(workshop, 2), filled = TypeIn(workshop, 3);
    Order(workshop, 283, 1, 2, Id("Torch"));
    Order(workshop, 283, 0, 3, -1);
    EXPECT_EQ(TypeIn(workshop, 2), hidden);
    EXPECT_EQ(TypeIn(workshop, 3), filled);
    EXPECT_EQ(firstPart->GetMoney(), 1000);
}

TEST_F(RefitOrders, ATypeThatNamesAPlaceholderHasItCarryTheChange)
{
    CBuilding* workshop = Make("Workshop", firstPart);
    workshop->flags |= kGameObjectInPlay;
    ResearchBarrel2();
    ASSERT_EQ(TypeIn(workshop, 0), Id("Barrel"));
    Order(workshop, 283, 1, 0, Id("Barrel2"));
    EXPECT_EQ(TypeIn(workshop, 0), Id("Installer")) << "the placeholder stands in the slot while it works";
    EXPECT_EQ(workshop->HasEquipmentOfKind1002(), 1);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 40);
    Order(workshop, 283, 1, 0, Id("Torch"));
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 40) << "a slot being changed takes no second change";
}

} // namespace designer_items_test
