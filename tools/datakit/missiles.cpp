// The missile part of the sample parameter database: a missile type of every kind, the impact-effect section
// their strikes leave (ground, liquid, air burst, on an object, shield flash), an object spawner that plays a
// staged explosion, a smoke trail and a cell watcher. parameters.cpp compiles it into "Parameters\VANTREL.par".
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace datakit {

namespace {

// Record words: 9 trail (named in word 8), 21 kind, 22 guidance, 26 warn target, 27 speed, 28 duration,
// 29 range bonus, 30 area wave, 31 wave radius, 32 damage flags, 33 damage bonus, 35 impact effects (named in
// word 34).
std::string Missile(const char* name, std::map<int, std::string> words)
{
    std::map<int, std::string> all = {{34, "\"Impact\""}, {32, "0"}};
    for (const auto& [word, value] : words)
        all[word] = value;
    return std::string("record \"") + name + "\"\n" + ParTypeWords(0x10401, 36, "Box", all);
}

std::string Effect(const char* name, uint32_t classId, int lifetime)
{
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(classId, 23, "Box", {{21, std::to_string(lifetime)}, {22, "2"}});
}

} // namespace

std::string MissileParSource()
{
    std::string s = "class 1 5\n";
    s += Missile("Laser", {{21, "1"}, {28, "12"}, {33, "6"}});
    s += Missile("Flare", {{21, "2"}, {28, "8"}, {33, "30"}});
    s += Missile("Shock", {{21, "3"}, {28, "16"}, {33, "4"}});
    s += Missile("Slug", {{21, "4"}, {33, "12"}});
    s += Missile("Bullet", {{21, "5"}, {33, "8"}});
    s += Missile("Rocket", {{21, "6"}, {22, "1"}, {27, "96"}, {29, "2"}, {33, "40"}, {8, "\"Trail\""}});
    s += Missile("Seeker", {{21, "6"}, {22, "2"}, {26, "1"}, {27, "80"}, {33, "45"}, {8, "\"Trail\""}});
    s += Missile("Ballistic", {{21, "7"}, {26, "1"}, {27, "48"}, {30, "1"}, {31, "3"}, {33, "300"}, {8, "\"Trail\""}});
    s += Missile("Pulse", {{21, "8"}, {30, "1"}, {31, "2"}, {33, "60"}});
    s += Missile("Hunter", {{21, "9"}, {27, "80"}, {33, "50"}, {8, "\"Trail\""}});
    s += Missile("Shell", {{21, "10"}, {27, "64"}, {29, "4"}, {33, "70"}});
    s += Missile("Bomb", {{21, "11"}, {27, "48"}, {30, "1"}, {31, "2"}, {33, "120"}});
    s += Missile("Bolt", {{21, "12"}, {27, "128"}, {33, "20"}});
    s += Missile("Dart", {{21, "13"}, {27, "160"}, {33, "15"}});
    s += Missile("Lofted", {{21, "14"}, {27, "48"}, {33, "200"}, {8, "\"Trail\""}});
    s += Missile("Beam", {{21, "15"}, {28, "20"}, {33, "5"}});
    s += Missile("Skimmer", {{21, "16"}, {27, "32"}, {33, "90"}});
    s += Missile("Staged", {{21, "12"}, {27, "96"}, {33, "25"}, {34, "\"Blast\""}});
    // The plasma cannon's bolt: a fast arc to its point, where it strikes in a wave two cells wide.
    s += Missile("PlasmaBolt", {{21, "7"}, {27, "96"}, {30, "1"}, {31, "2"}, {33, "150"}});
    // The impact section: entry 0 ground, 1 liquid, 2 air burst, 3 on an object, 4 shield flash.
    s += "class 0 6\n";
    s += Effect("Impact", 0x20401, 12);
    s += Effect("ImpactSplash", 0x20401, 10);
    s += Effect("ImpactAir", 0x20401, 8);
    s += Effect("ImpactHit", 0x20401, 8);
    s += Effect("ImpactShield", 0x1020401, 6);
    // A staged explosion: a flash at once, two bursts beside it, then smoke.
    s += "class 0 6\n";
    s += "record \"Blast\"\n" + ParTypeWords(0x10004, 57, "Box",
                                             {{17, "\"Impact\""},
                                              {19, "0"},
                                              {22, "\"ImpactAir\""},
                                              {24, "2"},
                                              {25, "64"},
                                              {26, "3"},
                                              {27, "\"ImpactAir\""},
                                              {29, "2"},
                                              {30, "192"},
                                              {31, "3"},
                                              {32, "\"Trail\""},
                                              {34, "6"}});
    s += "class 0 6\n";
    s += "record \"Trail\"\n" + ParTypeWords(0x80401, 33, "Box",
                                             {{21, "\"Box\""},
                                              {24, "12"},
                                              {25, "12"},
                                              {26, "12"},
                                              {27, "2"},
                                              {28, "4"},
                                              {29, "200"},
                                              {30, "6"},
                                              {31, "1"},
                                              {32, "96"}});
    // A hidden charge: 40 hit points, 150 damage that armour does not reduce.
    s += "class 0 6\n";
    s += "record \"Mine\"\n" + ParTypeWords(0x801, 24, "Box", {{14, "40"}, {22, "1"}, {23, "150"}});
    return s;
}

} // namespace datakit
