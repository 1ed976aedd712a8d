// The names of the sample database's vehicles, buildings and equipment: "translate" + the record's name is what
// the panels, the list window, the tool-tips and the designs' names look up, "translateShort" + the name of an
// equipment section's first record the word a design's name ends with. Every such record gets a name, so no key
// ever shows in the game; the known ones read as a person would call them. A factory is named after the designs it
// makes: a civil one makes the civil designs, a military one the armed designs on land and in the air.
#include "datakit.h"

#include "foundation/language_file.h"
#include "objects/par_database.h"
#include "objects/par_source.h"

#include <cctype>
#include <map>
#include <string>

namespace {

const std::map<std::string, std::string>& TypeNameTable()
{
    static const std::map<std::string, std::string> names = {
        {"Tank", "Tank"},
        {"Truck", "Truck"},
        {"Copter", "Copter"},
        {"Gyro", "Gyrocopter"},
        {"Drifter", "Hover drifter"},
        {"Ferry", "Ferry"},
        {"Hauler", "Hauler"},
        {"Lifter", "Lifter"},
        {"Lofter", "Lofter"},
        {"Dozer", "Bulldozer"},
        {"AURUBU1", datakit::RaceName(1) + " tank"},
        {"KORUBU1", datakit::RaceName(2) + " tank"},
        {"SELUOB1", datakit::RaceName(3) + " tank"},
        {"Lorry", "Lorry"},
        {"Digger", "Digger"},
        {"PostDozer", "Post builder"},
        {"Supplier", "Supplier"},
        {"AIHarvester", "Harvester"},
        {"AIScout", "Scout"},
        {"AIBuilder", "Builder"},
        {"AISupply", "Supply copter"},
        {"AIRaider", "Raider"},
        {"AIHovercraft", "Hovercraft"},
        {"AIGunship", "Gunship"},
        {"AIHeavy", "Heavy tank"},
        {"KORRover", datakit::RaceName(2) + " rover"},
        {"SELRover", datakit::RaceName(3) + " rover"},
        {"KORBuilder", datakit::RaceName(2) + " builder"},
        {"KORHarvester", datakit::RaceName(2) + " harvester"},
        {"KORRaider", datakit::RaceName(2) + " raider"},
        {"KORHeavy", datakit::RaceName(2) + " heavy tank"},
        {"SELRaider", datakit::RaceName(3) + " raider"},
        {"SELHeavy", datakit::RaceName(3) + " heavy tank"},
        {"Cannon", "Cannon"},
        {"Radar", "Radar"},
        {"Grab", "Grab"},
        {"AIGun", "Gun"},
        {"AIRocket", "Rocket launcher"},
        {"AIPodGun", "Pod gun"},
        {"AICrane", "Crane"},
        {"AIDrill", "Drill"},
        {"AIMedic", "Medic"},
        {"AIMechanic", "Mechanic"},
        {"AITanker", "Tanker"},
        {"KORGun", datakit::RaceName(2) + " gun"},
        {"KORCannon", datakit::RaceName(2) + " cannon"},
        {"KORGrab", datakit::RaceName(2) + " grab"},
        {"SELGun", datakit::RaceName(3) + " gun"},
        {"SELCannon", datakit::RaceName(3) + " cannon"},
        {"SELSOB1", datakit::RaceName(3) + " tank gun"},
        {"AURBPP", "Power plant"},
        {"AURBPR", "Solar power plant"},
        {"AURBET", "Power station"},
        {"AURBRF", "Refinery"},
        {"AURBTB", "Transport base"},
        {"AURBBA", "Civil factory"},
        {"AURBFA", "Military factory"},
        {"AURBWB", "Shipyard"},
        {"AURBRC", "Research centre"},
        {"AURBAB", "Supply centre"},
        {"AURBFO", "Fort"},
        {"AURBST", "Sentry tower"},
        {"AURBBT", "Bunker"},
        {"AURBPB", "Long-range cannon"},
        {"AURBPC", "Missile control"},
        {"AURBPL", "Plasma cannon"},
        {"AURBMS", "Missile silo"},
        {"AURBSD", "Weather control"},
        {"AURBHQ", "Headquarters"},
        {"AURBSH", "Space station"},
        {"AURBTE", "Teleport"},
        {"AURBEN1", "Mine"},
        {"AURGunTower", "Gun tower"},
        {"AURRefitTower", "Refit tower"},
        {"AURTowerGun", "Tower gun"},
        {"KORTowerGun", "Tower gun"},
        {"SELTowerGun", "Tower gun"},
        {"AURSingleGun", "Single gun"},
        {"AURSalvoGun", "Salvo gun"},
        {"AURHalfSalvoGun", "Half-salvo gun"},
        {"AURJammer", "Jammer"},
        {"AURSpotter", "Spotter"},
        {"DozerPost", "Laser-wall post"},
        {"DozerPostSite", "Laser-wall post site"},
        {"Crane", "Crane"},
        {"Hall", "Hall"},
        {"KORBPP", "Power plant"},
        {"KORBMI", "Mine"},
        {"KORBRE", "Refinery"},
        {"KORBTC", "Transport centre"},
        {"KORBBA", "Civil factory"},
        {"KORBFA", "Military factory"},
        {"KORBWB", "Shipyard"},
        {"KORBRC", "Research centre"},
        {"KORBAB", "Supply centre"},
        {"KORBPB", "Pillbox"},
        {"KORBST", "Sentry tower"},
        {"KORBBT", "Bunker"},
        {"KORBBC", "Long-range cannon"},
        {"KORBSI", "Missile control"},
        {"KORBPL", "Plasma cannon"},
        {"KORBMS", "Missile silo"},
        {"KORBHQ", "Headquarters"},
        {"KORBRA", "Radar station"},
        {"KORBEN1", "Deep mine"},
        {"SELBPP", "Power plant"},
        {"SELBSB", "Solar plant"},
        {"SELBBA", "Power storage"},
        {"SELBMR", "Mine and refinery"},
        {"SELBSR", "Storehouse"},
        {"SELBBF", "Factory"},
        {"SELBRC", "Research centre"},
        {"SELBAB", "Supply centre"},
        {"SELBGA", "Guard tower"},
        {"SELBDE", "Defence dome"},
        {"SELBWC", "Storm control"},
        {"SELBSD", "Weather control"},
        {"SELBHQ", "Headquarters"},
        {"BuildingSite", "Construction site"},
    };
    return names;
}

// A name the table lacks, in words, a race's prefix as the race's name: "FieldGun2" -> "Field gun 2",
// "AURLightShield1" -> "Aurelian light shield 1".
std::string TypeNameWords(std::string name)
{
    std::string out;
    for (int race = 1; race <= 3; ++race) {
        const std::string prefix = race == 1 ? "AUR" : race == 2 ? "KOR" : "SEL";
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::isupper(static_cast<unsigned char>(name[prefix.size()]))) {
            out = datakit::RaceName(race) + " ";
            name[prefix.size()] = char(std::tolower(static_cast<unsigned char>(name[prefix.size()])));
            name.erase(0, prefix.size());
            break;
        }
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool split = i > 0 && ((std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) ||
                                     (std::isdigit(c) && !std::isdigit(static_cast<unsigned char>(name[i - 1]))));
        if (split)
            out += ' ';
        out += i > 0 && split && std::isupper(c) ? char(std::tolower(c)) : char(c);
    }
    return out;
}

// Vehicles and buildings (active objects) and equipment carry names the player reads.
bool TypeNameShown(uint32_t classId)
{
    return (classId & 0x101) == 0x101 || (classId & 0xFF) == 0x02;
}

} // namespace

namespace datakit {

void AddTypeNameTexts(LanguagePairs& pairs)
{
    CParDatabase database;
    ParSourceResult result;
    if (!CompileParSource(SampleParSource(), "datakit", database, result))
        return;
    const std::map<std::string, std::string>& table = TypeNameTable();
    for (const CRecordClass& records : database.RecordClasses()) {
        if (records.category >= 7 && records.category <= 10)
            continue;
        for (size_t i = 0; i < records.records.size(); ++i) {
            const CTypeRecord& record = records.records[i];
            if (!record.HasName() || record.FieldCount() < 1 || !TypeNameShown(uint32_t(record.Word(0))))
                continue;
            const auto known = table.find(record.Name());
            const std::string shown = known != table.end() ? known->second : TypeNameWords(record.Name());
            pairs.emplace_back("translate" + record.Name(), shown);
            // Designs end their names with the short word of their first equipment's section.
            if ((uint32_t(record.Word(0)) & 0xFF) == 0x02 && i == 0)
                pairs.emplace_back("translateShort" + record.Name(), shown);
        }
    }
}

} // namespace datakit
