// What the computer player of race 1 designs units from and researches: a chassis for every unit role (harvester,
// scout, builder, supply flier, ground, water-group and air-group combat chassis, and a heavy chassis at the end of a
// research chain four deep), weapons with a mounted sub-weapon, their ammunition in two versions, equipment of
// the three support kinds, and that chain. parameters.cpp compiles it into "Parameters\VANTREL.par" after the
// rest, so that the earlier sections and research records keep their numbers.
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

using AiDesignWords = std::map<int, std::string>;

std::string Record(const char* name, const std::string& words, const char* research = nullptr)
{
    std::string s = std::string("record \"") + name + "\"\n";
    if (research)
        s += std::string("research \"") + research + "\"\n";
    return s + words;
}

// How a combat chassis's shadow lies: craft of the water as ships, those of the air none (they are not on the
// ground); on land the first race's a hull, the second's a decal, the third's a hull that rides up over water.
int CombatShadowKind(int water, int air, int race)
{
    if (air != 0)
        return 0;
    if (water != 0)
        return 12;
    return race == 1 ? 6 : race == 2 ? 7 : 11;
}

// A construction chassis: a combat chassis's terrain times on the open ground, and slower ones on steep or rough
// ground (word 33) and on a shore (word 34): a shipyard stands on a shore, and a pond's banks are steep, so a
// builder without them could reach no cell beside a shipyard's site. It lays the sample wall and bridge kinds
// (words 49 and 51), digs tunnels of the looks from 16 (word 53) and works 60 ticks a converted cell, 80 a trench
// cell and 120 a tunnel cell, levelling with the factor 4 (words 54 to 57), in smoke while it digs (word 79).
AiDesignWords BuilderWords()
{
    return {{4, "700"},  {5, "150"},           {14, "250"},           {21, "6"},  {31, "40"}, {32, "40"}, {33, "70"},
            {34, "60"},  {49, "\"WallPost\""}, {51, "\"BridgeEnd\""}, {53, "16"}, {54, "60"}, {55, "4"},  {56, "80"},
            {57, "120"}, {79, "\"Smoke\""}};
}

// A combat chassis: its cost and 150 ticks to make, strength, protection percent, sight 6 (word 21), slot masks 0 and
// 1, terrain times (words 31 and 32 ground, 35 water, 37 air; 0 where it cannot go) and its movement word. The pointer
// offers a move over the ground only to a type with a word-32 time. The heavy chassis are priced for what they
// bear: with twice a raider's guns and two to three times its armoured hit points, at a raider's price the same
// money bought a force several times as strong. A chassis of the air has the race's gunship model, not its tank.
std::string Combat(const char* name, int strength, int protection, int slot1, int ground, int water, int air,
                   int movement, const char* research = nullptr, int race = 1, int price = 500)
{
    const AiDesignWords words = {{4, std::to_string(price)},
                                 {5, "150"},
                                 {14, std::to_string(strength)},
                                 {16, std::to_string(protection)},
                                 {21, "6"},
                                 {27, "2"},
                                 {28, std::to_string(slot1)},
                                 {31, std::to_string(ground)},
                                 {32, std::to_string(ground)},
                                 {35, std::to_string(water)},
                                 {37, std::to_string(air)},
                                 {38, std::to_string(movement)},
                                 {2, std::to_string(CombatShadowKind(water, air, race))}};
    return "class " + std::to_string(race) + " 1\n" +
           Record(name,
                  ParTypeWords(0xC00101, 49, datakit::RaceVehicleModel(race, air != 0 ? "Gunship" : "Tank").c_str(),
                               datakit::WithDeathEffect(words)),
                  research);
}

// A weapon: mount and sub-mount masks, rounds, fire mode, reload, damage added to every shot and the rounds it
// holds; word 27 marks the preferred weapons. A weapon that outfires the plain gun costs more.
std::string Weapon(const char* name, int mount, int subMount, int rounds, int mode, int reload, int damage,
                   int capacity, bool preferred, const char* research = nullptr, int race = 1, int price = 200)
{
    // The barrel turns 8 steps a tick all round and fires within 32 steps (an eighth of a turn) below level: a gun
    // on a hull's top looks that steeply down at a unit on the next cell. It adds 50 ticks to a unit's making.
    const AiDesignWords words = {{4, std::to_string(price)},
                                 {5, "50"},
                                 {14, "2"}, // the weapon looks for targets two sectors around
                                 {15, std::to_string(mount)},
                                 {16, std::to_string(subMount)},
                                 {17, "8"},
                                 {18, "4"},
                                 {20, "32"},
                                 {23, std::to_string(rounds)},
                                 {24, "\"AIShell\""},
                                 {26, "1"},
                                 {27, preferred ? "1" : "0"},
                                 {29, std::to_string(damage)},
                                 {30, std::to_string(mode)},
                                 {31, std::to_string(reload)},
                                 {32, "0"},
                                 {33, "0"},
                                 {34, std::to_string(capacity)},
                                 {35, "\"GunFlash\""}};
    return "class " + std::to_string(race) + " 2\n" + Record(name, ParTypeWords(0x102, 37, "Cannon", words), research);
}

// A beam drawn as a laser for the 8 ticks it lasts, leaving the fight's impacts where it strikes. Its kind (15)
// wears hit points down through armour in pulses; a heating beam would burn out any chassis without a heat
// limit at its first pulse.
std::string Ammunition(const char* name, int fire, int hit)
{
    const AiDesignWords words = {{21, "15"},
                                 {22, "0"},
                                 {26, "0"},
                                 {28, "8"},
                                 {29, std::to_string(fire)},
                                 {30, "1"},
                                 {32, "0"},
                                 {33, std::to_string(hit)},
                                 {34, "\"ShotGround\""}};
    return "record \"" + std::string(name) + "\"\n" + ParTypeWords(0x10401, 36, "FxLaser", words);
}

std::string Equipment(const char* name, uint32_t classId, int words, int support)
{
    return "class 1 6\n" +
           Record(name, ParTypeWords(classId, words, "Kit",
                                     {{4, "150"}, {5, "40"}, {15, "2"}, {19, std::to_string(support)}}));
}

} // namespace

namespace datakit {

// Sight (word 21, in sectors around): without it a vehicle sees only its own sector, and a harvester finds no
// field in the sectors nobody has explored. The working vehicles see as far as a combat chassis, the scout further.
std::string AIDesignParSource()
{
    std::string s;
    s += "class 1 1\n" +
         Record(
             "AIHarvester",
             ParTypeWords(
                 0x4C00101, 60, "AURHarvester",
                 datakit::WithDeathEffect(
                     {{4, "600"}, {5, "150"}, {14, "300"}, {21, "6"}, {31, "40"}, {32, "40"}, {49, "4"}, {50, "30"}})));
    s += "class 1 1\n" +
         Record("AIScout", ParTypeWords(0x8C00101, 59, "AURTank",
                                        datakit::WithDeathEffect(
                                            {{4, "300"}, {5, "80"}, {14, "150"}, {21, "10"}, {31, "30"}, {32, "30"}})));
    s += "class 1 1\n" +
         Record("AIBuilder", ParTypeWords(0x2C00101, 81, "AURDozer", datakit::WithDeathEffect(BuilderWords())));
    // The computer player takes its supply unit from the flying chassis of the class, so it flies; without a time
    // for the air it could not leave the factory that made it and stood there "moving" for the rest of the game.
    s += "class 1 1\n" +
         Record("AISupply", ParTypeWords(0x1C00101, 54, "Box",
                                         {{4, "500"}, {5, "120"}, {14, "200"}, {21, "6"}, {37, "30"}, {38, "24"}}));
    s += Combat("AIRaider", 400, 30, 0, 40, 0, 0, 0);
    s += Combat("AIHovercraft", 300, 20, 0, 0, 40, 0, 16);
    s += Combat("AIGunship", 250, 10, 0, 0, 0, 30, 24);
    s += Combat("AIHeavy", 900, 50, 2, 60, 0, 0, 0, "Ceramics", 1, 1200);
    s += Weapon("AIGun", 2, 0, 1, 0, 9, 38, 6, true);
    s += Weapon("AIRocket", 2, 4, 4, 1, 19, 14, 40, false, "Alloys", 1, 250);
    s += Weapon("AIPodGun", 4, 0, 2, 2, 4, 10, 3, false);
    s += "class 0 3\n" + Ammunition("AIShell", 6, 10);
    s += "record \"AIShell2\"\nresearch \"Composites\"\n" +
         ParTypeWords(0x10401, 36, "FxLaser",
                      {{21, "15"}, {28, "8"}, {29, "7"}, {30, "1"}, {33, "16"}, {34, "\"ShotGround\""}});
    s += Equipment("AICrane", 0x402, 23, 0);
    s += Equipment("AIDrill", 0x202, 44, 0);
    s += Equipment("AIMedic", 0x802, 25, 8);
    s += Equipment("AIMechanic", 0x802, 25, 4);
    s += Equipment("AITanker", 0x802, 25, 2);
    s += "research_record \"Metallurgy\"\nside 1\ncost 100 100\ntime 2 2\ntree_mesh \"Box\"\n";
    s += "research_record \"Alloys\"\nside 1\ncost 150 150\ntime 3 3\ntree_mesh \"Box\"\nrequires \"Metallurgy\"\n";
    s += "research_record \"Composites\"\nside 1\ncost 200 200\ntime 4 4\ntree_mesh \"Base\"\nrequires \"Alloys\"\n";
    s += "research_record \"Ceramics\"\nside 1\ncost 250 250\ntime 5 5\ntree_mesh \"Hall\"\nrequires \"Composites\"\n";
    return s;
}

// The second and third races' designs, after every other section: a construction chassis and a harvester (the
// second race; the third builds and mines without vehicles), a combat chassis and a heavier one behind research, and a
// gun with a better one behind a research chain of two.
std::string AIOtherRacesDesignParSource()
{
    std::string s;
    for (int race : {2, 3}) {
        const std::string prefix = race == 2 ? "KOR" : "SEL";
        const std::string side = std::to_string(race);
        if (race == 2) {
            s += "class 2 1\n" + Record("KORBuilder", ParTypeWords(0x2C00101, 81, "KORDozer",
                                                                   datakit::WithDeathEffect(BuilderWords())));
            // A harvester of its own, which the second race's sides start with.
            s += Record("KORHarvester", ParTypeWords(0x4C00101, 60, "KORHarvester",
                                                     datakit::WithDeathEffect({{4, "600"},
                                                                               {5, "150"},
                                                                               {14, "300"},
                                                                               {21, "6"},
                                                                               {31, "40"},
                                                                               {32, "40"},
                                                                               {49, "4"},
                                                                               {50, "30"}})));
        }
        const std::string raider = prefix + "Raider", heavy = prefix + "Heavy", gun = prefix + "Gun",
                          cannon = prefix + "Cannon", first = prefix + "Optics", second = prefix + "Plating";
        s += Combat(raider.c_str(), 420, 30, 0, 40, 0, 0, 0, nullptr, race);
        s += Combat(heavy.c_str(), 800, 45, 2, 60, 0, 0, 0, second.c_str(), race, 1100);
        s += Weapon(gun.c_str(), 2, 0, 1, 0, 9, 38, 6, true, nullptr, race);
        s += Weapon(cannon.c_str(), 2, 0, 1, 0, 12, 54, 14, true, first.c_str(), race, 250);
        s += "research_record \"" + first + "\"\nside " + side + "\ncost 120 120\ntime 2 2\ntree_mesh \"Turret\"\n";
        s += "research_record \"" + second + "\"\nside " + side +
             "\ncost 160 160\ntime 3 3\ntree_mesh \"Base\"\nrequires \"" + first + "\"\n";
    }
    return s;
}

// After every other section, so that no earlier id moves. The second race's carriers: hold equipment that its
// combat chassis takes, for the designs that carry its mines' containers to its refineries. The gun of the third
// race's start units (the default unit of that race names it): the race's own, with its ammunition.
std::string AILateDesignParSource()
{
    std::string s =
        "class 2 6\n" +
        Record(
            "KORGrab",
            ParTypeWords(0x402, 23, "Kit",
                         {{4, "150"}, {5, "40"}, {14, "50"}, {15, "2"}, {19, "0"}, {20, "2"}, {21, "2"}, {22, "4"}}));
    s += Weapon("SELSOB1", 2, 0, 1, 0, 9, 38, 6, false, nullptr, 3);
    return s;
}

} // namespace datakit
