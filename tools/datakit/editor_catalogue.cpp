// The map editor's sample data: the types its object catalogue lists that the rest of the data set lacks (units
// of the second and third races, stones, wrecks of each race, a neutral beacon, an artefact and a race's fence),
// and the catalogue file "Parameters\objdef.txt" that names them with buildings of every race, grouped trees
// and stones, a bridge and the two point markers; a gun tower shows its default parts, and lines name parts and a
// model carried on one after "@".
#include "datakit.h"
#include "objects/par_source.h"

#include <string>

std::string datakit::EditorCatalogueParSource()
{
    std::string s;
    s += "class 2 1\n";
    s += "record \"KORRover\"\n" + ParTypeWords(0xC00101, 49, "Box", {{14, "250"}, {31, "40"}});
    s += "class 3 1\n";
    s += "record \"SELRover\"\n" + ParTypeWords(0xC00101, 49, "Box", {{14, "250"}, {31, "40"}});
    // Passive kind bits the catalogue sorts by: 0x8 tree, 0x10 stone, 0x4 a race's building, 0x80 wreck,
    // 0x400 neutral building, 0x800 artefact.
    s += "class 0 6\n";
    s += "record \"Palm\"\n" + ParTypeWords(0x201, 24, "Tree", {{2, "1"}, {14, "20"}, {20, "0x3F4"}, {21, "8"}});
    s += "record \"Boulder\"\n" + ParTypeWords(0x201, 24, "Ruin", {{14, "200"}, {21, "16"}});
    s += "record \"Beacon\"\n" + ParTypeWords(0x201, 24, "Box", {{14, "100"}, {21, "0x400"}});
    s += "record \"Relic\"\n" + ParTypeWords(0x201, 24, "Box", {{14, "100"}, {21, "0x800"}});
    for (int race = 1; race <= 3; ++race) {
        static const char* const kPrefix[] = {"AUR", "KOR", "SEL"};
        s += "class " + std::to_string(race) + " 6\n";
        s += std::string("record \"") + kPrefix[race - 1] + "Wreck\"\n" +
             ParTypeWords(0x201, 24, "Box", {{14, "100"}, {21, "0x80"}});
        if (race == 2)
            s += "record \"KORFence\"\n" + ParTypeWords(0x201, 24, "Box", {{14, "300"}, {21, "4"}});
    }
    // A race's gun tower built with a cannon and a radar (its default parts, words 35 and 39), which the objects
    // page's preview shows when its line names nothing further.
    s += "class 1 3\n";
    s += "record \"AURGunTower\"\n" +
         ParTypeWords(0x10101, 82, "Base", {{14, "500"}, {31, "18"}, {34, "\"Cannon\""}, {38, "\"Radar\""}});
    return s;
}

namespace {

bool WriteEditorCatalogue(const datakit::Context& ctx, std::string& error)
{
    // Lines as an editor of the text keeps them: carriage returns, a leading blank; group numbers' tens digit
    // is the group.
    // Each race's base, its builder and harvester and an armed raider come first: without them a new map could
    // hold no side's base. (The races' default units stand in the neutral section, which the unit lists skip.)
    const char* const lines[] = {
        "AURBHQ",
        "AURBPP",
        "AURBRF",
        "AURBBA",
        "AURBFA",
        "AURBRC",
        "AURBEN1",
        "AURGunTower",
        "AURGunTower # Cannon@Radar",
        "KORBHQ",
        "KORBPP",
        "KORBMI",
        "KORBRE",
        "KORBBA",
        "KORBFA",
        "KORBRC",
        "SELBHQ",
        "SELBPP",
        "SELBMR",
        "SELBBF",
        "SELBRC",
        "KORFence",
        "AIBuilder # AICrane",
        "AIHarvester # AIDrill",
        "AIRaider # AIGun",
        "Tank",
        "Tank # Cannon Radar",
        "KORBuilder",
        "KORHarvester",
        "KORRaider # KORGun",
        "KORRover",
        "SELRaider # SELGun",
        "SELRover",
        "Bush 10",
        "Palm 20",
        "  Ruin 10",
        "Boulder 20",
        "AURWreck",
        "KORWreck",
        "SELWreck",
        "BridgeStraight",
        "Beacon",
        "Relic",
        "StartPoint",
        "NumberedPoint",
    };
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return datakit::WriteDataFile(ctx, "Parameters\\objdef.txt", text.data(), text.size(), error);
}

} // namespace

DATAKIT_STEP("editor", 26, WriteEditorCatalogue);
