// What the setup screens list beside the game types for games against the computer (scripts of their own step:
// "Destruction", named in "Parameters\gamescripts.txt", and "Outposts", which is not and so shows with the red
// star): the game type for network games ("Versus", named there too, with option rows 4 and 5 and functions 8
// (level-loading choice) and 9 (races may be chosen)), and missions for two, four and eight sides beside the
// four-side ones of the skirmish step. The computer-player scripts come from their own step.
//
// "Versus" is a compiled script like the others, which gives the sides of its empty levels their start money and
// vehicles and ends the game; a datakit built without clang assembles one that offers the same options and
// identity but gives the sides nothing.
#include "datakit.h"
#include "embedded_scripts.h"
#include "foundation/data_file_header.h"
#include "foundation/string.h"
#include "script/module_builder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGameTypeTag = 14;

struct GameTypeSample
{
    const char* name;
    uint8_t number;
    int32_t levelChoice; // function 8: 0 loads the level whole
    int32_t racesFree;   // function 9
    bool listed;
    bool network;
};
const GameTypeSample kGameTypes[] = {{"Versus", 3, 0, 1, true, true}};
// The listed game types for games against the computer, which the game-types step writes as scripts.
constexpr uint8_t kListedScriptGameTypes[] = {1}; // "Destruction"

// data word `word` = the handler's argument
void StoreArgument(CModuleBuilder& b, uint32_t word)
{
    b.Emit(AsmIdMov, AsmReg(AsmECX), AsmMem(AsmESP, 4, 4));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, int32_t(4 * word), 4), AsmReg(AsmEAX));
    b.Emit(AsmIdRet, AsmImm(8));
}

bool BuildGameType(const GameTypeSample& sample, CScriptImage& image, std::string& error)
{
    CModuleBuilder b;
    // Words 0 and 1 are the instance header; the options' states follow.
    b.SetInstanceSize(16);
    const auto init = b.NewLabel(), resources = b.NewLabel(), units = b.NewLabel(), levelChoice = b.NewLabel(),
               racesFree = b.NewLabel();
    b.Bind(init);
    b.Emit(AsmIdMov, AsmReg(AsmECX), AsmMem(AsmESP, 4, 4));
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(1));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 8, 4), AsmReg(AsmEAX)); // resources: normal
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(0));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 12, 4), AsmReg(AsmEAX)); // start units: none
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(resources);
    StoreArgument(b, 2);
    b.Bind(units);
    StoreArgument(b, 3);
    b.Bind(levelChoice);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(sample.levelChoice));
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(racesFree);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmImm32(sample.racesFree));
    b.Emit(AsmIdRet, AsmImm(4));
    b.SetEvent(2, init);
    b.SetEvent(4, resources,
               b.AddDescription(8, 0, 0, b.AddText("Resources"),
                                {b.AddText("Few"), b.AddText("Normal"), b.AddText("Many")}, b.AddText("Resources")));
    b.SetEvent(5, units,
               b.AddDescription(12, 0, 0, b.AddText("Start units"), {b.AddText("None"), b.AddText("Some")},
                                b.AddText("Start units")));
    b.SetFunction(8, levelChoice);
    b.SetFunction(9, racesFree);
    if (!b.Finish(image)) {
        error = std::string("game type ") + sample.name + ": " + b.GetError();
        return false;
    }
    return true;
}

// The file of a game type: the compiled script of that name when this datakit carries one, whose identity must be
// the sample's (the list of official game types names it), else the assembled one.
bool GameTypeFile(const GameTypeSample& sample, std::vector<uint8_t>& bytes, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    for (const SEmbeddedScript* s = kEmbeddedNetworkGameTypeScripts; s->name != nullptr; ++s) {
        if (std::strcmp(s->name, sample.name) != 0)
            continue;
        DataFileHeader header;
        int32_t offset = 0;
        if (ProbeDataFileHeader(s->bytes, s->size, header, offset) != HeaderProbe::Found || !header.guid ||
            *header.guid != datakit::SampleGuid('G', sample.number)) {
            error = std::string("game type ") + sample.name + ": the compiled script has another identity";
            return false;
        }
        bytes.assign(s->bytes, s->bytes + s->size);
        return true;
    }
#endif
    CScriptImage image;
    if (!BuildGameType(sample, image, error))
        return false;
    DataFileHeader header;
    header.tag = kGameTypeTag;
    header.guid = datakit::SampleGuid('G', sample.number);
    header.flags = MakeHeaderFlags(false, false, header.title, header.tag, true);
    bytes = EncodeDataFileHeader(header);
    const std::vector<uint8_t> eco = CModuleBuilder::WriteEco(image);
    bytes.insert(bytes.end(), eco.begin(), eco.end());
    return true;
}

bool WriteGameTypes(const datakit::Context& ctx, std::string& error)
{
    std::string listed = "# The game types of this data set that count as official.\r\n";
    for (uint8_t number : kListedScriptGameTypes)
        listed += datakit::SampleGuid('G', number).ToString() + "\r\n";
    for (const GameTypeSample& sample : kGameTypes) {
        std::vector<uint8_t> bytes;
        if (!GameTypeFile(sample, bytes, error))
            return false;
        const std::string folder = sample.network ? "Scripts\\GameTypes\\" : "Scripts\\GameTypes\\Single\\";
        if (!datakit::WriteDataFile(ctx, folder + sample.name + ".eco", bytes, error))
            return false;
        if (sample.listed)
            listed += datakit::SampleGuid('G', sample.number).ToString() + "\r\n";
    }
    return datakit::WriteDataFile(ctx, "Parameters\\gamescripts.txt", listed.data(), listed.size(), error);
}

bool WriteGameSetupSamples(const datakit::Context& ctx, std::string& error)
{
    if (!WriteGameTypes(ctx, error))
        return false;
    // Two sides on the small flat field ('L' 2), eight round the valleys ('L' 1). Their titles sort after the
    // outpost's, so the set-up screen offers the outpost, where the first view has something to show, first.
    if (!datakit::WriteMissionFile(ctx, "Duel", "Twin Fields", 2, 11, 64, 0, {{1, 12, 12}, {2, 51, 51}}, {}, error))
        return false;
    // Four sides in the corners of the field, for network games of three players and a computer.
    if (!datakit::WriteMissionFile(ctx, "Square", "Twin Fields Square", 2, 14, 64, 0,
                                   {{1, 12, 12}, {2, 51, 51}, {3, 51, 12}, {1, 12, 51}}, {}, error))
        return false;
    // The valleys' level keeps a border of 16 cells where nothing may stand; a start cell deeper in it than one
    // cell leaves no cell near it to put the side's start vehicles on. The eastern one keeps off the lake's shore.
    return datakit::WriteMissionFile(
        ctx, "Eight", "Valleys of Eight", 1, 12, 128, 0,
        {{1, 16, 16}, {2, 64, 18}, {3, 112, 16}, {1, 109, 57}, {2, 112, 112}, {3, 64, 109}, {1, 16, 112}, {2, 18, 64}},
        {}, error);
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
    // Selection 0 random among all, 1-3 one race, 4-6 random between two: the pairs short ("Kor or Sel"), so
    // that every item shows whole in the set-up screens' race boxes.
    auto brief = [](int race) { return RaceName(race).substr(0, 3); };
    pairs.emplace_back("translateInterfaceRaces", "Random;" + RaceName(1) + ";" + RaceName(2) + ";" + RaceName(3) +
                                                      ";" + brief(2) + " or " + brief(3) + ";" + brief(3) + " or " +
                                                      brief(1) + ";" + brief(1) + " or " + brief(2));
}

DATAKIT_STEP("game setup", 27, WriteGameSetupSamples);
