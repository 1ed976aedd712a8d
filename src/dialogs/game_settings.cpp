/*
 * Moves the game's settings between the live variables of many subsystems, a GameSettings record
 * and its fixed byte layout. Writing runs Gather, then Encode; reading runs Decode, then Clamp,
 * then Apply, so stored values are limited before they reach live state. Gather and Apply mirror
 * each other, as do Encode and Decode, and a new setting needs its line in both halves of each
 * pair. Several live values have another form in the record, such as inverted bits or a sign used
 * as a switch, and the translation is done here.
 */
#include "dialogs/game_settings.h"

#include "dialogs/game_options.h"
#include "dialogs/key_names.h"
#include "foundation/stream.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/interface_mode.h"
#include "gameview/input.h"
#include "gameview/music_player.h"
#include "gameview/placement_view.h"
#include "net/net_services.h"
#include "render/renderer_interface.h"
#include "scene/camera/camera_state.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/object_shadows.h"
#include "scene/terrain/terrain_state.h"
#include "shell/game_timing.h"
#include "shell/session_console.h"
#include "shell/session_tables.h"
#include "shell/session_services.h"
#include "sound/music_request.h"
#include "sound/sound_system.h"
#include "sound/video_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Display switches of the terrain renderer the record carries.
constexpr int32_t kDisplayRain = 0;
constexpr int32_t kDisplaySnow = 1;
constexpr int32_t kDisplayTunnelWalls = 7;
constexpr int32_t kDisplayTunnelWallsTransparent = 8;
constexpr int32_t kDisplayAtmosphericFog = 9;
constexpr int32_t kDisplayShadows = 10;
constexpr int32_t kDisplayLowResTextures = 13;

// Live InterfaceFlags bits.
constexpr uint32_t kLivePanelMask = 0x3;
constexpr uint32_t kLiveMapBottomRight = 0x4;
constexpr uint32_t kLiveToolbarBottom = 0x8;
constexpr uint32_t kLiveSwapCameras = 0x40000;
constexpr uint32_t kLiveCompass = 0x80000;

// The options the game view keeps (gameview/hud_options.h).
constexpr uint32_t kViewOptionBits = kOptionIsometricSelection | kOptionPauseInDesigner | kOptionPauseInResearch |
                                     kOptionPauseInUpgrade | kOptionClock | kOptionTemperatureInfo |
                                     kOptionBuildingToolTips;


// Stores the lowest byte first whatever the machine's own byte order: 0x12345678 becomes 78 56 34
// 12.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Each byte is widened to unsigned 32 bits before its shift, so a top byte of 0x80 or more does
// not run into a sign bit.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The float's bit pattern is stored unchanged. Copying it with memcpy avoids reading a float
// through an integer pointer, which the language does not allow.
void PutF32(uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(p, bits);
}

float GetF32(const uint8_t* p)
{
    const uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Callers pass masked flags as the condition. The conversion to bool turns any non-zero result,
// such as 0x80000, into true, so the source bit and the record's bit may differ.
uint32_t Bit(bool on, uint32_t bit)
{
    return on ? bit : 0;
}

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi)
{
    return std::clamp(v, lo, hi);
}

// A value that is not a number takes `fallback`.
float ClampFloat(float v, float lo, float hi, float fallback)
{
    // The test for NaN comes first because every comparison with NaN is false, and clamp would
    // hand it back unchanged.
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

bool NetworkGameOpen()
{
    return (NetSessionFlags.load() & kNetGameOpen) != 0;
}

void SetDisplayFlag(int32_t index, bool on)
{
    if (on)
        SetTerrainDisplayFlag(index);
    else
        ClearTerrainDisplayFlag(index);
}

} // namespace

// Starts from a blank record, so the flag words can be built with OR and fields not set below stay
// zero. The two request bits are not set here; whoever wants the layout or scheme rebuilt adds
// them before Apply.
void GameSettings::Gather()
{
    *this = GameSettings();
    const TerrainRenderState& terrain = TerrainState;
    if (terrain.lightingMode == 1)
        graphicsFlags |= kGraphicsFogBlack;
    else if (terrain.lightingMode == 2)
        graphicsFlags |= kGraphicsFogEnvironmental;
    graphicsFlags |= Bit(GetTerrainDisplayFlag(kDisplayAtmosphericFog) != 0, kGraphicsAtmosphericFog) |
                     Bit(GetTerrainDisplayFlag(kDisplayTunnelWalls) != 0, kGraphicsTunnelWallsFront) |
                     Bit(GetTerrainDisplayFlag(kDisplayTunnelWallsTransparent) != 0, kGraphicsTunnelWallsBack) |
                     Bit(ObjectShadowsOption != 0, kGraphicsObjectShadows) |
                     Bit(GetTerrainDisplayFlag(kDisplayShadows) != 0, kGraphicsTerrainShadows) |
                     Bit(GetTerrainDisplayFlag(kDisplayRain) != 0, kGraphicsRain) |
                     Bit(GetTerrainDisplayFlag(kDisplaySnow) != 0, kGraphicsSnow) |
                     Bit(GraphSettings.meshSpots != 0, kGraphicsLightCones) |
                     Bit(GetTerrainDisplayFlag(kDisplayLowResTextures) != 0, kGraphicsLowResTextures) |
                     Bit(GetSideColourLights() != 0, kGraphicsSideColourLights);
    for (int i = 0; i < 3; ++i)
        gamma[i] = GameOptions.gamma[i];
    // One value stands for all three ambient components: the first is read here, and Apply writes
    // it to each of them.
    tunnelLight = terrain.tunnelAmbient[0];
    viewRange = int32_t(terrain.viewRange);

    const uint32_t live = InterfaceFlags;
    // The toolbar bit is inverted on the way: the live flag means bottom, the record's flag means
    // top. Apply turns it round again when it passes the layout on.
    interfaceFlags = Bit(live & kLiveCompass, kSettingsCompass) |
                     Bit(CameraSettings.viewAngleAuto != 0, kSettingsAutoZoom) |
                     Bit(live & kLiveSwapCameras, kSettingsSwapCameras) |
                     Bit(!(live & kLiveToolbarBottom), kSettingsToolbarTop) |
                     Bit(live & kLiveMapBottomRight, kSettingsMapBottomRight) |
                     Bit(GameOptions.commandList != 0, kSettingsCommandList);
    panelPosition = int32_t(live & kLivePanelMask);
    messageLines = GameOptions.messageLines;
    const InterfaceInputOptions& input = GetInterfaceInputOptions();
    messageTime = input.messageLifetime;

    const GameOptionValues& o = GameOptions;
    const GraphSettingValues& g = GraphSettings;
    // The two "valid" bits are set unconditionally. They tell Apply that the progress and building
    // tool-tip bits carry real choices; in a record without them, a clear bit would say nothing.
    options = Bit(g.showHitPoints, kOptionShowHP) | Bit(g.showShield, kOptionShowShield) |
              Bit(g.showElectronics, kOptionShowElectronics) | Bit(g.showAmmo, kOptionShowAmmo) |
              Bit(g.showExperience, kOptionShowExperience) | Bit(g.showTemperature, kOptionShowTemperature) |
              Bit(o.dynamicSelection, kOptionDynamicSelection) |
              Bit(o.commandToolTips, kOptionCommandToolTips) | Bit(o.researchToolTips, kOptionResearchToolTips) |
              Bit(o.scrollersOnlyIfNeeded, kOptionScrollersIfNeeded) |
              Bit(o.descriptionAsToolTip, kOptionDescriptionToolTip) | Bit(UseAutoSave() != 0, kOptionAutosave) |
              kOptionProgressValid | Bit(o.hitPointProgress, kOptionHPProgress) |
              Bit(o.shieldProgress, kOptionShieldProgress) | kOptionBuildingTipsValid;
    // The selection shape, the three pauses, clock or temperature and the building tool-tips are the view's.
    options |= GetInterfaceOptionFlags() & kViewOptionBits;

    mouseScrollSpeed = input.edgeScrollSpeed;
    keyboardScrollSpeed = input.cameraKeyStep;
    gameSpeed = int32_t(GameRate.load());
    // Swapped channels have no flag of their own: a positive earDiff means swapped, a negative one
    // normal.
    soundFlags = Bit(IsMusicEnabled() != 0, kSoundTrackOn) | Bit(CameraSettings.earDiff > 0, kSoundChannelsSwapped);
    volumes[0] = SoundTrackVolume;
    volumes[1] = ObjectSoundVolume;
    volumes[2] = ReportSoundVolume;
    volumes[3] = TalkSoundVolume;
    volumes[4] = InterfaceSoundVolume;
    volumes[5] = AmbientSoundVolume;
    ticksPerTurn = NetGetTicksPerTurn();
    keepAlive = NetWaitSetting;
    mouseSensitivity = MouseSpeed;
    videoFlags = VideoScreenState() & kVideoSettingBits;
    // Copies at most 59 characters. The record was zeroed above, so the last byte still ends the
    // string.
    std::strncpy(schemeName, o.schemeName.c_str(), sizeof schemeName - 1);
    autosaveInterval = AutoSaveTime();
    // Every row leaves here marked present. A live row that is not present takes the default key
    // and modifier of its action, so the record shows the binding that applies rather than a gap.
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutBinding& live = ShortcutBindings[row];
        ShortcutBinding& out = shortcuts[row];
        out.present = 1;
        if (live.present != 0) {
            out.key = live.key;
            out.modifier = live.modifier;
        } else {
            const ShortcutRow* entry = GetShortcutRow(row);
            out.key = uint32_t(entry->defaultKey);
            out.modifier = uint32_t(entry->defaultModifier);
        }
    }
}

// Pushes the record into the subsystems, largely without range checks, so a record from outside
// must pass Clamp first. It is not const because finished requests are cleared in the record
// itself, which keeps a second Apply from rebuilding the same windows again.
void GameSettings::Apply()
{
    // The black bit is tested first and wins if both are set. With neither bit the lighting mode
    // stays as it is.
    if (graphicsFlags & kGraphicsFogBlack)
        SetTerrainLightingMode(1);
    else if (graphicsFlags & kGraphicsFogEnvironmental)
        SetTerrainLightingMode(2);

    SetDisplayFlag(kDisplayTunnelWalls, graphicsFlags & kGraphicsTunnelWallsFront);
    SetDisplayFlag(kDisplayTunnelWallsTransparent, graphicsFlags & kGraphicsTunnelWallsBack);
    SetDisplayFlag(kDisplayRain, graphicsFlags & kGraphicsRain);
    SetDisplayFlag(kDisplaySnow, graphicsFlags & kGraphicsSnow);
    SetDisplayFlag(kDisplayAtmosphericFog, graphicsFlags & kGraphicsAtmosphericFog);
    // The low-resolution switch evicts the loaded texture images itself when it changes.
    SetDisplayFlag(kDisplayLowResTextures, graphicsFlags & kGraphicsLowResTextures);

    SetSideColourLights((graphicsFlags & kGraphicsSideColourLights) ? 1 : 0);
    SetDisplayFlag(kDisplayShadows, graphicsFlags & kGraphicsTerrainShadows);
    ObjectShadowsOption = (graphicsFlags & kGraphicsObjectShadows) ? 1 : 0;
    GraphSettings.meshSpots = (graphicsFlags & kGraphicsLightCones) ? 1 : 0;

    // The triple is taken as a whole or not at all: 1.0, 1.0, 0.05 leaves all three live factors
    // alone. A blank record's zeros fail the test as well, and so does NaN.
    if (gamma[0] >= 0.1f && gamma[1] >= 0.1f && gamma[2] >= 0.1f) {
        for (int i = 0; i < 3; ++i)
            GameOptions.gamma[i] = gamma[i];
        // The renderer's entry is a pointer that may be unset; the stored option is updated either
        // way.
        if (Renderer.SetGamma)
            Renderer.SetGamma(gamma[0], gamma[1], gamma[2]);
    }

    for (float& component : TerrainState.tunnelAmbient)
        component = tunnelLight;
    TerrainState.viewRange = float(viewRange);
    TerrainState.drawDistance = 0.5f;

    const SessionTables& session = GetSessionTables();
    // The layout changes only on request, since doing so can rebuild windows. In the editor this
    // step is skipped and the request bit stays set.
    if (session.gameMode != kModeEditor && (interfaceFlags & kSettingsLayoutChanged)) {
        // The setter rebuilds the game windows of a running game at the new places.
        CGameInterface::SetLayout((interfaceFlags & kSettingsToolbarTop) ? 0 : 1, panelPosition & int32_t(kLivePanelMask),
                                  (interfaceFlags & kSettingsMapBottomRight) ? 1 : 0);
        interfaceFlags &= ~kSettingsLayoutChanged;
    }

    GameOptions.messageLines = messageLines;

    // Replaces just the camera-swap and compass bits. The live word also holds the panel, map and
    // toolbar placement, which must survive this write.
    InterfaceFlags = (InterfaceFlags & ~(kLiveSwapCameras | kLiveCompass)) |
                     Bit(interfaceFlags & kSettingsSwapCameras, kLiveSwapCameras) |
                     Bit(interfaceFlags & kSettingsCompass, kLiveCompass);
    GameOptions.commandList = (interfaceFlags & kSettingsCommandList) ? 1 : 0;

    CameraSettingValues& camera = CameraSettings;
    // The record keeps a single bit for auto zoom; the other three camera values follow from it
    // and are overwritten on each Apply.
    if (interfaceFlags & kSettingsAutoZoom) {
        camera.viewAngleAuto = 1;
        camera.zoomA = 1.0f;
        camera.viewAngleA = 20.0f;
        camera.limit = 25.0f;
    } else {
        camera.viewAngleAuto = 0;
        camera.zoomA = 0.0001f;
        camera.viewAngleA = 0.0001f;
        camera.limit = 10.0f;
    }

    if (interfaceFlags & kSettingsSchemeChanged) {
        // The name is ended by force before it is read as a string, because the 60 bytes may be
        // full. An empty name or plain "Interface" then becomes "InterfaceAUR".
        schemeName[sizeof schemeName - 1] = 0;
        std::string name = schemeName;
        if (name.empty() || name == "Interface")
            name = "InterfaceAUR";
        GameOptions.schemeName = name;
        // The interface is created again at its present size only in a mode below kModeNoGame.
        // Otherwise just the name is kept in the options.
        if (session.gameMode < kModeNoGame)
            CGameInterface::Create(CGameInterface::GetLayoutWidth(), CGameInterface::GetLayoutHeight(), name.c_str(),
                                   0);
        interfaceFlags &= ~kSettingsSchemeChanged;
    }

    GraphSettingValues& g = GraphSettings;
    GameOptionValues& o = GameOptions;
    g.showHitPoints = (options & kOptionShowHP) ? 1 : 0;
    g.showShield = (options & kOptionShowShield) ? 1 : 0;
    g.showElectronics = (options & kOptionShowElectronics) ? 1 : 0;
    g.showAmmo = (options & kOptionShowAmmo) ? 1 : 0;
    g.showExperience = (options & kOptionShowExperience) ? 1 : 0;
    g.showTemperature = (options & kOptionShowTemperature) ? 1 : 0;
    SetInterfaceOptionBit8((options & kOptionIsometricSelection) != 0);
    o.dynamicSelection = (options & kOptionDynamicSelection) ? 1 : 0;
    o.commandToolTips = (options & kOptionCommandToolTips) ? 1 : 0;
    o.researchToolTips = (options & kOptionResearchToolTips) ? 1 : 0;
    o.scrollersOnlyIfNeeded = (options & kOptionScrollersIfNeeded) ? 1 : 0;
    o.descriptionAsToolTip = (options & kOptionDescriptionToolTip) ? 1 : 0;
    SetPauseOnFullScreenDialog(options & kOptionPauseInDesigner);
    SetInterfaceOptionBit15(options & kOptionPauseInResearch);
    SetPauseOnFullScreenDialog2(options & kOptionPauseInUpgrade);

    // The setters make the game view write its information line again.
    if (options & kOptionTemperatureInfo) {
        // Temperature is tested before the clock, so it wins when a record has both bits.
        SetShowTemperature(1);
    } else if (options & kOptionClock) {
        SetShowClock(1);
    } else {
        // With neither bit chosen both must be switched off, since either may be on from before.
        SetShowClock(0);
        SetShowTemperature(0);
    }

    // An interval of 0 marks a record without this field, so its autosave bit is ignored and
    // autosave is switched on at 5 minutes. A negative interval keeps the on/off choice but also
    // takes 5 minutes.
    if (autosaveInterval != 0) {
        UseAutoSave() = (options & kOptionAutosave) ? 1 : 0;
        AutoSaveTime() = autosaveInterval < 1 ? 5 : autosaveInterval;
    } else {
        UseAutoSave() = 1;
        AutoSaveTime() = 5;
    }

    // Without the valid bit the record says nothing about the progress displays, and both are
    // switched on.
    if (options & kOptionProgressValid) {
        o.hitPointProgress = (options & kOptionHPProgress) ? 1 : 0;
        o.shieldProgress = (options & kOptionShieldProgress) ? 1 : 0;
    } else {
        o.hitPointProgress = 1;
        o.shieldProgress = 1;
    }
    // The same rule for the building tool-tips: the record's own bit counts only beside its valid
    // bit, otherwise 1 is passed.
    SetInterfaceOptionBit24((options & kOptionBuildingTipsValid) ? (options & kOptionBuildingToolTips) : 1);

    // A network game keeps the rate all machines agreed on.
    if (!NetworkGameOpen())
        SetGameRate(uint32_t(std::max(gameSpeed, 1)));

    MouseSpeed = mouseSensitivity;
    // The frame input keeps the scrolling speeds and the message time.
    SetInterfaceInputOptions(keyboardScrollSpeed, mouseScrollSpeed, messageTime);

    SoundTrackVolume = volumes[0];
    // The music level is a quarter of the stored volume, rounded down: 255 gives 63. The undivided
    // value stays in SoundTrackVolume, from which Gather reads it back without loss.
    SetMusicLevel(volumes[0] / 4);
    ObjectSoundVolume = volumes[1];
    ReportSoundVolume = volumes[2];
    TalkSoundVolume = volumes[3];
    InterfaceSoundVolume = volumes[4];
    AmbientSoundVolume = volumes[5];

    SoundPlayMusic((soundFlags & kSoundTrackOn) ? 1 : 0);
    // The magnitude is taken first and the sign set afresh, so applying the same record twice does
    // not swap the channels back. With -0.2 live, swapped gives 0.2 and normal gives -0.2.
    const float ear = std::fabs(camera.earDiff);
    camera.earDiff = (soundFlags & kSoundChannelsSwapped) ? ear : -ear;

    // The turn timing of a running network game changes by agreement of all machines: the game view's order
    // reaches every one of them at the same turn (a client's view sends none).
    CGameView* view = session.gameMode < kModeNoGame ? session.gameView : nullptr;
    const bool byOrder = view != nullptr && NetworkGameOpen();
    // Compared with the live value first, so that applying unchanged settings in a network game
    // posts no order. When an order is posted, the live value is not touched here.
    if (ticksPerTurn != NetGetTicksPerTurn()) {
        if (byOrder)
            view->PostTurnLengthOrder(ticksPerTurn);
        else
            NetSetTicksPerTurn(ticksPerTurn);
    }
    // The wait setting follows the same rule as the turn length: by order in a network game with a
    // view, directly otherwise.
    if (keepAlive != NetWaitSetting) {
        if (byOrder)
            view->PostWaitSettingOrder(keepAlive);
        else
            NetWaitSetting = keepAlive;
    }

    // Only the setting bits are exchanged; the other bits of the video state are kept.
    VideoScreenState() = (VideoScreenState() & ~kVideoSettingBits) | (videoFlags & kVideoSettingBits);

    // Whole rows are copied, including their present marks, so after a gathered record has been
    // applied every live row counts as present.
    std::copy(std::begin(shortcuts), std::end(shortcuts), std::begin(ShortcutBindings));
}

// The offsets are the stored format and must match Decode exactly. The scheme name's 60 bytes at
// 0x068 end at 0x0A4, where the interval stands, and the shortcuts start at 0x0A8. From there 170
// rows of 12 bytes fill the record: 168 + 2040 = 2208. Changing a field's size or the row count
// makes existing records unreadable.
void GameSettings::Encode(uint8_t (&b)[kGameSettingsSize]) const
{
    std::memset(b, 0, sizeof b);
    PutU32(b + 0x000, graphicsFlags);
    for (int i = 0; i < 3; ++i)
        PutF32(b + 0x004 + 4 * i, gamma[i]);
    PutF32(b + 0x010, tunnelLight);
    PutU32(b + 0x014, uint32_t(viewRange));
    PutU32(b + 0x018, interfaceFlags);
    PutU32(b + 0x01C, reserved);
    PutU32(b + 0x020, uint32_t(panelPosition));
    PutU32(b + 0x024, uint32_t(messageLines));
    PutU32(b + 0x028, uint32_t(messageTime));
    PutU32(b + 0x02C, options);
    PutF32(b + 0x030, mouseScrollSpeed);
    PutF32(b + 0x034, keyboardScrollSpeed);
    PutU32(b + 0x038, uint32_t(gameSpeed));
    PutU32(b + 0x03C, soundFlags);
    for (int i = 0; i < 6; ++i)
        PutU32(b + 0x040 + 4 * i, uint32_t(volumes[i]));
    PutU32(b + 0x058, uint32_t(ticksPerTurn));
    PutU32(b + 0x05C, uint32_t(keepAlive));
    PutF32(b + 0x060, mouseSensitivity);
    PutU32(b + 0x064, videoFlags);
    std::memcpy(b + 0x068, schemeName, sizeof schemeName);
    PutU32(b + 0x0A4, uint32_t(autosaveInterval));
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        // Each row takes three 32-bit values, so row 2 starts at 0x0A8 + 24 = 0x0C0.
        uint8_t* p = b + 0x0A8 + 12 * row;
        PutU32(p, shortcuts[row].present);
        PutU32(p + 4, shortcuts[row].key);
        PutU32(p + 8, shortcuts[row].modifier);
    }
}

// Takes the bytes as they are: numbers may be out of range or NaN and the scheme name may lack its
// end. Clamp has to follow before the fields are used.
void GameSettings::Decode(const uint8_t (&b)[kGameSettingsSize])
{
    graphicsFlags = GetU32(b + 0x000);
    for (int i = 0; i < 3; ++i)
        gamma[i] = GetF32(b + 0x004 + 4 * i);
    tunnelLight = GetF32(b + 0x010);
    viewRange = int32_t(GetU32(b + 0x014));
    interfaceFlags = GetU32(b + 0x018);
    reserved = GetU32(b + 0x01C);
    panelPosition = int32_t(GetU32(b + 0x020));
    messageLines = int32_t(GetU32(b + 0x024));
    messageTime = int32_t(GetU32(b + 0x028));
    options = GetU32(b + 0x02C);
    mouseScrollSpeed = GetF32(b + 0x030);
    keyboardScrollSpeed = GetF32(b + 0x034);
    gameSpeed = int32_t(GetU32(b + 0x038));
    soundFlags = GetU32(b + 0x03C);
    for (int i = 0; i < 6; ++i)
        volumes[i] = int32_t(GetU32(b + 0x040 + 4 * i));
    ticksPerTurn = int32_t(GetU32(b + 0x058));
    keepAlive = int32_t(GetU32(b + 0x05C));
    mouseSensitivity = GetF32(b + 0x060);
    videoFlags = GetU32(b + 0x064);
    std::memcpy(schemeName, b + 0x068, sizeof schemeName);
    autosaveInterval = int32_t(GetU32(b + 0x0A4));
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const uint8_t* p = b + 0x0A8 + 12 * row;
        // The braces fill present, key and modifier in that order, the order in which Encode
        // stores them.
        shortcuts[row] = {GetU32(p), GetU32(p + 4), GetU32(p + 8)};
    }
}

// Out-of-range numbers move to the nearest limit, while values with no sensible nearest limit,
// such as NaN or an unknown key, take a fixed replacement.
void GameSettings::Clamp()
{
    // NaN becomes 0 so that it fails Apply's test and the present gamma stays; a factor of 9.0
    // becomes 4.0.
    for (float& g : gamma) {
        // A factor below 0.1 makes Apply ignore the triple; only the top end and non-numbers need mending.
        g = std::isnan(g) ? 0.0f : std::min(g, 4.0f);
    }
    // NaN becomes 0.3 here, while infinity is still ordered and is cut to 1.0.
    tunnelLight = ClampFloat(tunnelLight, 0.0f, 1.0f, 0.3f);
    viewRange = ClampInt(viewRange, 0, 255);
    reserved = 0;
    panelPosition = ClampInt(panelPosition, 0, 3);
    messageLines = ClampInt(messageLines, 1, 16);
    messageTime = ClampInt(messageTime, 1, 600);
    mouseScrollSpeed = ClampFloat(mouseScrollSpeed, 0.58f, 2.40f, 1.0f);
    keyboardScrollSpeed = ClampFloat(keyboardScrollSpeed, 0.25f, 4.0f, 1.0f);
    gameSpeed = ClampInt(gameSpeed, 5, 50);
    soundFlags &= kSoundTrackOn | kSoundChannelsSwapped;
    for (int32_t& v : volumes)
        v = ClampInt(v, 0, 255);
    ticksPerTurn = ClampInt(ticksPerTurn, 2, 50);
    mouseSensitivity = ClampFloat(mouseSensitivity, 0.25f, 3.9625f, 1.0f);
    videoFlags &= 3;
    // The last of the 60 bytes is sacrificed for the terminator, so a full name loses its final
    // character.
    schemeName[sizeof schemeName - 1] = 0;
    // Zero must pass unchanged, because Apply reads it as "no interval stored". Any other value is
    // limited: -3 becomes 1 and 90 becomes 20.
    if (autosaveInterval != 0)
        autosaveInterval = ClampInt(autosaveInterval, 1, 20);
    // Key and modifier are checked separately, so an unknown modifier is dropped without losing a
    // known key. Code 0 leaves that part unbound.
    for (ShortcutBinding& binding : shortcuts) {
        if (FindKeyName(binding.key) == nullptr)
            binding.key = 0;
        if (FindKeyName(binding.modifier) == nullptr)
            binding.modifier = 0;
    }
}

// Works on a local record, so a failed read leaves the live settings as they were. The stream is
// tested after the read and before any byte is decoded, since the buffer has no defined content if
// the read fell short.
bool GameSettings::Read(CStream& stream)
{
    uint8_t bytes[kGameSettingsSize];
    stream.Read(bytes, int32_t(sizeof bytes));
    if (!stream.IsUsable())
        return false;
    GameSettings record;
    record.Decode(bytes);
    record.Clamp();
    // The layout and the scheme are always rebuilt from a stored record.
    record.interfaceFlags |= kSettingsLayoutChanged | kSettingsSchemeChanged;
    // Comes last: the fields must be limited and both request bits set before the live state is
    // touched.
    record.Apply();
    return true;
}

// Takes its values from the live state, so changes held only in some other record are not written
// until that record has been applied.
void GameSettings::Write(CStream& stream)
{
    GameSettings record;
    record.Gather();
    uint8_t bytes[kGameSettingsSize];
    record.Encode(bytes);
    stream.Write(bytes, int32_t(sizeof bytes));
}
