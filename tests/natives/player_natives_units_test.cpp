// Units made from names (the design's slot, mask and shield rules, placement near a cell or on it, the unit
// script's event 3), the computer player's own steps (searching a free cell, deferred orders, its script), and
// the end of a side's game: victory, defeat and elimination reaching the message box, the network and the
// online service.
#include "ai/ai_player.h"
#include "fixtures/child_process.h"
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "natives/player_natives.h"
#include "natives/player_natives_fixture.h"
#include "net/net_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "online/online_services.h"
#include "platform/file.h"
#include "players/player.h"
#include "script/module_builder.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "ui/message_box.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace player_natives_units_test {

enum : uint32_t {
    kCreateDefaultUnit = 424,
    kCreateUnitAtCell = 426,
    kLoadAIScript = 409,
    kVictory = 447,
    kDefeat = 448,
    kCreateUnit = 1136,
    kCreateUnitShielded = 1228,
};

const uint8_t kHunterGuid[16] = {0x5C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};

uint32_t U(int32_t value)
{
    return static_cast<uint32_t>(value);
}

std::map<std::string, uint32_t>& KnownScripts()
{
    static std::map<std::string, uint32_t> scripts;
    return scripts;
}

std::string Key(const uint8_t guid[16])
{
    return std::string(reinterpret_cast<const char*>(guid), 16);
}

CScriptModule* LoadKnownScript(const uint8_t guid[16])
{
    auto it = KnownScripts().find(Key(guid));
    return it == KnownScripts().end() ? nullptr : new CScriptModule(guid, it->second);
}

std::vector<uint8_t> ScriptOf(CGameObject* unit)
{
    uint8_t guid[16] = {};
    if (auto* scripted = dynamic_cast<CScriptedActive*>(unit))
        scripted->GetScriptGuid(guid);
    return std::vector<uint8_t>(guid, guid + 16);
}

class UnitsFromNames : public PlayerNativesTest
{
protected:
    void SetUp() override
    {
        PlayerNativesTest::SetUp();
        KnownScripts().clear();
        for (int table = 0; table < 2; ++table)
            for (uint32_t classId : {0xC00101u, 0x10C00101u, 0x20C00101u, 0x2C00101u})
                for (bool armed : {false, true})
                    for (bool flying : {false, true}) {
                        uint8_t identity[16];
                        if (GetDefaultUnitScript(classId, armed, flying, identity, table == 0))
                            KnownScripts()[Key(identity)] = ScriptKindForClass(classId, armed, flying);
                    }
        KnownScripts()[Key(kHunterGuid)] = ScriptKindForClass(0xC00101, true, false);
        CScriptModule::SetLoader(&LoadKnownScript);
        MountScriptFile("Scripts\\Units\\Hunter.eco", kHunterGuid, CScriptImage());
        a = H(firstPart);
    }
    void TearDown() override
    {
        for (CGameObject* unit : units) {
            if (unit->flags & kGameObjectOnMap)
                unit->RemoveFromMap(1);
            unit->Release();
        }
        units.clear();
        CScriptModule::SetLoader(nullptr);
        UnmountScriptFiles();
        PlayerNativesTest::TearDown();
        delete scripts;
    }
    // The unit behind a native's answer, held by the test.
    CGameObject* Held(uint32_t handle)
    {
        CGameObject* unit = ScriptHandles().ToObjectAs<CGameObject>(handle);
        if (unit) {
            unit->AddRef();
            units.push_back(unit);
        }
        return unit;
    }
    static std::vector<uint32_t> Names(std::initializer_list<const char*> names)
    {
        std::vector<uint32_t> words;
        for (const char* name : names)
            words.push_back(name ? T(name) : 0);
        return words;
    }

    FakeUnitScripts* scripts = new FakeUnitScripts(false);
    std::vector<CGameObject*> units;
    uint32_t a = 0;
};

TEST_F(UnitsFromNames, TheDesignMustFitTheChassisSlots)
{
    struct Case
    {
        const char* chassis;
        const char* e1;
        const char* e2;
        const char* s1;
        const char* s2;
        bool made;
        const char* why;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, false, "no chassis"},
        {"Nothing", nullptr, nullptr, nullptr, nullptr, false, "unknown chassis"},
        {"Tower", nullptr, nullptr, nullptr, nullptr, false, "a building is no vehicle"},
        {"Walker", nullptr, nullptr, nullptr, nullptr, false, "the first slot needs equipment"},
        {"walker", "blaster", nullptr, nullptr, nullptr, true, "names ignore case; masks share bit 2"},
        {"Walker", "Blaster", nullptr, "Barrel", nullptr, false, "sub-equipment nobody asked for"},
        {"Walker", "Sight", nullptr, nullptr, nullptr, false, "bit 0 of the masks differs"},
        {"Walker", "Nothing", nullptr, nullptr, nullptr, false, "unknown equipment"},
        {"Walker", "Turret", nullptr, nullptr, nullptr, false, "the turret asks for sub-equipment"},
        {"Walker", "Turret", nullptr, "Barrel", nullptr, true, "and gets it"},
        {"Walker", "Turret", nullptr, "Nothing", nullptr, false, "an unknown sub-equipment"},
        {"Walker", "Blaster", "Blaster", nullptr, nullptr, false, "no second slot"},
        {"Walker", "Blaster", nullptr, nullptr, "Barrel", false, "nor sub-equipment for it"},
        {"Strider", "Blaster", nullptr, nullptr, nullptr, false, "the second slot needs equipment"},
        {"Strider", "Blaster", "Turret", nullptr, "Barrel", true, "both slots filled"},
        {"AURUBU1", "Blaster", nullptr, nullptr, nullptr, false, "equipment for a chassis without slots"},
        {"AURUBU1", nullptr, nullptr, nullptr, nullptr, true, "a chassis without slots"},
    };
    for (const Case& c : cases) {
        const int32_t before = CGameObject::InstanceCount();
        CGameObject* unit = CreateUnitFromNames(firstPart, nullptr, c.chassis, c.e1, c.e2, c.s1, c.s2, -1);
        EXPECT_EQ(unit != nullptr, c.made) << c.why;
        if (!unit) {
            EXPECT_EQ(CGameObject::InstanceCount(), before) << c.why;
            continue;
        }
        EXPECT_EQ(unit->GetTypeId(), ParDatabase().FindId(c.chassis)) << c.why;
        EXPECT_EQ(unit->GetPlayer(), firstPart) << c.why;
        EXPECT_FALSE(unit->flags & kGameObjectOnMap) << "made, not placed: " << c.why;
        if (c.e1) {
            EXPECT_EQ(unit->GetEquipment(0) ? unit->GetEquipment(0)->GetTypeId() : -1, ParDatabase().FindId(c.e1));
        }
        if (c.s1) {
            EXPECT_EQ(unit->GetEquipment(0)->GetEquipment(0)->GetTypeId(), ParDatabase().FindId(c.s1));
        }
        unit->Release();
    }
}

TEST_F(UnitsFromNames, ShieldLevelAndScriptOfTheDesign)
{
    struct Case
    {
        const char* chassis;
        const char* second; // the second slot's equipment
        int32_t level;
        int32_t expected;
    } cases[] = {{"Strider", "Blaster", 5, 2},
                 {"Strider", "Blaster", 1, 1},
                 {"Strider", "Blaster", -3, -1},
                 {"Walker", nullptr, 1, -1}};
    for (const Case& c : cases) {
        CGameObject* unit =
            CreateUnitFromNames(firstPart, nullptr, c.chassis, "Blaster", c.second, nullptr, nullptr, c.level);
        ASSERT_NE(unit, nullptr) << c.chassis << c.level;
        auto* active = dynamic_cast<CActive*>(unit);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->hasShield ? active->shieldGenerator : -1, c.expected) << c.chassis << " " << c.level;
        unit->Release();
    }

    // A known script name gives the design its file; an unknown one, or one outside the folder, leaves the
    // chassis's default script, and the unit is made all the same.
    uint8_t fallback[16];
    ASSERT_TRUE(GetDefaultUnitScript(0xC00101, true, false, fallback, true)) << "the blaster arms the unit";
    const std::pair<const char*, const uint8_t*> scriptCases[] = {{"Hunter", kHunterGuid},
                                                                  {"hunter", kHunterGuid},
                                                                  {"Nobody", fallback},
                                                                  {"..\\Units\\Hunter", fallback},
                                                                  {"C:\\Hunter", fallback}};
    for (const auto& [name, guid] : scriptCases) {
        CGameObject* unit = CreateUnitFromNames(firstPart, name, "Walker", "Blaster", nullptr, nullptr, nullptr, -1);
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_EQ(ScriptOf(unit), std::vector<uint8_t>(guid, guid + 16)) << name;
        EXPECT_EQ(scripts->CallKeys(unit).back(), "e3") << "the unit's script starts as it is made";
        unit->Release();
    }
}

TEST_F(UnitsFromNames, CreateUnitPlacesNearTheCell)
{
    const std::vector<uint32_t> design = Names({"Hunter", "Walker", "Blaster", nullptr, nullptr, nullptr});
    std::vector<uint32_t> args = {20, 20, 0};
    args.insert(args.end(), design.begin(), design.end());

    CGameObject* one = Held(Call(kCreateUnit, a, args));
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->flags & kGameObjectOnMap);
    EXPECT_EQ(one->position.x >> 8, 20);
    EXPECT_EQ(scripts->CallKeys(one).front(), "e3");
    EXPECT_EQ(ScriptOf(one), std::vector<uint8_t>(kHunterGuid, kHunterGuid + 16));

    // The cell is taken: the next unit stands on the first neighbour tried, (x + 1, y).
    CGameObject* two = Held(Call(kCreateUnit, a, args));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->position.x >> 8, 21);
    EXPECT_EQ(two->position.y >> 8, 20);

    // On exactly a taken cell there is no room: none, and the unit is gone.
    const int32_t before = CGameObject::InstanceCount();
    EXPECT_EQ(Call(kCreateUnitAtCell, a, args), 0u);
    EXPECT_EQ(CGameObject::InstanceCount(), before);
    args[0] = 30;
    CGameObject* three = Held(Call(kCreateUnitAtCell, a, args));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->position.x >> 8, 30);

    // The shielded form, and a design that does not fit: none, without a report.
    std::vector<uint32_t> shielded = {25, 25, 0};
    const std::vector<uint32_t> strider = Names({nullptr, "Strider", "Blaster", "Blaster", nullptr, nullptr});
    shielded.insert(shielded.end(), strider.begin(), strider.end());
    shielded.push_back(9);
    auto* four = dynamic_cast<CActive*>(Held(Call(kCreateUnitShielded, a, shielded)));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->shieldGenerator, 2);
    args[4] = T("Tower");
    EXPECT_EQ(Call(kCreateUnit, a, args), 0u);
    EXPECT_EQ(Call(kCreateUnit, 0, args), 0u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(UnitsFromNames, DefaultUnitsByRace)
{
    const std::pair<int32_t, const char*> cases[] = {{1, "AURUBU1"}, {2, "KORUBU1"}, {3, "SELUOB1"}, {4, nullptr}};
    int32_t x = 10;
    for (const auto& [race, chassis] : cases) {
        first->race = race;
        const int32_t before = CountPlayerUnits(firstPart, 0, false);
        Call(kCreateDefaultUnit, a, {U(x), 30, 0});
        EXPECT_EQ(CountPlayerUnits(firstPart, 0, false), before + (chassis ? 1 : 0)) << race;
        x += 5;
    }
    EXPECT_TRUE(Reports().empty());
    Call(kCreateDefaultUnit, 0, {1, 2, 0});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (00000000)->CreateDefaultUnit(1,2,0)"});
}

TEST_F(UnitsFromNames, TheSampleComputerPlayerScriptSettlesItsSide)
{
    std::ifstream in(VANTREL_BINARY_DIR "/scripts/Steady.eco", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty())
        GTEST_SKIP() << "the sample scripts were not built (no clang)";
    MountTestFile("Scripts\\AIPlayers\\Steady.eco", file);
    world->descriptor.slots[0] = LevelSlot{1, 20, 24};
    first->race = 1;

    // The script's module loads from its file; the units it makes take the stand-in unit scripts.
    CScriptModule::SetLoader(nullptr);
    Call(kLoadAIScript, a, {T("Steady")});
    CScriptModule::SetLoader(&LoadKnownScript);
    CAIPlayer* ai = firstPart->GetController();
    ASSERT_NE(ai->GetScript(), nullptr);
    // No attack in the first stretch of the game: the period outlasts it.
    EXPECT_GT(ai->attackPeriod, 1000000);
    ASSERT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints).GetSize(), 1);
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints)[0], (AIPoint{20, 24, 0}));

    for (int tick = 0; tick < 30 && CountPlayerUnits(firstPart, 0, false) == 0; ++tick)
        ai->GetScript()->RunState();
    EXPECT_EQ(CountPlayerUnits(firstPart, 0, false), 1) << "the race's default unit at the start point";
    // About 4,000 ticks in (its state steps are 100 apart) it sets the period it attacks by.
    for (int tick = 0; tick < 4200 && ai->attackPeriod != 400; ++tick)
        ai->GetScript()->RunState();
    EXPECT_EQ(ai->attackPeriod, 400);
    EXPECT_TRUE(Reports().empty());
    if (firstPart->units)
        for (CRefPersistentObject* unit : *firstPart->units)
            Held(H(unit));
}

// A unit that may stand only on the cells it is not told to avoid.
class CPickyUnit : public CTestActive
{
public:
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override
    {
        ++tries;
        if (avoid.count({x, y}) || avoidAll)
            return 0;
        return CTestActive::MoveToCell(x, y, layer, direction, flags);
    }
    std::set<std::pair<int32_t, int32_t>> avoid;
    bool avoidAll = false;
    int32_t tries = 0;
};

TEST_F(PlayerNativesTest, PlaceNearSearchesOutwardsInItsOrder)
{
    CAIPlayer* ai = firstPart->GetController();
    struct Case
    {
        std::set<std::pair<int32_t, int32_t>> avoid;
        std::pair<int32_t, int32_t> expected;
    } cases[] = {
        {{}, {30, 30}},
        {{{30, 30}}, {31, 30}},
        {{{30, 30}, {31, 30}}, {29, 30}},
        {{{30, 30}, {31, 30}, {29, 30}, {30, 31}}, {30, 29}},
        {{{30, 30}, {31, 30}, {29, 30}, {30, 31}, {30, 29}}, {31, 31}},
        {{{30, 30}, {31, 30}, {29, 30}, {30, 31}, {30, 29}, {31, 31}, {29, 31}, {31, 29}, {29, 29}}, {32, 30}},
    };
    for (const Case& c : cases) {
        auto* unit = new CPickyUnit;
        unit->avoid = c.avoid;
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        made.push_back(unit);
        ASSERT_EQ(ai->PlaceNear(unit, 0, 30, 30), 1);
        EXPECT_EQ(unit->position.x >> 8, c.expected.first);
        EXPECT_EQ(unit->position.y >> 8, c.expected.second);
        unit->RemoveFromMap(1);
    }

    // No cell at all: the search runs out within the world's inner rectangle and answers 0.
    auto* nowhere = new CPickyUnit;
    nowhere->avoidAll = true;
    made.push_back(nowhere);
    EXPECT_EQ(ai->PlaceNear(nowhere, 0, 30, 30), 0);
    EXPECT_LE(nowhere->tries, 64 * 64);
    EXPECT_EQ(ai->PlaceNear(nowhere, 0, 300, 30), 0) << "a cell off the map";
}

TEST_F(PlayerNativesTest, DeferredOrdersRunOnceAtTheThinkStep)
{
    CAIPlayer* ai = firstPart->GetController();
    CTestActive* unit = Place("Scout", firstPart, 10, 10);
    COrder* attack = COrder::COrderWithCode(8);
    COrder* neutral = COrder::COrderWithCode(286);
    neutral->args[0] = 0;
    neutral->args[1] = 1;
    ai->DeferOrder(unit, attack);
    ai->DeferOrder(nullptr, neutral);
    attack->Release();
    neutral->Release();

    first->kind = 2;
    ai->features = 0;
    ai->Think(0);
    EXPECT_TRUE(unit->executed.empty()) << "a controller that is off does nothing";
    ai->features = CAIPlayer::kFeatureOn | CAIPlayer::kFeatureActing;
    ai->Think(0);
    EXPECT_EQ(unit->executed, std::vector<int32_t>{8});
    EXPECT_NE(first->neutrals & second->sideMask, 0) << "an order without object is the side's own command";
    EXPECT_TRUE(ai->deferredOrders.IsEmpty());
    ai->Think(0);
    EXPECT_EQ(unit->executed.size(), 1u);
}

TEST_F(PlayerNativesTest, LoadAIScriptRunsTheFirstStateStep)
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    const auto ret = b.NewLabel();
    const auto state = b.NewLabel();
    b.Bind(ret);
    EmitReturn(b, 0, 0);
    b.Bind(state);
    EmitLoadData(b);
    EmitSetWord(b, 2, 77);
    EmitReturn(b, 5, 0);
    b.SetEvent(0, ret);
    b.SetEvent(1, ret);
    b.AddState(state);
    CScriptImage image;
    ASSERT_TRUE(b.Finish(image)) << b.GetError();
    const uint8_t guid[16] = {0xA1, 1, 2, 3};
    MountScriptFile("Scripts\\AIPlayers\\Easy.eco", guid, image);
    MountScriptFile("Easy.eco", guid, image);

    const uint32_t a = H(firstPart);
    CAIPlayer* ai = firstPart->GetController();
    for (const char* refused : {"", "..\\AIPlayers\\Easy", "C:Easy", "\\Scripts\\AIPlayers\\Easy", "Missing"}) {
        Call(kLoadAIScript, a, {T(refused)});
        EXPECT_EQ(ai->GetScript(), nullptr) << refused;
    }
    Call(kLoadAIScript, a, {0});
    EXPECT_EQ(ai->GetScript(), nullptr);
    EXPECT_EQ(Reports().size(), 3u) << "the names that leave the folder";

    Call(kLoadAIScript, a, {T("Easy")});
    ASSERT_NE(ai->GetScript(), nullptr);
    EXPECT_EQ(ai->GetScript()->ReadDataWord(2), 77u);
    EXPECT_EQ(ai->GetScript()->GetWaitCounter(), 5);
    EXPECT_EQ(ai->GetScript()->GetOwner(), firstPart);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    UnmountScriptFiles();
}

class EndOfGame : public PlayerNativesTest
{
protected:
    void SetUp() override
    {
        PlayerNativesTest::SetUp();
        ASSERT_TRUE(LoadDialogLookSet());
        CreateGameView(first, 0);
        a = H(firstPart);
        b = H(secondPart);
        // Every side is in the game from the start.
        ASSERT_EQ(firstPart->GetController()->features & CAIPlayer::kFeatureOn, CAIPlayer::kFeatureOn);
        ASSERT_EQ(secondPart->GetController()->features & CAIPlayer::kFeatureOn, CAIPlayer::kFeatureOn);
        OnlinePendingGameResult() = -1;
        world->missionScript->result = 7;
    }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        NetSessionFlags = 0;
        GetSessionTables().gameMode = kModeStartUp;
        DestroyGameView();
        PlayerNativesTest::TearDown();
    }
    // The texts of the open message boxes, oldest first.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (CWindow* window : TopLevelWindows())
            if (auto* dialog = dynamic_cast<CDialog*>(window))
                for (CControl* item : dialog->Items())
                    if (auto* label = dynamic_cast<CStatic*>(item))
                        texts.push_back(label->GetText());
        return texts;
    }

    InterfaceFixture interface;
    uint32_t a = 0, b = 0;
};

TEST_F(EndOfGame, VictoryOfTheLocalSide)
{
    // Another side's victory is no news here.
    Call(kVictory, b);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(world->missionScript->result, 7);

    firstPart->GetController()->controls = CAIPlayer::kSendOnlineResult | 0x10;
    Call(kVictory, a);
    EXPECT_EQ(world->missionScript->result, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateVictoryMessage"});
    EXPECT_TRUE(IsFinalMessageShown());
    EXPECT_EQ(OnlinePendingGameResult(), 1);
    EXPECT_EQ(firstPart->GetController()->controls, 0x10u) << "the result goes once";

    // After the final message another final message and every elimination message are dropped.
    Call(kVictory, a);
    Call(kDefeat, b);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(secondPart->GetController()->features & CAIPlayer::kFeatureOn, 0u);
    EXPECT_TRUE(Reports().empty());
    Call(kDefeat, b);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (" + Hex(b) + ")->Defeat()"});
}

// The game menu's end-mission question, open when the game ends, gives way to the final box (the campaign's end
// without a box as well): left open it would hold the player, and its Yes would stand for the final box's answer.
TEST_F(EndOfGame, TheEndOfTheGameClosesAnOpenEndMissionQuestion)
{
    const auto openQuestion = [] {
        // As the game menu's end item opens it: Yes and No, answering into the interface's end-mission variable.
        ASSERT_NE(ShowMessageBox("End the mission?", 4, nullptr, &InterfaceMessageBoxMode(), nullptr, nullptr, 0),
                  nullptr);
        ASSERT_EQ(Boxes(), std::vector<std::string>{"End the mission?"});
    };
    openQuestion();
    ShowFinalMessage(nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(InterfaceMessageBoxMode(), 6) << "the campaign's end stands";
    InterfaceMessageBoxMode() = -1;

    openQuestion();
    Call(kVictory, a);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateVictoryMessage"});
    EXPECT_EQ(InterfaceMessageBoxMode(), -1) << "nothing is answered yet";
    const std::vector<CWindow*> open = TopLevelWindows();
    ASSERT_EQ(open.size(), 1u);
    auto* box = dynamic_cast<CDialog*>(open[0]);
    ASSERT_NE(box, nullptr);
    box->SendMessage(kMsgCommand, 1, 0);
    EXPECT_EQ(InterfaceMessageBoxMode(), 1) << "the final box's OK is the answer";
    EXPECT_TRUE(TopLevelWindows().empty());
    InterfaceMessageBoxMode() = -1;
}

TEST_F(EndOfGame, DefeatOfAnotherSideEliminatesItThenTheLocalSideLoses)
{
    const TranslateHookFunction old = TranslateHook;
    SetTranslateHook(TranslateFromMapHook);
    TheTranslationMap().Set("translateEliminatedMessage", "<%0> is out");
    Call(kDefeat, b);
    SetTranslateHook(old);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Second is out"});
    EXPECT_FALSE(IsFinalMessageShown());
    EXPECT_EQ(world->missionScript->result, 7);

    firstPart->GetController()->controls = CAIPlayer::kSendOnlineResult;
    Call(kDefeat, a);
    EXPECT_EQ(world->missionScript->result, 0);
    EXPECT_EQ(OnlinePendingGameResult(), 0);
    EXPECT_EQ(Boxes().back(), "translateDefeatMessage");
    Call(kVictory, a);
    Call(kVictory, 0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->Victory()",
                                                   "Error in script -> (00000000)->Victory()"}));
    EXPECT_EQ(world->missionScript->result, 0);
}

TEST_F(EndOfGame, InANetworkGameAHostWithOthersKeepsTheMessageForTheLastTurn)
{
    CNetSession session;
    session.players.resize(2);
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen;
    firstPart->GetController()->controls = 0; // a new controller's control word has every bit set
    Call(kVictory, a);
    EXPECT_EQ(session.scriptMessage, "translateVictoryMessage");
    EXPECT_NE(NetSessionFlags.load() & kNetScriptMessage, 0u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(OnlinePendingGameResult(), -1) << "only a side that asked for it reports to the online service";

    // A client shows it at once.
    NetSessionFlags = kNetGameOpen | kNetClient;
    NetPostScriptMessage("Client text");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Client text"});
    NetSessionFlags = 0;
}

// A host with two other players shows its kept victory text as a client does, in the closing box: it becomes due
// on the session thread once every turn is confirmed, and the box opens on the game view's tick.
TEST_F(EndOfGame, AHostWithOthersOpensTheClosingBoxOnTheViewsTickOnceEveryTurnIsConfirmed)
{
    CNetSession session;
    session.players.resize(3);
    session.turns.push_back(NetTurnEntry{});
    session.turns.back().confirmed = 0x0003; // the third player has not confirmed it yet
    GetSessionTables().gameMode = kModeNetwork;
    NetSessionFlags = kNetGameOpen;
    CGameView* view = GetSessionTables().gameView;
    ASSERT_NE(view, nullptr);
    firstPart->GetController()->controls = 0;
    Call(kVictory, a);
    const auto onSessionThread = [] { std::thread(NetShowScriptMessageIfDue).join(); };

    onSessionThread();
    view->Tick(0);
    EXPECT_TRUE(Boxes().empty()) << "shown only once its turn is confirmed on every machine";
    EXPECT_NE(NetSessionFlags.load() & kNetScriptMessage, 0u);

    session.turns.back().confirmed = 0xFFFF;
    onSessionThread();
    EXPECT_EQ(NetSessionFlags.load() & kNetScriptMessage, 0u);
    EXPECT_TRUE(Boxes().empty()) << "the session thread opens no window";
    view->Tick(0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateVictoryMessage"});
    EXPECT_TRUE(IsFinalMessageShown());
    EXPECT_EQ(InterfaceMessageBoxMode(), -1) << "the box waits for its OK, as a client's does";
    view->Tick(0);
    EXPECT_EQ(Boxes().size(), 1u) << "taken once";
    NetSessionFlags = 0;
}

#ifdef VANTREL_DATAKIT
// A game type of the sample data ("Skirmish", "Outposts", ...), mounted and loaded; datakit writes them once a
// test process. None when it cannot be had.
CScriptModule* LoadSampleGameType(const std::string& name)
{
    static const std::string folder = testing::TempDir() + "vantrel_game_type_" + std::to_string(::getpid());
    static const bool written = [] {
        ChildProcess datakit;
        return datakit.Start({VANTREL_DATAKIT, "--only", "game types", folder}, {}, folder + ".log") &&
               datakit.Wait(120000) == 0;
    }();
    std::vector<uint8_t> bytes;
    if (!written || !plat::ReadWholeFile(folder + "/Scripts/GameTypes/Single/" + name + ".eco", bytes))
        return nullptr;
    const std::string file = "Scripts\\GameTypes\\Single\\" + name + ".eco";
    MountTestFile(file.c_str(), bytes);
    return CScriptModule::Load(file.c_str());
}

// The sample game types pay every side its start money in their first step: "Skirmish" the normal amount, the
// types with the "Resources" option (event 4) what the chosen entry gives.
TEST_F(EndOfGame, TheSampleGameTypesPayTheStartMoneyOfTheirResourcesOption)
{
    struct Case
    {
        const char* gameType;
        int32_t resources; // -1: the option as the set-up screen shows it first
        int32_t money;
    };
    const Case cases[] = {
        {"Skirmish", -1, 20000}, {"Outposts", -1, 20000},   {"Outposts", 0, 10000},
        {"Outposts", 2, 40000},  {"Destruction", 1, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gameType) + " " + std::to_string(c.resources));
        CScriptModule* module = LoadSampleGameType(c.gameType);
        ASSERT_NE(module, nullptr);
        CScriptObject* script = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(script, nullptr);
        script->CallEvent(2);
        if (c.resources >= 0)
            script->CallEvent1(4, uint32_t(c.resources));
        world->missionScript->TakeScript(script);
        firstPart->SetMoney(0);
        secondPart->SetMoney(300);
        world->tickCounter = 1;
        world->missionScript->Tick();
        EXPECT_EQ(firstPart->GetMoney(), c.money);
        EXPECT_EQ(secondPart->GetMoney(), 300 + c.money) << "the money comes on top of what a side has";
        world->tickCounter = 101;
        world->missionScript->Tick();
        EXPECT_EQ(firstPart->GetMoney(), c.money) << "only once";
        UnmountScriptFiles();
    }
}

// The sample data's game type ends a game against the computer by itself. Each side has a unit at the first look;
// once the person's side has nothing left, the next look defeats it with the game's closing message (the
// computer's side is not declared the winner: only the local side hears of a victory), and the box's OK
// is the interface's end-mission answer, as the menu's question's Yes is.
TEST_F(EndOfGame, TheSampleGameTypeDefeatsTheLocalSideOnceItHasNothingLeft)
{
    CScriptModule* module = LoadSampleGameType("Skirmish");
    ASSERT_NE(module, nullptr);
    world->missionScript->TakeScript(CScriptObject::Create(module, nullptr));
    module->Release();
    GetSessionTables().gameMode = kModeSkirmish;

    CTestActive* mine = Place("Runner", firstPart, 10, 10);
    Place("Runner", secondPart, 50, 50);
    auto runTicks = [&](uint32_t from, uint32_t to) {
        for (uint32_t t = from; t <= to; ++t) {
            world->tickCounter = t;
            world->missionScript->Tick();
        }
    };
    runTicks(1, 150);
    EXPECT_TRUE(Boxes().empty()) << "both sides stand";
    EXPECT_FALSE(IsFinalMessageShown());

    mine->RemoveFromMap(1);
    runTicks(151, 250);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateDefeatMessage"});
    EXPECT_EQ(world->missionScript->result, 0);
    EXPECT_EQ(firstPart->GetController()->features & CAIPlayer::kFeatureOn, 0u) << "the side left the game";
    EXPECT_EQ(secondPart->GetController()->features & CAIPlayer::kFeatureOn, CAIPlayer::kFeatureOn);
    runTicks(251, 450);
    EXPECT_EQ(Boxes().size(), 1u) << "a side is defeated once";
    EXPECT_TRUE(Reports().empty());

    // The box's OK is the interface's end-mission answer, on which its next timer leaves the game.
    EXPECT_EQ(InterfaceMessageBoxMode(), -1) << "the box is open";
    for (CWindow* window : TopLevelWindows())
        if (auto* box = dynamic_cast<CDialog*>(window))
            box->SendMessage(kMsgCommand, 1, 0);
    EXPECT_EQ(InterfaceMessageBoxMode(), 1);
    InterfaceMessageBoxMode() = -1;
    UnmountScriptFiles();
}
#endif

TEST_F(EndOfGame, EliminationLeavesTheGameOnce)
{
    CAIPlayer* ai = secondPart->GetController();
    ai->Eliminate();
    EXPECT_EQ(ai->features & CAIPlayer::kFeatureOn, 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateEliminatedMessage"});
    ai->Eliminate();
    EXPECT_EQ(Boxes().size(), 1u);
}

// The game view holds back the side messages once the game's final message is up: a side that leaves afterwards
// leaves without a box of its own.
TEST_F(EndOfGame, ASideThatLeavesAfterTheFinalMessageIsNotAnnounced)
{
    Call(kVictory, a);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"translateVictoryMessage"});
    Call(kDefeat, b);
    EXPECT_EQ(secondPart->GetController()->features & CAIPlayer::kFeatureOn, 0u) << "the side left the game";
    EXPECT_EQ(Boxes(), std::vector<std::string>{"translateVictoryMessage"});
}

} // namespace player_natives_units_test

namespace player_natives_units_test {

TEST_F(PlayerNativesTest, ControllerSettingsSurviveASavedGame)
{
    auto* ai = new CAIPlayer();
    ASSERT_TRUE(ai->SetPoint(CAIPlayer::kGuardPoints, 2, 7, 8, 1));
    ASSERT_TRUE(ai->SetPoint(CAIPlayer::kAvoidPoints, 0, -3, 0x1234, 0));
    ai->features = 0x100001;
    ai->controls = 0x80000004;
    ai->enemy = 3;
    ai->attackPeriod = 450;
    ai->targetKinds.Add(11);
    ai->targetKinds.Add(31);
    ai->platoonSizes[1] = 5;
    COrder* order = COrder::COrderWithCode(286);
    order->args[1] = 1;
    ai->DeferOrder(nullptr, order);
    order->Release();

    MemoryArchive bytes;
    bytes.Writer().WriteObject(ai);
    CAIPlayer* back = nullptr;
    bytes.Reader().ReadObjectAs(back, CAIPlayer::kClassId);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetPoints(CAIPlayer::kGuardPoints).GetSize(), 3);
    EXPECT_EQ(back->GetPoints(CAIPlayer::kGuardPoints)[2], (AIPoint{7, 8, 1}));
    ASSERT_EQ(back->GetPoints(CAIPlayer::kAvoidPoints).GetSize(), 1);
    EXPECT_EQ(back->GetPoints(CAIPlayer::kAvoidPoints)[0], (AIPoint{-3, 0x1234, 0}));
    EXPECT_EQ(back->features, 0x100001u);
    EXPECT_EQ(back->controls, 0x80000004u);
    EXPECT_EQ(back->enemy, 3);
    EXPECT_EQ(back->attackPeriod, 450);
    ASSERT_EQ(back->targetKinds.GetSize(), 2);
    EXPECT_EQ(back->targetKinds[1], 31u);
    EXPECT_EQ(back->platoonSizes[1], 5);
    ASSERT_EQ(back->deferredOrders.GetSize(), 1);
    EXPECT_EQ(back->deferredOrders[0].object, nullptr);
    EXPECT_EQ(back->deferredOrders[0].order->code, 286);
    EXPECT_EQ(back->GetScript(), nullptr);
    back->Release();

    // A point list longer than any script can make is a broken saved form: refused.
    ai->points[CAIPlayer::kQuarterPoints].SetSize(CAIPlayer::kMaxPoints + 1);
    MemoryArchive broken;
    broken.Writer().WriteObject(ai);
    ai->Release();
    CAIPlayer* refused = nullptr;
    CArchive& reader = broken.Reader();
    reader.ReadObjectAs(refused, CAIPlayer::kClassId);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(reader.GetState(), kStreamOk);
}

} // namespace player_natives_units_test
