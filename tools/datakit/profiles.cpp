// The template player profiles "Players\_.<side>\UserInfo.dat", one a kind (the editor's too), each with an empty
// player name: a new profile of the kind takes its settings from it. The settings are the program's values once its
// graphics have started (the selection bars on), with the scheme and message window a new profile of the kind gets,
// except the message time of the side profiles, the subtitles and the view range (below).
#include "datakit.h"

#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "dialogs/player_profile.h"
#include "foundation/memory_stream.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/terrain/terrain_state.h"
#include "sound/video_screen.h"

#include <cstdlib>

namespace {

constexpr float kTemplateViewRange = 100.0f;

void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> TemplateContent(int32_t kind)
{
    GameOptions.schemeName = kind == 0 ? "InterfaceAURsolid" : kind == 2 ? "InterfaceSELsolid" : "InterfaceKORsolid";
    GameOptions.messageLines = kind == 3 ? 8 : 1;
    std::vector<uint8_t> out;
    Put(out, kProfileMagic);
    Put(out, uint32_t(kind));
    for (int text = 0; text < 3; ++text)
        Put(out, 0);
    for (int list = 0; list < 8; ++list) // three design lists and the seen videos: count and growth step
        Put(out, 0);
    // A template gathered before any graphics start would carry every selection bar off into each new profile.
    const GraphSettingValues graphics = GraphSettings;
    const float viewRange = TerrainState.viewRange;
    SetSelectionSwitches();
    // The program's range draws only a few cells around the camera: a new player sees the ground to the corners
    // of the picture.
    TerrainState.viewRange = kTemplateViewRange;
    GameSettings record;
    record.Gather();
    // The time is frames a line stays. With one line, the program's 8 frames (0.4 s at 20 frames a second) took a
    // console answer or a mission's message away before it could be read; 100 keeps it 5 s, a little less than a
    // lone line stays in the skirmish's eight (8 x 20 frames).
    record.messageTime = kind == 3 ? 20 : 100;
    // A new player sees the cut-scenes' subtitles; the program starts without them until a profile says so.
    record.videoFlags = kVideoSubtitles;
    GraphSettings = graphics;
    TerrainState.viewRange = viewRange;
    uint8_t bytes[kGameSettingsSize];
    record.Encode(bytes);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
    if (kind == 3) {
        out.insert(out.end(), 16, 0);
        Put(out, 0);
        Put(out, 0xFFFFFFFF);
        Put(out, 0xFFFFFFFF);
        for (int list = 0; list < 4; ++list)
            Put(out, 0);
    }
    return out;
}

bool WriteProfiles(const datakit::Context& ctx, std::string& error)
{
    // The editor's profile is made on the editor's first start; without a template it kept the program's 8 frames,
    // and "Map saved" or a console answer went before it could be read.
    const struct
    {
        int32_t kind;
        const char* folder;
    } templates[] = {{0, "_.AUR"}, {1, "_.KOR"}, {2, "_.SEL"}, {3, "_.Skirmish"}, {kEditorProfileKind, "_.Editor"}};
    for (const auto& [kind, folder] : templates) {
        const std::vector<uint8_t> content = TemplateContent(kind);
        void* block = nullptr;
        int32_t size = 0;
        CMemoryStream stream(&block, &size, 0x6000 | kStreamWrite);
        stream.Write(content.data(), int32_t(content.size()));
        const bool ok = stream.Close();
        const std::string name = std::string("Players\\") + folder + "\\UserInfo.dat";
        const bool written = ok && datakit::WriteDataFile(ctx, name, block, size_t(size), error);
        std::free(block);
        if (!ok)
            error = "cannot compress " + name;
        if (!written)
            return false;
    }
    return true;
}

} // namespace

DATAKIT_STEP("profiles", 20, WriteProfiles);
