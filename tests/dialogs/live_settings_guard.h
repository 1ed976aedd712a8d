// Keeps the live settings a test changes through the settings record, and puts them back afterwards.
#pragma once
#include "dialogs/game_options.h"
#include "dialogs/shortcut_table.h"
#include "gameview/game_interface.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "gameview/music_player.h"
#include "net/net_services.h"
#include "scene/camera/camera_state.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/terrain/terrain_state.h"
#include "shell/game_timing.h"
#include "shell/session_console.h"
#include "sound/sound_system.h"
#include "sound/video_screen.h"

#include <algorithm>
#include <iterator>

// Copies the live settings when it is constructed and writes them back when it is destroyed, so a
// test may change them freely while the object lives. Plain variables are assigned back directly,
// while values with a setter, such as the game rate and the interface options, go back through it.
// The game mode and the player profile are not among them, so a fixture that changes those has to
// restore them itself. A new setting needs a field, a copy in the constructor and a line in the
// destructor.
class LiveSettingsGuard
{
public:
    LiveSettingsGuard()
        : options_(GameOptions), graph_(GraphSettings), camera_(CameraSettings), interfaceFlags_(InterfaceFlags),
          rate_(GameRate.load()), ticks_(NetGetTicksPerTurn()), wait_(NetWaitSetting), mouse_(MouseSpeed),
          music_(IsMusicEnabled()), autosave_(UseAutoSave()), autosaveTime_(AutoSaveTime()),
          lighting_(TerrainState.lightingMode), viewRange_(TerrainState.viewRange),
          drawDistance_(TerrainState.drawDistance),
          input_(GetInterfaceInputOptions()), viewOptions_(GetInterfaceOptionFlags()),
          sideColourLights_(GetSideColourLights()), video_(VideoScreenState() & kVideoSettingBits), volumes_{SoundTrackVolume, ObjectSoundVolume,    ReportSoundVolume,
                                                       TalkSoundVolume,  InterfaceSoundVolume, AmbientSoundVolume}
    {
        // Arrays cannot be copied in the initializer list like the other fields, so they are
        // filled here.
        std::copy(std::begin(ShortcutBindings), std::end(ShortcutBindings), bindings_);
        std::copy(std::begin(TerrainState.tunnelAmbient), std::end(TerrainState.tunnelAmbient), ambient_);
        for (int i = 0; i < 14; ++i)
            display_[i] = GetTerrainDisplayFlag(i);
    }
    ~LiveSettingsGuard()
    {
        GameOptions = options_;
        GraphSettings = graph_;
        CameraSettings = camera_;
        InterfaceFlags = interfaceFlags_;
        SetGameRate(rate_);
        NetSetTicksPerTurn(ticks_);
        NetWaitSetting = wait_;
        MouseSpeed = mouse_;
        SoundPlayMusic(music_);
        UseAutoSave() = autosave_;
        AutoSaveTime() = autosaveTime_;
        TerrainState.lightingMode = lighting_;
        TerrainState.viewRange = viewRange_;
        TerrainState.drawDistance = drawDistance_;
        std::copy(std::begin(ambient_), std::end(ambient_), TerrainState.tunnelAmbient);
        // Flags 2, 3 and 4 are read with the others but not written back, so they stay as the test
        // left them.
        for (int i = 0; i < 14; ++i)
            if (i != 2 && i != 3 && i != 4)
                display_[i] ? SetTerrainDisplayFlag(i) : ClearTerrainDisplayFlag(i);
        // The indexes follow the order of the initializer list in the constructor. A volume added
        // in one place must take the same position in the other.
        SoundTrackVolume = volumes_[0];
        ObjectSoundVolume = volumes_[1];
        ReportSoundVolume = volumes_[2];
        TalkSoundVolume = volumes_[3];
        InterfaceSoundVolume = volumes_[4];
        AmbientSoundVolume = volumes_[5];
        std::copy(std::begin(bindings_), std::end(bindings_), ShortcutBindings);
        SetInterfaceInputOptions(input_.cameraKeyStep, input_.edgeScrollSpeed, input_.messageLifetime);
        SetInterfaceOptionFlags(viewOptions_);
        SetSideColourLights(sideColourLights_);
        // Only the setting bits return to their old values. The other bits of the state keep what
        // they hold now.
        VideoScreenState() = (VideoScreenState() & ~kVideoSettingBits) | video_;
    }

private:
    GameOptionValues options_;
    GraphSettingValues graph_;
    CameraSettingValues camera_;
    uint32_t interfaceFlags_;
    uint32_t rate_;
    int32_t ticks_;
    int32_t wait_;
    float mouse_;
    int32_t music_;
    int32_t autosave_;
    int32_t autosaveTime_;
    int32_t lighting_;
    float viewRange_;
    float drawDistance_;
    InterfaceInputOptions input_;
    uint32_t viewOptions_;
    int32_t sideColourLights_;
    uint32_t video_;
    int32_t volumes_[6];
    float ambient_[3];
    int32_t display_[14];
    ShortcutBinding bindings_[kShortcutRowCount];
};
