// The parameter database "Parameters\VANTREL.par": vehicle chassis (a plain vehicle that drives, with its trail
// emitters and track prints, the fliers, construction vehicles with their wall and bridge pieces and wall
// buildings, a container carrier and a harvester), equipment, particle emitters, the named data records and update
// lists every database carries, two research records, and the computer player's designs and research chain,
// compiled from text by the program's own compiler.
#include "datakit.h"

#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/record_types.h"

#include <map>

// The flier records (fliers.cpp).
std::string FlierParSource();
// The service aircraft (fliers.cpp).
std::string ServiceCraftParSource();
// The construction vehicle and its pieces (builders.cpp).
std::string BuilderParSource();
std::string BuilderPieceParSource();
// The container carrier's chassis and hold equipment, and the harvester (shuttles.cpp).
std::string ShuttleParSource();
std::string ShuttleEquipmentParSource();
std::string BuilderWallBuildingParSource();
// The supply transporter and the building carrier with its link and building (service_vehicles.cpp).
std::string ServiceVehicleParSource();

namespace datakit {

std::string SampleParSource()
{
    std::string s;
    s += "class 1 1\n";
    // The editor's catalogue places it: it drives on both plain ground classes, or it could never leave its cell.
    s += "record \"Tank\"\n" +
         ParTypeWords(0xC00101, 49, "Turret", {{27, "1"}, {28, "1"}, {29, "1"}, {30, "1"}, {31, "40"}, {32, "40"}});
    // A plain ground vehicle: 300 hit points, terrain time 40 on every ground and water class, none in the air,
    // movement word 0; exhaust, dust, wake and splash emitters and track prints.
    s += "record \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Box",
                                             {{14, "300"},
                                              {31, "40"},
                                              {32, "40"},
                                              {33, "40"},
                                              {34, "40"},
                                              {35, "40"},
                                              {36, "40"},
                                              {37, "0"},
                                              {38, "0"},
                                              {39, "\"TruckExhaust\""},
                                              {41, "\"TruckDust\""},
                                              {43, "\"TruckWake\""},
                                              {45, "\"TruckSplash\""},
                                              {47, "\"TruckPrint0\""}});
    s += FlierParSource();
    s += ServiceCraftParSource();
    s += BuilderParSource();
    // The races' default units that scripts make for a side: two bare chassis and one whose first slot takes
    // the race's own gun; ground vehicles like the truck. The first two races' run on tracks and keep out of
    // water; the third race's hovers on a skirt and crosses it.
    for (const char* name : {"AURUBU1", "KORUBU1", "SELUOB1"}) {
        const char* const water = name[0] == 'S' ? "40" : "0";
        std::map<int, std::string> words = {{14, "250"}, {31, "40"},  {32, "40"}, {33, "40"}, {34, "40"},
                                            {35, water}, {36, water}, {37, "0"},  {38, "0"}};
        // The third race's one is its start and default combat unit: built and priced near a raider, not a
        // bare chassis with a gun that any raider beat at half the cost.
        if (std::string(name) == "SELUOB1") {
            words[27] = "6";
            words[4] = "500";
            words[14] = "400";
            words[16] = "25";
        }
        const int race = name[0] == 'A' ? 1 : name[0] == 'K' ? 2 : 3;
        s += std::string("record \"") + name + "\"\n" +
             ParTypeWords(0xC00101, 49, datakit::RaceVehicleModel(race, "Tank").c_str(),
                          datakit::WithDeathEffect(words));
    }
    s += ShuttleParSource();
    // The truck's trail emitters: particle lives 20 ticks, one every 4 ticks, phases of 10, 20 and 10 ticks,
    // rising 2 a tick, a particle per 64 units moved.
    s += "class 0 5\n";
    for (const char* name : {"TruckExhaust", "TruckDust", "TruckWake", "TruckSplash"})
        s += std::string("record \"") + name + "\"\n" +
             ParTypeWords(0x80401, 33, "Noise",
                          {{24, "20"},
                           {25, "20"},
                           {26, "20"},
                           {27, "4"},
                           {28, "10"},
                           {29, "20"},
                           {30, "10"},
                           {31, "2"},
                           {32, "64"}});
    // Track prints: one section of variants, each lasting 200 ticks and marking its cell (word 22, 0x20).
    s += "class 0 5\n";
    for (const char* name : {"TruckPrint0", "TruckPrint1"})
        s += std::string("record \"") + name + "\"\n" + ParTypeWords(0x20401, 23, "Noise", {{21, "200"}, {22, "32"}});
    s += "class 1 2\n";
    s += "record \"Cannon\"\n" + ParTypeWords(0x102, 37, "Cannon", {{16, "1"}, {26, "4"}});
    s += "record \"Radar\"\n" + ParTypeWords(0x102, 37, "Radar", {{26, "9"}});
    s += ShuttleEquipmentParSource();
    s += "class 0 7\n";
    s += "record \"Shield1\"\nword 1 2 3 4 5\n";
    s += "class 0 8\n";
    s += "record \"TankSounds\"\nword \"Sounds\\Tank\" 1 2 3 4 5 6 7\n";
    s += "class 0 10\n";
    // The nine experience levels must be the section's first nine records: a unit reads the records that follow
    // its level 0 as its higher levels. Columns: speed (taken off terrain times), hit points, damage and reload in
    // percent, sight in sectors, range in cells. A veteran is tougher and quicker to fire but not out of reach:
    // the range and sight bonuses stay small, or one kill would let a unit outshoot every other from afar.
    s += "record \"Level0\"\nword 0 0 0 0 0 0\n";
    for (int level = 1; level <= 8; ++level)
        s += "record \"Level" + std::to_string(level) + "\"\nword 0 " + std::to_string(5 * level) + " " +
             std::to_string(5 * level) + " " + std::to_string(2 * level) + " " + std::to_string(level / 4) + " " +
             std::to_string(level / 5) + "\n";
    // Seconds between two unit reports of one kind (7 kinds) and between two talks of one number (24).
    s += "record \"ReportIntervals\"\nword 0 10 5 5 5 20 20\n";
    s += "record \"TalkIntervals\"\nword";
    for (int k = 0; k < 24; ++k)
        s += " 15";
    s += "\n";
    s += "class 0 9\n";
    s += "record \"__SPECIAL_UPDATES_FIRST__\"\nword \"Tank\" 0\n";
    s += "record \"FirstList\"\nword \"Level0\" 0\n";
    s += "record \"SecondList\"\nword \"Shield1\" 0\n";
    // 3 and 4 the model buttons' view records, 8 the terrain works' models, 9 the experience levels.
    for (int k = 3; k < 13; ++k) {
        const char* named = k == 3 || k == 4 ? "ModelView" : k == 8 ? "TerrainWorkModels" : k == 9 ? "Level0" : "Tank";
        s += "record \"Special" + std::to_string(k) + "\"\nword \"" + named + "\" 0\n";
    }
    s += "record \"Special13\"\nword \"ReportIntervals\" 0\n";
    s += "record \"Special14\"\nword \"TalkIntervals\" 0\n";
    s += "record \"Special15\"\nword \"MusicMenu\" 0\n";
    // Particle emitters: a smoke puff that ramps up, holds and ramps down (10, 20, 10 ticks, a particle every 4
    // ticks), leaving a lingering haze after it; the haze; and an endless exhaust for engines.
    s += "class 0 3\n";
    s += "record \"Smoke\"\n" + ParTypeWords(0x80401, 33, "Box",
                                             {{8, "\"Haze\""},
                                              {21, "\"Box\""},
                                              {22, "\"Box\""},
                                              {23, "\"Box\""},
                                              {24, "24"},
                                              {25, "30"},
                                              {26, "36"},
                                              {27, "4"},
                                              {28, "10"},
                                              {29, "20"},
                                              {30, "10"},
                                              {31, "6"},
                                              {32, "192"}});
    s += "record \"Haze\"\n" + ParTypeWords(0x80401, 33, "Box",
                                            {{21, "\"Box\""},
                                             {24, "60"},
                                             {25, "60"},
                                             {26, "60"},
                                             {27, "12"},
                                             {28, "20"},
                                             {29, "40"},
                                             {30, "20"},
                                             {31, "2"},
                                             {32, "512"}});
    s += "record \"Exhaust\"\n" + ParTypeWords(0x80401, 33, "Box",
                                               {{21, "\"Box\""},
                                                {22, "\"Box\""},
                                                {24, "16"},
                                                {25, "16"},
                                                {26, "16"},
                                                {27, "3"},
                                                {28, "6"},
                                                {29, "30"},
                                                {30, "6"},
                                                {31, "4"},
                                                {32, "128"}});
    s += datakit::MissileParSource();
    s += BuilderPieceParSource();
    s += datakit::PassiveParSource();
    s += datakit::ComputerPlayerParSource();
    s += BuilderWallBuildingParSource();
    s += ServiceVehicleParSource();
    s += "research_record \"Armour\"\nside 1\ncost 400 200\ntime 3 2\ntab 2\ntree_mesh \"Base\"\n";
    s += "research_record \"Engines\"\ncost 15 15\ntime 3 3\ntree_mesh \"Wedge\"\nrequires \"Armour\"\n";
    s += datakit::AIDesignParSource();
    s += datakit::OtherRacesParSource();
    s += datakit::EditorCatalogueParSource();
    s += datakit::AIOtherRacesDesignParSource();
    s += datakit::MusicParSource();
    s += datakit::BuildingSiteParSource();
    s += datakit::AILateDesignParSource();
    s += datakit::ResearchParSource();
    s += datakit::DesignerPartsParSource();
    s += datakit::StatusSampleParSource();
    s += datakit::ThirdRaceDesignParSource();
    s += datakit::CombatEffectParSource();
    s += datakit::ModelViewParSource();
    s += datakit::DefenceWeaponParSource();
    s += datakit::SoundSetParSource();
    s += datakit::DebrisEffectParSource();
    s += datakit::LongRangeAddOnParSource();
    return datakit::WithUnitVoices(s);
}

} // namespace datakit

namespace {

bool WriteParameters(const datakit::Context& ctx, std::string& error)
{
    CParDatabase database;
    ParSourceResult result;
    const std::string source = datakit::SampleParSource();
    if (!CompileParSource(source, "datakit", database, result)) {
        error = result.errors.empty() ? "the sample database does not compile" : result.errors.front();
        return false;
    }
    // The text it is compiled from goes beside it, as a sample for partool (the archive step leaves it loose).
    return datakit::WriteDataFile(ctx, "Parameters\\VANTREL.par", database.SaveBytes(), error) &&
           datakit::WriteDataFile(ctx, "Parameters\\VANTREL.txt", source.data(), source.size(), error);
}

} // namespace

DATAKIT_STEP("parameters", 10, WriteParameters);
