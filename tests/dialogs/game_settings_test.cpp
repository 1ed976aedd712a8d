/*
 * Checks the settings record on its way between the live game variables and its 2208-byte stored
 * form. Gather fills a record from the live state and Apply puts one into effect; Encode and Write
 * produce the bytes, and Read takes them from a stream and applies them. Most checks therefore
 * change a record, send it through Apply or Read, and gather again to see what the game kept. The
 * live state is shared by the whole process, so the tests hold guards and set the values they
 * depend on before they gather.
 */
#include "dialogs/game_settings.h"

#include "dialogs/live_settings_guard.h"
#include "foundation/memory_stream.h"
#include "gameview/game_interface.h"
#include "render/renderer_interface.h"
#include "scene/object_shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace game_settings_test {

// Copies the bytes out, so the offset need not be aligned; the value is read in the machine's own
// byte order.
uint32_t U32At(const uint8_t* bytes, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

uint32_t FloatBits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The start state the Part lists, in the variables this process may have touched before.
void StartDefaults()
{
    // These are set explicitly because an earlier test in the same process may have changed them,
    // and the golden bytes depend on them.
    ObjectShadowsOption = 1;
    for (ShortcutBinding& b : ShortcutBindings)
        b = ShortcutBinding();
}

// Encodes into a buffer of the exact record size, so the vector's length can be compared with the
// size on disk.
std::vector<uint8_t> Bytes(const GameSettings& record)
{
    uint8_t bytes[kGameSettingsSize];
    record.Encode(bytes);
    return std::vector<uint8_t>(bytes, bytes + sizeof bytes);
}

// Takes the vector by value, so the stream works on a copy and the caller's bytes stay as the
// expected ones. On success the record is not only decoded but also applied to the live settings.
bool ReadBytes(std::vector<uint8_t> bytes)
{
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return GameSettings::Read(stream);
}

// Names the 32-bit words that differ.
void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    // The sizes are asserted first, since the loop bounds itself by the actual bytes alone.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t offset = 0; offset + 4 <= actual.size(); offset += 4)
        EXPECT_EQ(U32At(actual.data(), offset), U32At(expected.data(), offset)) << "offset 0x" << std::hex << offset;
}

// The current live settings as a record; the tests use it both as a valid starting point and to
// look at a result.
GameSettings Gathered()
{
    GameSettings record;
    record.Gather();
    return record;
}

class GameSettingsTest : public testing::Test
{
protected:
    // A member, so it is constructed before the test's body and destroyed after it, spanning all
    // changes the body makes.
    LiveSettingsGuard guard;
};

TEST_F(GameSettingsTest, TheDefaultRecordHasItsGoldenBytes)
{
    StartDefaults();
    const std::vector<uint8_t> bytes = Bytes(Gathered());
    ASSERT_EQ(bytes.size(), 2208u);
    // Floats are listed by their bits: 0x3F800000 is 1.0 and 0x3E99999A is 0.3. The shortcut rows
    // start at 0x0A8 and take 12 bytes each, for the present word, the key and the modifier, so
    // row 10 is at +120, row 118 at +1416 and row 169 at +2028. Row 169 is the last: 168 + 170 *
    // 12 = 2208.
    const struct
    {
        size_t offset;
        uint32_t value;
    } words[] = {
        {0x000, 0x5BE},      {0x004, 0x3F800000}, {0x008, 0x3F800000}, {0x00C, 0x3F800000},
        {0x010, 0x3E99999A}, {0x014, 50},         {0x018, 0x81},       {0x01C, 0},
        {0x020, 1},          {0x024, 1},          {0x028, 8},          {0x02C, 0x1FB4740},
        {0x030, 0x3F800000}, {0x034, 0x3F800000}, {0x038, 20},         {0x03C, 0x02},
        {0x040, 102},        {0x044, 204},        {0x048, 102},        {0x04C, 127},
        {0x050, 127},        {0x054, 127},        {0x058, 5},          {0x05C, 40},
        {0x060, 0x3F800000}, {0x064, 0},          {0x0A4, 5},
        // Rows 0 (Left), 10 (Alt+F2), 118 (unbound) and 169 (the keypad's minus).
        {0x0A8, 1},          {0x0AC, 0xCB},       {0x0B0, 0},          {0x0A8 + 120, 1},
        {0x0AC + 120, 0x3C}, {0x0B0 + 120, 0x38}, {0x0A8 + 1416, 1},   {0x0AC + 1416, 0},
        {0x0A8 + 2028, 1},   {0x0AC + 2028, 0x4A}, {0x0B0 + 2028, 0},
    };
    for (const auto& w : words)
        EXPECT_EQ(U32At(bytes.data(), w.offset), w.value) << "offset 0x" << std::hex << w.offset;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 0x68), "InterfaceAUR");
    // The name has 12 characters, so this starts at its terminator and runs to the end of the
    // 60-byte field. Bytes left over from a longer name would fail here.
    for (size_t i = 0x68 + 12; i < 0xA4; ++i)
        EXPECT_EQ(bytes[i], 0) << "the scheme name's rest is zero at " << i;
}

// A record unlike the defaults in every field that can be set.
GameSettings Unusual()
{
    GameSettings r;
    r.graphicsFlags = kGraphicsFogBlack | kGraphicsTerrainShadows | kGraphicsLowResTextures |
                      kGraphicsSideColourLights | kGraphicsRain;
    r.gamma[0] = 0.5f;
    r.gamma[1] = 1.5f;
    r.gamma[2] = 2.5f;
    r.tunnelLight = 0.75f;
    r.viewRange = 80;
    // The last two bits are requests and not settings: Apply acts on them and clears them, so they
    // do not come back from Gather.
    r.interfaceFlags = kSettingsAutoZoom | kSettingsSwapCameras | kSettingsToolbarTop | kSettingsMapBottomRight |
                       kSettingsLayoutChanged | kSettingsSchemeChanged;
    r.panelPosition = 3;
    r.messageLines = 12;
    r.messageTime = 300;
    // The two validity bits must be set here. Without them the progress and building tip options
    // count as on, and the ones left clear here would come back set. The clock bit is left out
    // because temperature wins over it.
    r.options = kOptionShowHP | kOptionShowAmmo | kOptionScrollersIfNeeded | kOptionDescriptionToolTip |
                kOptionPauseInResearch | kOptionTemperatureInfo | kOptionProgressValid | kOptionShieldProgress |
                kOptionBuildingTipsValid;
    r.mouseScrollSpeed = 2.0f;
    r.keyboardScrollSpeed = 3.0f;
    r.gameSpeed = 35;
    r.soundFlags = kSoundChannelsSwapped;
    // Six different values, 10 to 15, so that two swapped channels would show.
    for (int i = 0; i < 6; ++i)
        r.volumes[i] = 10 + i;
    r.ticksPerTurn = 9;
    r.keepAlive = 77;
    r.mouseSensitivity = 2.5f;
    r.videoFlags = 3;
    std::strcpy(r.schemeName, "InterfaceSELsolid");
    r.autosaveInterval = 17;
    // Even rows are present and odd ones are not. Row 4 is {1, 0x14, 0}, and row 3 is {0, 0x13,
    // 0x2A}, whose key must be ignored.
    for (int32_t row = 0; row < kShortcutRowCount; ++row)
        r.shortcuts[row] = {row % 2 == 0 ? 1u : 0u, 0x10u + uint32_t(row % 20), row % 3 == 0 ? 0x2Au : 0u};
    return r;
}

TEST_F(GameSettingsTest, GatherAfterApplyGivesTheRecordBackButForTheListedBits)
{
    GameSettings sent = Unusual();
    // Apply changes the record it is called on, so the expected one below is built afresh from
    // Unusual().
    sent.Apply();
    EXPECT_EQ(sent.interfaceFlags & (kSettingsLayoutChanged | kSettingsSchemeChanged), 0u)
        << "the request bits are cleared in the caller's record";
    const GameSettings back = Gathered();

    GameSettings expected = Unusual();
    expected.interfaceFlags &= ~(kSettingsLayoutChanged | kSettingsSchemeChanged);
    // A row applied without its present word gathers as the table's default.
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        ShortcutBinding& b = expected.shortcuts[row];
        if (b.present == 0)
            b = {0, uint32_t(GetShortcutRow(row)->defaultKey), uint32_t(GetShortcutRow(row)->defaultModifier)};
        // Gather marks each row as present, including those it filled from the table.
        b.present = 1;
    }
    ExpectSameBytes(Bytes(back), Bytes(expected));

    // Through a stream as well: written, read back, gathered.
    std::vector<uint8_t> written = Bytes(back);
    // Reading applies the bytes, so the record gathered next has passed through decoding and the
    // range checks as well.
    ASSERT_TRUE(ReadBytes(written));
    ExpectSameBytes(Bytes(Gathered()), written);
}

// The fog of war chosen is what the profile keeps over a restart (written, then read into a fresh start state), on
// a renderer that draws fog; one that cannot falls back to black fog at once, so that is what the dialog shows
// and the profile keeps.
TEST_F(GameSettingsTest, TheFogOfWarChoiceSurvivesARestartWhereTheRendererCanDrawIt)
{
    struct Case
    {
        bool rendererFog;
        // Kept is the fog expected back, both right after Apply and after the stored bytes are
        // read again.
        uint32_t chosen, kept;
    };
    const Case cases[] = {
        {true, kGraphicsFogEnvironmental, kGraphicsFogEnvironmental},
        {true, kGraphicsFogBlack, kGraphicsFogBlack},
        {false, kGraphicsFogEnvironmental, kGraphicsFogBlack},
        {false, kGraphicsFogBlack, kGraphicsFogBlack},
    };
    // The capability query is a function pointer shared by the process, so it is put back after
    // the last case.
    const auto saved = Renderer.GetFogCapability;
    constexpr uint32_t kFogBits = kGraphicsFogBlack | kGraphicsFogEnvironmental;
    for (const Case& c : cases) {
        // The unary plus turns each lambda into a plain function pointer, which gives both
        // branches the same type.
        Renderer.GetFogCapability = c.rendererFog ? +[]() -> int32_t { return 1; } : +[]() -> int32_t { return 0; };
        GameSettings chosen = Gathered();
        // Both fog bits are cleared first, so that exactly one of them is set in the record.
        chosen.graphicsFlags = (chosen.graphicsFlags & ~kFogBits) | c.chosen;
        chosen.Apply();
        EXPECT_EQ(Gathered().graphicsFlags & kFogBits, c.kept) << "after OK, renderer fog " << c.rendererFog;

        const std::vector<uint8_t> profile = Bytes(Gathered());
        TerrainState.lightingMode = c.chosen == kGraphicsFogBlack ? 2 : 1; // the other mode, as a new start may have
        ASSERT_TRUE(ReadBytes(profile));
        EXPECT_EQ(Gathered().graphicsFlags & kFogBits, c.kept) << "after a restart, renderer fog " << c.rendererFog;
    }
    Renderer.GetFogCapability = saved;
}

// The frame input scrolls and expires message lines by its own copies of these three options.
TEST_F(GameSettingsTest, ApplyHandsTheScrollSpeedsAndMessageTimeToTheFrameInput)
{
    // Saved and put back by hand around the call; the live values are copied before that, so the
    // checks see what Apply handed over.
    const InterfaceInputOptions before = GetInterfaceInputOptions();
    GameSettings sent = Unusual();
    sent.Apply();
    const InterfaceInputOptions live = GetInterfaceInputOptions();
    SetInterfaceInputOptions(before.cameraKeyStep, before.edgeScrollSpeed, before.messageLifetime);
    EXPECT_EQ(live.cameraKeyStep, 3.0f) << "the keyboard's scroll speed steps the camera keys";
    EXPECT_EQ(live.edgeScrollSpeed, 2.0f) << "the mouse's scroll speed scrolls at the edges";
    EXPECT_EQ(live.messageLifetime, 300);
}

TEST_F(GameSettingsTest, ApplyReadsOldRecordsAndIgnoresDarkGamma)
{
    struct Case
    {
        // Change edits a valid record and check looks at the live state after Apply. Both are
        // plain function pointers, so the lambdas can capture nothing.
        const char* what;
        void (*change)(GameSettings&);
        void (*check)();
    };
    const Case cases[] = {
        {"autosave interval 0 turns autosave on at 5 minutes",
         [](GameSettings& r) {
             // Interval 0 overrides the clear autosave bit, whereas in the next row a nonzero
             // interval lets the bit decide.
             r.autosaveInterval = 0;
             r.options &= ~kOptionAutosave;
         },
         [] {
             EXPECT_EQ(UseAutoSave(), 1);
             EXPECT_EQ(AutoSaveTime(), 5);
         }},
        {"an interval with the autosave bit clear switches it off",
         [](GameSettings& r) {
             r.autosaveInterval = 9;
             r.options &= ~kOptionAutosave;
         },
         [] {
             EXPECT_EQ(UseAutoSave(), 0);
             EXPECT_EQ(AutoSaveTime(), 9);
         }},
        {"without validity bits the options they cover are on",
         [](GameSettings& r) {
             // Without its validity bit a clear option cannot be told from one the record never
             // knew, so it is taken as on.
             r.options &= ~(kOptionProgressValid | kOptionHPProgress | kOptionShieldProgress |
                            kOptionBuildingTipsValid | kOptionBuildingToolTips);
         },
         [] {
             EXPECT_EQ(GameOptions.hitPointProgress, 1);
             EXPECT_EQ(GameOptions.shieldProgress, 1);
             EXPECT_EQ(GetInterfaceOptionBit24(), 1);
         }},
        {"with validity bits the clear options stay off",
         [](GameSettings& r) {
             // The same options are clear, but now the validity bits vouch for them and they stay
             // off.
             r.options = (r.options | kOptionProgressValid | kOptionBuildingTipsValid) &
                         ~(kOptionHPProgress | kOptionShieldProgress | kOptionBuildingToolTips);
         },
         [] {
             EXPECT_EQ(GameOptions.hitPointProgress, 0);
             EXPECT_EQ(GameOptions.shieldProgress, 0);
             EXPECT_EQ(GetInterfaceOptionBit24(), 0);
         }},
        {"a gamma factor below 0.1 leaves the triple as it was",
         [](GameSettings& r) {
             // The first factor is valid by itself. It must stay 1.0 all the same, because the
             // 0.05 beside it rejects all three.
             r.gamma[0] = 3.0f;
             r.gamma[1] = 0.05f;
             r.gamma[2] = 3.0f;
         },
         [] { EXPECT_EQ(GameOptions.gamma[0], 1.0f); }},
        {"clock and temperature both set: temperature wins",
         [](GameSettings& r) { r.options |= kOptionClock | kOptionTemperatureInfo; },
         [] {
             EXPECT_EQ(GetShowTemperature(), 1);
             EXPECT_EQ(GetShowClock(), 0);
         }},
        {"an empty scheme name is taken as InterfaceAUR",
         [](GameSettings& r) {
             r.schemeName[0] = 0;
             r.interfaceFlags |= kSettingsSchemeChanged;
         },
         [] { EXPECT_EQ(GameOptions.schemeName, "InterfaceAUR"); }},
        {"the scheme name Interface is taken as InterfaceAUR",
         [](GameSettings& r) {
             std::strcpy(r.schemeName, "Interface");
             r.interfaceFlags |= kSettingsSchemeChanged;
         },
         [] { EXPECT_EQ(GameOptions.schemeName, "InterfaceAUR"); }},
        {"without the scheme request the live scheme stays",
         [](GameSettings& r) {
             std::strcpy(r.schemeName, "InterfaceSELsolid");
             r.interfaceFlags &= ~kSettingsSchemeChanged;
         },
         [] { EXPECT_EQ(GameOptions.schemeName, "InterfaceAUR"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's own guard ends with the loop body, before the next row gathers its record.
        LiveSettingsGuard inner;
        // Known starting values, set before gathering: the rows that expect nothing to change
        // compare with exactly these.
        GameOptions.gamma[0] = 1.0f;
        GameOptions.schemeName = "InterfaceAUR";
        GameSettings r = Gathered();
        c.change(r);
        r.Apply();
        c.check();
    }
}

TEST_F(GameSettingsTest, ReadBringsEveryFieldIntoItsRange)
{
    struct Case
    {
        const char* what;
        void (*change)(GameSettings&);
        void (*check)(const GameSettings&);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lambdas below convert to function pointers and so cannot capture a local, but they can
    // name a static one.
    static float storedNan;
    storedNan = nan;
    // Numbers out of range go to the nearest limit: a game speed of 0 becomes 5 and 900 becomes
    // 50. Values without a nearest limit fall back to a fixed one, such as 1 for a sensitivity
    // that is not a number.
    const Case cases[] = {
        {"game speed 0 becomes 5", [](GameSettings& r) { r.gameSpeed = 0; },
         [](const GameSettings& g) { EXPECT_EQ(g.gameSpeed, 5); }},
        {"game speed 900 becomes 50", [](GameSettings& r) { r.gameSpeed = 900; },
         [](const GameSettings& g) { EXPECT_EQ(g.gameSpeed, 50); }},
        {"ticks per turn 0 becomes 2", [](GameSettings& r) { r.ticksPerTurn = 0; },
         [](const GameSettings& g) { EXPECT_EQ(g.ticksPerTurn, 2); }},
        {"ticks per turn 70 becomes 50", [](GameSettings& r) { r.ticksPerTurn = 70; },
         [](const GameSettings& g) { EXPECT_EQ(g.ticksPerTurn, 50); }},
        {"panel position 7 becomes 3", [](GameSettings& r) { r.panelPosition = 7; },
         [](const GameSettings& g) { EXPECT_EQ(g.panelPosition, 3); }},
        {"panel position -1 becomes 0", [](GameSettings& r) { r.panelPosition = -1; },
         [](const GameSettings& g) { EXPECT_EQ(g.panelPosition, 0); }},
        {"a volume of 1000 becomes 255", [](GameSettings& r) { r.volumes[1] = 1000; },
         [](const GameSettings& g) { EXPECT_EQ(g.volumes[1], 255); }},
        {"a sensitivity that is no number becomes 1", [](GameSettings& r) { r.mouseSensitivity = storedNan; },
         [](const GameSettings& g) { EXPECT_EQ(g.mouseSensitivity, 1.0f); }},
        {"an autosave interval of 99 becomes 20", [](GameSettings& r) { r.autosaveInterval = 99; },
         [](const GameSettings& g) { EXPECT_EQ(g.autosaveInterval, 20); }},
        {"a key without a name is unbound",
         [](GameSettings& r) { r.shortcuts[3] = {1, 0xFF, 0}; },
         [](const GameSettings& g) { EXPECT_EQ(g.shortcuts[3].key, 0u); }},
        {"a modifier without a name is none",
         [](GameSettings& r) { r.shortcuts[4] = {1, 0x1E, 0x12345}; },
         [](const GameSettings& g) {
             // The key stays bound when only its modifier is refused.
             EXPECT_EQ(g.shortcuts[4].key, 0x1Eu);
             EXPECT_EQ(g.shortcuts[4].modifier, 0u);
         }},
        {"an unterminated scheme name keeps 59 characters",
         [](GameSettings& r) { std::memset(r.schemeName, 'S', sizeof r.schemeName); },
         [](const GameSettings& g) { EXPECT_EQ(std::string(g.schemeName), std::string(59, 'S')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveSettingsGuard inner;
        GameSettings r = Gathered();
        c.change(r);
        // The change is made in the record and not in the live state, so the odd value reaches
        // Read through the bytes as it would from a file.
        ASSERT_TRUE(ReadBytes(Bytes(r)));
        c.check(Gathered());
    }
}

TEST_F(GameSettingsTest, ANameOf59CharactersSurvivesWriteAndRead)
{
    const std::string name(59, 'n');
    GameSettings r = Gathered();
    // 59 characters and the terminator fill the 60-byte field exactly, so a longer name would run
    // into the autosave interval after it.
    std::strcpy(r.schemeName, name.c_str());
    ASSERT_TRUE(ReadBytes(Bytes(r)));
    EXPECT_EQ(GameOptions.schemeName, name);

    // The write stream starts without a block and stores the one it allocates, and its size, in
    // these variables; the test frees it at the end.
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        // Write takes no record: it stores the live settings, which hold the name since the read
        // above.
        GameSettings::Write(out);
        ASSERT_TRUE(out.Close());
    }
    ASSERT_EQ(size, 2208);
    EXPECT_EQ(std::string(static_cast<const char*>(block) + 0x68), name);
    std::free(block);
}

TEST_F(GameSettingsTest, AShortOrFailedStreamAppliesNothing)
{
    GameSettings r = Gathered();
    // 44 lies within the range 5 to 50, so it would come back unchanged if any part of the record
    // were applied.
    r.gameSpeed = 44;
    std::vector<uint8_t> bytes = Bytes(r);
    // One byte short of the full record.
    bytes.resize(2207);
    EXPECT_FALSE(ReadBytes(bytes));
    EXPECT_NE(Gathered().gameSpeed, 44);

    // This stream was never opened, so the read fails at its start.
    CMemoryStream closed;
    EXPECT_FALSE(GameSettings::Read(closed));
    EXPECT_NE(Gathered().gameSpeed, 44);
}

TEST_F(GameSettingsTest, GatheringTakesDefaultsForRowsNeverSet)
{
    for (ShortcutBinding& b : ShortcutBindings)
        b = ShortcutBinding();
    // Row 0 is present and keeps its own key and modifier. Row 1 has a key but no present word, so
    // 0x1F must give way to the table's default.
    ShortcutBindings[0] = {1, 0x1E, 0x1D};
    ShortcutBindings[1] = {0, 0x1F, 0};
    const GameSettings g = Gathered();
    EXPECT_EQ(g.shortcuts[0].key, 0x1Eu);
    EXPECT_EQ(g.shortcuts[0].modifier, 0x1Du);
    EXPECT_EQ(g.shortcuts[1].key, 0xCDu) << "row 1 was not present: its default, the right arrow";
    // The gathered row counts as present, so a record stored from it carries the default key
    // explicitly.
    EXPECT_EQ(g.shortcuts[1].present, 1u);
}

} // namespace game_settings_test
