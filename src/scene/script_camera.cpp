/*
 * Keeps three camera records, each with one saved copy, and reaches them through EntryOf, which
 * turns an entry number into a slot or null; a null drops the call silently. Nothing here advances
 * a move: MoveCameraPosition writes the target at once and merely records steps and direction.
 */
#include "scene/script_camera.h"

#include "gameview/game_view.h"

namespace {

struct Entry
{
    ScriptCameraRecord camera;
    ScriptCameraRecord copy;
};

Entry (&Entries())[3]
{
    static Entry entries[3];
    return entries;
}

Entry* EntryOf(int32_t entry)
{
    // The active pane's number passes the same range check, so an active pane above 2 also yields
    // null.
    if (entry == -1)
        entry = GetActiveViewPane() >= 0 ? GetActiveViewPane() : 0;
    return entry >= 0 && entry <= 2 ? &Entries()[entry] : nullptr;
}

} // namespace

void SetCameraPosition(float x, float y, float z, float yaw, float pitch, int32_t entry)
{
    if (Entry* e = EntryOf(entry)) {
        e->camera.x = x;
        e->camera.y = y;
        e->camera.z = z;
        e->camera.yaw = yaw;
        e->camera.pitch = pitch;
        e->camera.moveSteps = 0;
    }
}

void MoveCameraPosition(int32_t steps, float x, float y, float z, float yaw, float pitch, int32_t direction,
                        int32_t entry)
{
    Entry* e = EntryOf(entry);
    if (!e)
        return;
    auto keep = [](float& to, float value) {
        if (value >= 0)
            to = value;
    };
    // The least form arrives at once; the step count says how long the renderer's move would take.
    keep(e->camera.x, x);
    // Yaw and pitch skip this test and are taken even when negative: x = -1, y = 40 keeps x and
    // sets y to 40.
    keep(e->camera.y, y);
    keep(e->camera.z, z);
    e->camera.yaw = yaw;
    e->camera.pitch = pitch;
    e->camera.moveSteps = steps;
    e->camera.moveDirection = direction;
}

void StoreCameraCopy(int32_t entry)
{
    // The copy holds the whole record, so restoring also brings back the script flag and move
    // steps; with nothing stored it zeroes the camera.
    if (Entry* e = EntryOf(entry))
        e->copy = e->camera;
}

void RestoreCameraCopy(int32_t entry)
{
    if (Entry* e = EntryOf(entry))
        e->camera = e->copy;
}

void SetCameraScriptFlag(int32_t entry)
{
    if (Entry* e = EntryOf(entry))
        e->camera.scriptDriven = 1;
}

const ScriptCameraRecord* GetScriptCamera(int32_t entry)
{
    const Entry* e = EntryOf(entry);
    return e ? &e->camera : nullptr;
}

void ResetScriptCameras()
{
    for (Entry& e : Entries())
        e = Entry{};
}
