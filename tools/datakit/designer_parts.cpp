// What the unit designer's refit mode offers the first race beyond the computer player's parts: guns of each salvo
// mode and a jamming and a spotting device (damage kinds 2 and 9, which deal no damage), all of a slot family of
// their own that no chassis has, so the computer player's designs and its draws of chance stay as they were; two
// shield families of three levels (the higher ones behind research); and a gun tower with two slots of that
// family, a hidden third and a shield, whose parts the refit mode changes. They come after every other section,
// so the earlier records keep their type ids.
#include "datakit.h"

#include "foundation/language_file.h"
#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

using DesignerPartWords = std::map<int, std::string>;

// A weapon of the tower's family (8): rounds a salvo, salvo mode (0 one round, 1 the whole salvo, 2 half of it),
// damage kind, damage added to every shot, reload, its price, and what it fires. The guns fire the race's beam, on
// the scale of the computer player's gun, and make their rounds as it does; the two devices hold a shell that
// never leaves them.
std::string DesignerPartWeapon(const char* name, int rounds, int mode, int kind, int damage, int reload, int price,
                               const char* ammunition)
{
    const bool gun = kind == 1;
    const DesignerPartWords words = {{4, std::to_string(price)},
                                     {5, "60"},
                                     {14, "2"},
                                     {15, "8"},
                                     {17, "8"},
                                     {18, "4"},
                                     {20, "32"}, // as the races' guns: down at the next cell
                                     {23, std::to_string(rounds)},
                                     {24, "\"" + std::string(ammunition) + "\""},
                                     {26, std::to_string(kind)},
                                     {28, "2"},
                                     {29, std::to_string(damage)},
                                     {30, std::to_string(mode)},
                                     {31, std::to_string(reload)},
                                     {34, gun ? std::to_string(2 * rounds) : "0"}};
    return "class 1 2\nrecord \"" + std::string(name) + "\"\n" + ParTypeWords(0x102, 37, "Cannon", words);
}

// A shield family: level 0 (none) for nothing, levels 1 and 2 behind the first race's two research records.
// Words: price, shield points.
std::string DesignerPartShieldFamily(const std::string& name, int price, int points)
{
    std::string s = "class 0 7\n";
    s += "record \"" + name + "0\"\nword 0 0 0 0 0\n";
    s += "record \"" + name + "1\"\nresearch \"Armour\"\nword " + std::to_string(price) + " " + std::to_string(points) +
         " 0 0 0\n";
    s += "record \"" + name + "2\"\nresearch \"Engines\"\nword " + std::to_string(2 * price) + " " +
         std::to_string(2 * points) + " 0 0 0\n";
    return s;
}

} // namespace

namespace datakit {

std::string DesignerPartsParSource()
{
    std::string s;
    s += DesignerPartWeapon("AURSingleGun", 1, 0, 1, 38, 10, 120, "AIShell");
    s += DesignerPartWeapon("AURSalvoGun", 4, 1, 1, 14, 30, 260, "AIShell");
    s += DesignerPartWeapon("AURHalfSalvoGun", 6, 2, 1, 12, 20, 220, "AIShell");
    s += DesignerPartWeapon("AURJammer", 1, 0, 2, 0, 10, 180, "Shell");
    s += DesignerPartWeapon("AURSpotter", 1, 0, 9, 0, 10, 90, "Shell");
    s += DesignerPartShieldFamily("AURLightShield", 150, 200);
    s += DesignerPartShieldFamily("AURHeavyShield", 300, 500);
    // The tower: 600 hit points, building type 0 (a defence building), slots 1 and 2 of the weapons' family, a
    // hidden slot 3 and the light shield family up to level 2.
    s += "class 1 3\nrecord \"AURRefitTower\"\n" + ParTypeWords(0x10101, 82, RaceBuildingModel(1, 0).c_str(),
                                                                {{4, "600"},
                                                                 {5, "200"},
                                                                 {14, "600"},
                                                                 {21, "5"},
                                                                 {24, "\"AURLightShield0\""},
                                                                 {26, "2"},
                                                                 {27, "8"},
                                                                 {28, "8"},
                                                                 {29, "0x40000008"},
                                                                 {31, "0"}});
    return s;
}

} // namespace datakit

// The names the designer and the panels show for these types.
void AddDesignerPartTexts(LanguagePairs& pairs)
{
    pairs.insert(pairs.end(), {{"translateAURSingleGun", "Gun"},
                               {"translateAURSalvoGun", "Salvo gun"},
                               {"translateAURHalfSalvoGun", "Half-salvo gun"},
                               {"translateAURJammer", "Jammer"},
                               {"translateAURSpotter", "Spotter"},
                               {"translateAURLightShield0", "No shield"},
                               {"translateAURLightShield1", "Light shield"},
                               {"translateAURLightShield2", "Light shield 2"},
                               {"translateAURHeavyShield0", "No shield"},
                               {"translateAURHeavyShield1", "Heavy shield"},
                               {"translateAURHeavyShield2", "Heavy shield 2"},
                               {"translateAURRefitTower", "Gun tower"}});
}
