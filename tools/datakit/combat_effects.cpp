// What a fight shows in the sample data: the flash at a gun's muzzle, the impacts its shots leave (on the ground,
// in water, in the air, on a unit, on a shield) and the blast and the scorched ground that a destroyed unit or
// building leaves, with the debris the blast throws. The records name the effect descriptions of effects.cpp as
// their models; without them a shot and a death would be drawn as nothing, or as a crate.
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

// An effect (class 0x20401, or 0x1020401 for one that rides on what it marks) that lives `ticks` ticks with the
// grade that shakes the camera (word 22, which may also carry the bit by which the effect holds its cell); `then`
// names the effect it leaves behind (as it starts, or as it ends when it holds its cell), `throws` an object it
// makes as it starts.
std::string CombatEffectRecord(const char* name, uint32_t classId, const char* model, int ticks, int grade,
                               const char* sounds, const char* then = nullptr, const char* throws = nullptr)
{
    std::map<int, std::string> words = {{21, std::to_string(ticks)}, {22, std::to_string(grade)}};
    // An effect sounds once as it starts, from its sound set (sounds.cpp).
    if (sounds != nullptr)
        words[6] = std::string("\"") + sounds + "\"";
    if (then != nullptr)
        words[10] = std::string("\"") + then + "\"";
    if (throws != nullptr)
        words[12] = std::string("\"") + throws + "\"";
    return std::string("record \"") + name + "\"\n" + ParTypeWords(classId, 23, model, words);
}

// A piece of debris (class 0x40401) that flies for `ticks` ticks at most: about `speed` units a tick (word 35),
// about `flight` x 64 units far (word 36), launched at a pitch about `pitch` (word 37, a right angle is 64), each
// drawn for the piece. Where it comes down it leaves `lands` (an entry of that effect's section, drawn) and throws
// the two `children` to its left and right.
std::string DebrisRecord(const char* name, const char* model, int ticks, int speed, int flight, int pitch,
                         const char* lands, const char* children = nullptr)
{
    std::map<int, std::string> words = {{10, std::string("\"") + lands + "\""},
                                        {34, std::to_string(ticks)},
                                        {35, std::to_string(speed)},
                                        {36, std::to_string(flight)},
                                        {37, std::to_string(pitch)}};
    if (children != nullptr) {
        words[22] = words[25] = std::string("\"") + children + "\"";
        words[24] = "64";
        words[27] = "192";
    }
    return std::string("record \"") + name + "\"\n" + ParTypeWords(0x40401, 38, model, words);
}

// Word 22's bit by which an effect holds its cell while it lives.
constexpr int kHoldsCell = 0x10;

} // namespace

namespace datakit {

std::string CombatEffectParSource()
{
    // The impact section: the strikes take entry 0 ground, 1 water, 2 air, 3 on what they hit, 4 a shield.
    std::string s = "class 0 6\n";
    s += CombatEffectRecord("ShotGround", 0x20401, "FxExplosion", 14, 0, "ImpactSounds");
    s += CombatEffectRecord("ShotSplash", 0x20401, "FxFlat", 12, 0, "ImpactSounds");
    s += CombatEffectRecord("ShotAir", 0x20401, "FxExplosion", 10, 0, "ImpactSounds");
    s += CombatEffectRecord("ShotHit", 0x20401, "FxExplosion", 14, 0, "ImpactSounds");
    s += CombatEffectRecord("ShotShield", 0x1020401, "FxSphere", 8, 0, "ImpactSounds");
    // The muzzle flash, and what a destroyed unit or building leaves: a blast that shakes the view a little and
    // the scorch under it, which fades over about twenty seconds.
    s += "class 0 6\n";
    s += CombatEffectRecord("GunFlash", 0x20401, "FxFlash", 4, 0, "GunSounds");
    s += CombatEffectRecord("DeathBlast", 0x20401, "FxBlast", 30, 1, "BlastSounds", "DeathScorch", "Debris");
    s += CombatEffectRecord("DeathScorch", 0x20401, "FxScorch", 400, 0, nullptr);
    return s;
}

std::string DebrisEffectParSource()
{
    // A blast's piece flies some two cells in about thirty ticks and throws two sparks where it lands, which fly
    // half as far; both leave embers.
    std::string s = "class 0 6\n";
    s += DebrisRecord("Debris", "FxFlash", 40, 16, 8, 24, "Embers", "Spark");
    s += DebrisRecord("Spark", "FxFlash", 20, 8, 4, 16, "Embers");
    // Embers and the fumes they leave each burn alone in their cell; a section's entry is drawn for each.
    s += "class 0 6\n";
    s += CombatEffectRecord("Embers", 0x20401, "FxSmoke", 60, kHoldsCell, nullptr, "Fumes");
    s += CombatEffectRecord("EmbersLow", 0x20401, "FxSmoke", 40, kHoldsCell, nullptr, "Fumes");
    s += "class 0 6\n";
    s += CombatEffectRecord("Fumes", 0x20401, "FxSmoke", 80, kHoldsCell, nullptr);
    s += CombatEffectRecord("FumesThin", 0x20401, "FxSmoke", 50, kHoldsCell, nullptr);
    return s;
}

std::map<int, std::string> WithDeathEffect(std::map<int, std::string> words)
{
    words[10] = "\"DeathBlast\"";
    return words;
}

} // namespace datakit
