// What the skirmish setup screen lists beside the game types (scripts of their own step: "Destruction", named in
// "Parameters\gamescripts.txt", and "Outposts", which is not and so shows with the red star, each with option
// rows 4 and 5 and functions 8 (level-loading choice) and 9 (races may be chosen)): missions for two and eight
// sides beside the four-side ones of the skirmish step. The computer-player scripts come from their own step.
#include "datakit.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "world/level_info.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

plat::Guid SetupSampleGuid(uint8_t kind, uint8_t number)
{
    uint8_t bytes[16] = {0x5A, 0x7E, 0x44, 0x4B, kind, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, number};
    return plat::Guid::FromBytes(bytes);
}

// The game types for games against the computer are scripts (the game-types step writes them); the set-up
// screen marks those that this list does not name.
constexpr uint8_t kListedGameTypes[] = {1}; // "Destruction"

bool WriteGameTypeList(const datakit::Context& ctx, std::string& error)
{
    std::string listed = "# The game types of this data set that count as official.\r\n";
    for (uint8_t number : kListedGameTypes)
        listed += SetupSampleGuid('G', number).ToString() + "\r\n";
    return datakit::WriteDataFile(ctx, "Parameters\\gamescripts.txt", listed.data(), listed.size(), error);
}

struct SideSample
{
    uint32_t race;
    uint8_t x, y;
};

// `title` is the name the set-up screen lists (sorted by it); the file is named `name`.
bool WriteSetupMission(const datakit::Context& ctx, const char* name, const char* title, uint8_t levelNumber,
                       uint8_t number, uint16_t size, const std::vector<SideSample>& sides, std::string& error)
{
    CLevelInfo descriptor;
    descriptor.name = title;
    descriptor.levelGuid = SetupSampleGuid('L', levelNumber);
    descriptor.width = size;
    descriptor.height = size;
    descriptor.flags = 1;
    for (size_t i = 0; i < sides.size() && i < 16; ++i)
        descriptor.slots[i] = LevelSlot{1u | sides[i].race << 2, sides[i].x, sides[i].y};
    void* block = nullptr;
    int32_t bytes = 0;
    bool ok;
    {
        CMemoryStream out(&block, &bytes, kStreamWrite);
        const plat::Guid guid = SetupSampleGuid('M', number);
        WriteFileHeader(out, &guid, name, kTagMission, false);
        descriptor.Write(out);
        out.WriteU16(0); // the level as it stands
        out.WriteU16(0); // no named points
        WriteString(out, CString());
        ok = out.GetState() == kStreamOk && out.Close();
    }
    const std::string file = std::string("Levels\\") + name + ".mis";
    if (ok)
        ok = datakit::WriteDataFile(ctx, file, block, size_t(bytes), error);
    else
        error = "could not write " + file;
    std::free(block);
    return ok;
}

bool WriteGameSetupSamples(const datakit::Context& ctx, std::string& error)
{
    if (!WriteGameTypeList(ctx, error))
        return false;
    // Two sides on the small flat field ('L' 2), eight round the valleys ('L' 1). Their titles sort after the
    // outpost's, so the set-up screen offers the outpost, where the first view has something to show, first.
    if (!WriteSetupMission(ctx, "Duel", "Twin Fields", 2, 11, 64, {{1, 12, 12}, {2, 51, 51}}, error))
        return false;
    return WriteSetupMission(
        ctx, "Eight", "Valleys of Eight", 1, 12, 128,
        {{1, 16, 16}, {2, 64, 14}, {3, 112, 16}, {1, 114, 64}, {2, 112, 112}, {3, 64, 114}, {1, 16, 112}, {2, 14, 64}},
        error);
}

} // namespace

void datakit::AddGameSetupTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    const std::pair<const char*, const char*> texts[] = {
        {"translateMultiplayerGameType", "Game type"},
        {"translateMultiplayerLevelName", "Level"},
        {"translateMultiplayerLevelInfo", "Level information"},
        {"translateEditorNewSurfaceType", "Surface type"},
        {"translateMultiplayerSize", "Size"},
        {"translateMultiplayerResources", "Resources"},
        {"translateMultiplayerGameOptions", "Game options"},
        {"translateMultiplayerPlayers", "Players"},
        {"translateMultiplayerRaces", "Races"},
        {"translateMultiplayerRandomPositions", "Random positions"},
        {"translateMultiplayerStartGame", "Start game"},
        {"translateMultiplayerBack", "Back"},
        {"translateMultiplayerLoad", "Load game"},
        {"translateMainMenuExit", "Exit"},
        {"translateMultiplayerSlotClosed", "Closed"},
        {"translateInterfacePlayerNone", "None"},
        // Selection 0 random among all, 1-3 one race, 4-6 random between two.
        {"translateInterfaceRaces",
         "Random;Aurelian;Korvan;Selenite;Korvan or Selenite;Selenite or Aurelian;Aurelian or Korvan"},
        {"translateEditorNewSmall", "Small"},
        {"translateEditorNewMedium", "Medium"},
        {"translateEditorNewLarge", "Large"},
        {"translateEditorNewExtraLarge", "Extra large"},
        // The editor's question before a save when objects stand where they cannot stay.
        {"translateEditorWrongObjects",
         "Some objects stand where they cannot stay (buildings or vehicles in water, vehicles on ground they cannot "
         "cross). Remove them?"},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}

DATAKIT_STEP("game setup", 27, WriteGameSetupSamples);
