/*
 * Checks the strings the unit panels show: unit, platoon and transporter lines, tab tip keys and
 * object names. The fixture loads known formats into the global translation map, installs the hook
 * that reads it and sets the container size and price, so the expected texts follow from the
 * numbers passed in. Map, hook and container values are shared by the whole process, so what one
 * test leaves in them reaches the next. The object name test stands outside the fixture and fills
 * the type database and the map itself.
 */
#include "foundation/translation.h"
#include "panels/unit_texts.h"
#include "shell/saved_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unit_texts_test {

class UnitTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each text differs from the others, so a result such as "AR 7" shows both the key looked
        // up and the value filled in. "OFF" and "off" differ only in case, which tells disabled
        // state 2 from state 1.
        const std::pair<const char*, const char*> texts[] = {
            {"translateInterfaceUnitComplitelyDisabled", "OFF"},
            {"translateInterfaceUnitDisabled", "off"},
            {"translateUnitsHPFormat", "HP %d"},
            {"translateUnitsShieldFormat", "SH %d"},
            {"translateUnitsArmourFormat", "AR %d"},
            {"translateUnitsDamageFormat", "DM %d"},
            {"translateUnitsAmmoFormat", "AM %d"},
            {"translateUnitsRangeFormat", "RA %d"},
            {"translateUnitsResourcesFormat", "RE %d"},
            {"translateUnitsCountFormat", "N %d"},
            {"translateUnitsTotalHPFormat", "THP %d"},
            {"translateUnitsTotalDamageFormat", "TDM %d"},
            {"translateTransporterWaitingLong", "Waiting for cargo"},
            {"translateTransporterUnloadingShort", "Unload"},
            {"translateTransporterCountUnitsLong", "%d of %d units"},
            {"translateTransporterCountUnitsShort", "%d/%d"},
            {"translateTransporterMoneyInsideLong", "%d credits"},
            {"translateTransporterMoneyInsideShort", "$%d"},
        };
        for (const auto& [key, text] : texts)
            TheTranslationMap().Set(key, CString(text));
        SetTranslateHook(&TranslateFromMapHook);
        // Both accessors return references to the live values, so these must be saved before the
        // next lines overwrite them.
        savedPer = ResourcesPerContainer();
        savedMoney = MoneyPerContainer();
        ResourcesPerContainer() = 8;
        MoneyPerContainer() = 250;
    }
    // The map entries stay after a test. The next SetUp sets the same keys again, which also
    // replaces a format that a test has changed.
    void TearDown() override
    {
        SetTranslateHook(&DefaultTranslateHook);
        ResourcesPerContainer() = savedPer;
        MoneyPerContainer() = savedMoney;
    }
    // Empty slots are dropped, so the result shows which lines were written and in what order, but
    // not their slot numbers.
    static std::vector<std::string> Lines(const UnitValues& v, bool own)
    {
        CString lines[kUnitLines];
        WriteUnitLines(v, own, lines);
        std::vector<std::string> out;
        for (const CString& line : lines)
            if (!line.IsEmpty())
                out.push_back(line.c_str());
        return out;
    }
    int32_t savedPer = 0, savedMoney = 0;
};

using L = std::vector<std::string>;

TEST_F(UnitTexts, UnitLinesFillFromTheTop)
{
    // The values do not stand in display order: 30 is the range and 6 the ammunition, yet AM is
    // written before RA. The 50 appears in no line, and the final -1 means no resources line.
    const UnitValues armed{0, 90, 40, 50, 7, 12, 30, 6, -1};
    EXPECT_EQ(Lines(armed, true), (L{"HP 90", "SH 40", "AR 7", "DM 12", "AM 6", "RA 30"}));
    // Disabled with damage, range and ammunition: the shield line goes, so the six lines hold the rest.
    UnitValues disabled = armed;
    disabled.disabled = 1;
    // With "off" in front there would be seven lines for six slots, so SH 40 is left out and RA 30
    // still fits.
    EXPECT_EQ(Lines(disabled, true), (L{"off", "HP 90", "AR 7", "DM 12", "AM 6", "RA 30"}));
    disabled.disabled = 2;
    disabled.range = -1; // lacking one of them keeps the shield
    EXPECT_EQ(Lines(disabled, true), (L{"OFF", "HP 90", "SH 40", "AR 7", "DM 12", "AM 6"}));
    // No shield at all; a foreign unit stops after the shield.
    UnitValues plain{0, 10, 0, 0, 3, -1, -1, -1, -1};
    EXPECT_EQ(Lines(plain, true), (L{"HP 10", "AR 3"}));
    EXPECT_EQ(Lines(armed, false), (L{"HP 90", "SH 40"}));
    disabled.disabled = 1;
    EXPECT_EQ(Lines(disabled, false), (L{"off", "HP 90", "SH 40"}));
}

// A started container counts as a full one: with 8 per container and 250 each, 8 gives 250, 9
// gives 2 * 250 = 500 and 17 gives 3 * 250 = 750.
TEST_F(UnitTexts, AHarvestersFieldCountsInWholeContainers)
{
    const struct
    {
        int32_t total, money;
    } cases[] = {{0, 0}, {1, 250}, {8, 250}, {9, 500}, {16, 500}, {17, 750}};
    for (const auto& c : cases)
        EXPECT_EQ(ResourceMoney(c.total), c.money) << c.total;
    UnitValues harvester{0, 50, 0, 0, 2, -1, -1, -1, 9};
    EXPECT_EQ(Lines(harvester, true), (L{"HP 50", "AR 2", "RE 500"}));
    // A container size of 0 from a saved game must not divide by zero.
    ResourcesPerContainer() = 0;
    // The price is still 250, so the result equals the worth of one container. TearDown puts the
    // size back.
    EXPECT_EQ(ResourceMoney(9), 250);
}

TEST_F(UnitTexts, ABadTranslationShowsItsKeyAndTheOtherLinesStay)
{
    // The lines are filled with integers, which "%s" cannot take, so the key itself is expected in
    // place of the armour line.
    TheTranslationMap().Set("translateUnitsArmourFormat", CString("%s armour"));
    EXPECT_EQ(Lines(UnitValues{0, 5, 0, 0, 1, -1, -1, -1, -1}, true), (L{"HP 5", "translateUnitsArmourFormat"}));
}

TEST_F(UnitTexts, PlatoonLines)
{
    CString lines[kUnitLines];
    // A damage of -1 leaves the third line empty, while 25 in the second call fills it. The 400
    // shows up in neither.
    WritePlatoonLines(PlatoonValues{4, 300, 400, -1}, lines);
    EXPECT_STREQ(lines[0].c_str(), "N 4");
    EXPECT_STREQ(lines[1].c_str(), "THP 300");
    EXPECT_TRUE(lines[2].IsEmpty());
    WritePlatoonLines(PlatoonValues{4, 300, 400, 25}, lines);
    EXPECT_STREQ(lines[2].c_str(), "TDM 25");
}

TEST_F(UnitTexts, TransporterTextAndTabTips)
{
    // States 3 and 4 put a line of their own on top, while state 1 starts with the count. The last
    // argument chooses between the long and the short texts.
    EXPECT_STREQ(TransporterText(3, 2, 5, 300, true).c_str(), "Waiting for cargo\n2 of 5 units\n300 credits");
    EXPECT_STREQ(TransporterText(4, 0, 5, 0, false).c_str(), "Unload\n0/5\n$0");
    EXPECT_STREQ(TransporterText(1, 1, 5, 10, false).c_str(), "1/5\n$10");
    const struct
    {
        int32_t kind;
        const char* key;
    } tips[] = {{1, "translateTabUnitsTip"},    {2, "translateTabBuildTip"},     {3, "translateTabBuildingsTip"},
                {4, "translateTabPlatoonsTip"}, {5, "translateTabSelectionTip"}, {9, "translateTabPlatoonsTip"}};
    for (const auto& t : tips)
        EXPECT_STREQ(TabTipKey(t.kind), t.key) << t.kind;
}

} // namespace unit_texts_test

#include "buildings/building.h"
#include "fixtures/panel_fixture.h"
#include "vehicles/scripted_active.h"

namespace unit_texts_test {

// Objects with a type set directly, without a map or a session.
template <class Base> class Typed : public Base
{
public:
    // The base depends on the template parameter, so typeId is found only through this->.
    explicit Typed(int32_t type) { this->typeId = type; }
};

// Names are looked up under "translate" plus the record's name, so "Tower" gives "Watch tower",
// and "Nameless", which has no entry, gives an empty string.
TEST(ObjectNames, TheNameComesFromTheKindOfObject)
{
    ParDatabase().Clear();
    ParBuilder par(ParDatabase());
    const int32_t section = par.AddSection();
    const int32_t tower = par.AddRecord(section, "Tower", {0x10101});
    const int32_t site = par.AddRecord(section, "Site", {0x10101});
    const int32_t rover = par.AddRecord(section, "Rover", {0xC00101});
    const int32_t untranslated = par.AddRecord(section, "Nameless", {0xC00101});
    par.Finish();
    TheTranslationMap().Set("translateTower", CString("Watch tower"));
    TheTranslationMap().Set("translateSite", CString("Building site"));
    TheTranslationMap().Set("translateRover", CString("Rover"));

    auto* building = new Typed<CBuilding>(tower);
    EXPECT_STREQ(GetObjectName(building).c_str(), "Watch tower");
    // A construction site shows what it builds.
    auto* construction = new Typed<CBuilding>(site);
    construction->buildingType = 26;
    // Without a baseBuilding the site falls back to the name of its own type.
    EXPECT_STREQ(GetObjectName(construction).c_str(), "Building site");
    construction->baseBuilding = building;
    // Counts the reference now held in baseBuilding, separately from the test's own, which is
    // released at the end.
    building->AddRef();
    EXPECT_STREQ(GetObjectName(construction).c_str(), "Watch tower");
    // A unit with a script of its own keeps its own name.
    auto* unit = new Typed<CScriptedActive>(rover);
    unit->SetName(CString("Scout 7"));
    EXPECT_STREQ(GetObjectName(unit).c_str(), "Scout 7");
    // No translation, or no valid type: empty.
    EXPECT_STREQ(TranslatedTypeName(untranslated).c_str(), "");
    EXPECT_STREQ(TranslatedTypeName(0x7FFF0000).c_str(), "");
    EXPECT_STREQ(TranslatedTypeName(rover).c_str(), "Rover");
    unit->Release();
    construction->Release();
    building->Release();
    ParDatabase().Clear();
    TheTranslationMap().Clear();
}

} // namespace unit_texts_test
