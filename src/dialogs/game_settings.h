// GameSettings: the snapshot of everything the options dialog sets. The settings themselves live in the
// variables of the subsystems that use them; the record moves them between those variables, the options dialog
// and the player's profile file, in which it is stored as 2208 little-endian bytes.
#pragma once
#include "dialogs/shortcut_table.h"

#include <cstddef>
#include <cstdint>

class CStream;

constexpr size_t kGameSettingsSize = 2208;

// Graphics flags.
enum : uint32_t {
    kGraphicsFogBlack = 0x0001,
    kGraphicsFogEnvironmental = 0x0002,
    kGraphicsAtmosphericFog = 0x0004,
    kGraphicsTunnelWallsFront = 0x0008,
    kGraphicsTunnelWallsBack = 0x0010,
    kGraphicsObjectShadows = 0x0020,
    kGraphicsTerrainShadows = 0x0040,
    kGraphicsRain = 0x0080,
    kGraphicsSnow = 0x0100,
    kGraphicsLightCones = 0x0400,
    kGraphicsLowResTextures = 0x1000,
    kGraphicsSideColourLights = 0x2000,
};

// Interface flags.
enum : uint32_t {
    kSettingsCompass = 0x0001,
    kSettingsAutoZoom = 0x0002,
    kSettingsSwapCameras = 0x0004,
    kSettingsToolbarTop = 0x0010,
    kSettingsMapBottomRight = 0x0020,
    kSettingsLayoutChanged = 0x0040, // a request; never stored live
    kSettingsCommandList = 0x0080,
    kSettingsSchemeChanged = 0x0100, // a request; never stored live
};

// Selection and interface options.
enum : uint32_t {
    kOptionShowHP = 0x1,
    kOptionShowShield = 0x2,
    kOptionShowElectronics = 0x4,
    kOptionShowAmmo = 0x8,
    kOptionShowExperience = 0x10,
    kOptionShowTemperature = 0x20,
    kOptionDynamicSelection = 0x40,
    kOptionIsometricSelection = 0x100,
    kOptionCommandToolTips = 0x200,
    kOptionResearchToolTips = 0x400,
    kOptionScrollersIfNeeded = 0x800,
    kOptionDescriptionToolTip = 0x1000,
    kOptionPauseInDesigner = 0x4000,
    kOptionPauseInResearch = 0x8000,
    kOptionPauseInUpgrade = 0x10000,
    kOptionClock = 0x20000,
    kOptionTemperatureInfo = 0x40000,
    kOptionAutosave = 0x80000,
    kOptionProgressValid = 0x100000,
    kOptionHPProgress = 0x200000,
    kOptionShieldProgress = 0x400000,
    kOptionBuildingTipsValid = 0x800000,
    kOptionBuildingToolTips = 0x1000000,
};

constexpr uint32_t kSoundTrackOn = 0x02;
constexpr uint32_t kSoundChannelsSwapped = 0x04;

struct GameSettings
{
    uint32_t graphicsFlags = 0;
    float gamma[3] = {};
    float tunnelLight = 0;
    int32_t viewRange = 0;
    uint32_t interfaceFlags = 0;
    uint32_t reserved = 0;
    int32_t panelPosition = 0; // 0 top, 1 bottom, 2 left, 3 right
    int32_t messageLines = 0;
    int32_t messageTime = 0;
    uint32_t options = 0;
    float mouseScrollSpeed = 0;
    float keyboardScrollSpeed = 0;
    int32_t gameSpeed = 0;
    uint32_t soundFlags = 0;
    // Music, effects, unit speech, buildings speech, interface, environment.
    int32_t volumes[6] = {};
    int32_t ticksPerTurn = 0;
    int32_t keepAlive = 0;
    float mouseSensitivity = 0;
    uint32_t videoFlags = 0;
    char schemeName[60] = {};
    int32_t autosaveInterval = 0; // minutes; 0 in a record made before the field existed
    ShortcutBinding shortcuts[kShortcutRowCount] = {};

    // Live state into the record.
    void Gather();
    // The record into the live state; clears the two request bits after acting on them.
    void Apply();
    // Reads a record and applies it, but only when the whole record arrived on a sound stream; every field is
    // first brought into its range. Answers whether it applied.
    static bool Read(CStream& stream);
    // Gathers and writes.
    static void Write(CStream& stream);

    void Encode(uint8_t (&bytes)[kGameSettingsSize]) const;
    void Decode(const uint8_t (&bytes)[kGameSettingsSize]);
    // Brings every field into its documented range (keys to known codes or unbound) and ends the scheme name.
    void Clamp();
};
