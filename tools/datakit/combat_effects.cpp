// What a fight shows in the sample data: the flash at a gun's muzzle, the impacts its shots leave (on the ground,
// in water, in the air, on a unit, on a shield) and the blast and the scorched ground that a destroyed unit or
// building leaves. The records name the effect descriptions of effects.cpp as their models; without them a shot
// and a death would be drawn as nothing, or as a crate.
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

// An effect (class 0x20401, or 0x1020401 for one that rides on what it marks) that lives `ticks` ticks with the
// grade that shakes the camera; `then` names the effect it leaves behind when it starts.
std::string CombatEffectRecord(const char* name, uint32_t classId, const char* model, int ticks, int grade,
                               const char* sounds, const char* then = nullptr)
{
    std::map<int, std::string> words = {{21, std::to_string(ticks)}, {22, std::to_string(grade)}};
    // An effect sounds once as it starts, from its sound set (sounds.cpp).
    if (sounds != nullptr)
        words[6] = std::string("\"") + sounds + "\"";
    if (then != nullptr)
        words[10] = std::string("\"") + then + "\"";
    return std::string("record \"") + name + "\"\n" + ParTypeWords(classId, 23, model, words);
}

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
    s += CombatEffectRecord("DeathBlast", 0x20401, "FxBlast", 30, 1, "BlastSounds", "DeathScorch");
    s += CombatEffectRecord("DeathScorch", 0x20401, "FxScorch", 400, 0, nullptr);
    return s;
}

std::map<int, std::string> WithDeathEffect(std::map<int, std::string> words)
{
    words[10] = "\"DeathBlast\"";
    return words;
}

} // namespace datakit
