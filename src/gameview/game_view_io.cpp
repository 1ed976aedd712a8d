// The game view's saved record. Older saves lack the fields added later; those take their defaults.
#include "foundation/archive.h"
#include "gameview/game_view.h"
#include "gameview/placement_view.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/stream_values.h"
#include "panels/panel_static_lists.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "world/placement.h"

#include <utility>

// A world player's saved reference to the view that shows it names this class.
static_assert(CGameView::kClassId == CWorldPlayer::kViewClassId);

namespace {

// Points take six bytes, three 16-bit values in x, y, z order; ReadPoint has to mirror any change
// here.
void WritePoint(CStream& stream, const CPoint3& point)
{
    stream.WriteU16(point.x).WriteU16(point.y).WriteU16(point.z);
}

void ReadPoint(CStream& stream, CPoint3& point)
{
    stream.ReadU16(point.x).ReadU16(point.y).ReadU16(point.z);
}

// The type goes into the record by name, so its number is looked up afresh in the database in use
// at load.
void WriteTypeName(CStream& stream, int32_t typeId)
{
    // Both -1 and a number without a record give an empty name, so either one comes back from
    // ReadTypeName as -1.
    const CTypeRecord* record = typeId == -1 ? nullptr : ParDatabase().GetRecord(typeId);
    const std::string name = record ? record->Name() : std::string();
    // The 32-bit length and the bare characters must stay in the form ReadString expects, since
    // ReadTypeName reads them through it.
    stream.WriteU32(uint32_t(name.size()));
    stream.Write(name.data(), int32_t(name.size()));
}

void ReadTypeName(CStream& stream, int32_t& typeId)
{
    CString name;
    ReadString(stream, name);
    typeId = name.GetLength() == 0 ? -1 : ParDatabase().FindId(name.c_str());
}

// A field whose value falls outside its range marks the stream as damaged.
void CheckRange(CStream& stream, int32_t value, int32_t low, int32_t high)
{
    // After an earlier failure the value may never have been read, so it is not judged. The value
    // itself is left alone, which is why Load corrects it separately.
    if (stream.GetState() == kStreamOk && (value < low || value > high))
        FailStream(stream);
}

} // namespace

// The order of the writes is the format: Load reads the same sequence. A new field needs its read
// at the matching place there, behind a version test if older saves lack it.
bool CGameView::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    WriteObjectRef(stream, currentPlayer);
    // A presence byte precedes each slot, so an absent selection comes back as null and not as an
    // empty array.
    for (CObjectArray* selection : selections) {
        stream.WriteU8(selection ? 1 : 0);
        if (selection)
            selection->Save(stream);
    }
    stream.WriteI32(currentWorld).WriteI32(firstTickPending);
    groups.Save(stream);
    stream.WriteI32(lastGroupKey);
    GetPlacement().Save(stream);
    modeTable.Save(stream);
    stream.WriteI32(feedbackStart).WriteI32(feedbackKind);
    stream.WriteU8(mode).WriteU8(bandModifier);
    stream.WriteI32(modeActionKind).WriteI32(placementValid);
    stream.WriteU8(placementKind);
    stream.WriteI32(pendingOrder).WriteI32(workValues[0]).WriteI32(workValues[1]);
    WriteTypeName(stream, placingType);
    stream.WriteI32(bandStartCell[0]).WriteI32(bandStartCell[1]);
    WritePoint(stream, bandStart);
    WritePoint(stream, bandCurrent);
    stream.WriteI32(bandAngle).WriteI32(rightPressed);
    SaveCommandList(stream, commandList);
    stream.WriteI32(selectionCheckCountdown)
        .WriteI32(allianceRequestDelay)
        .WriteI32(commandRefreshCountdown)
        .WriteI32(scriptChanged);
    stream.WriteU8(recording);
    stream.WriteI32(currentTab).WriteI32(keptAfterTab);
    WritePoint(stream, lastTalkPos);
    stream.WriteI32(lastTalkIndex);
    production.Save(stream);
    for (const CString& line : consoleTexts)
        WriteString(stream, line);
    music.Save(stream);
    SavePanelStaticLists(stream);
    WriteObjectRef(stream, hoverObject);
    buildingRecords.Save(stream);
    stream.WriteI32(ownershipChanged).WriteI32(ownershipWorlds);
    stream.WriteI32(powerRefreshCountdown).WriteI32(powerRefreshValue);
    stream.WriteI32(keptLast);
    // Most writes go unchecked on the way; a failure among them shows in the result only through
    // the stream's state here.
    return stream.GetState() == kStreamOk;
}

// False comes back only when the base record fails. A view already in use can be loaded over, so
// old arrays and references are dropped and fields missing from older saves are reset explicitly.
bool CGameView::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    CStreamable* object = nullptr;
    ReadObjectRefUncounted(stream, object, CWorldPlayer::kClassId);
    // An object of another class gives null here. The previous player is not released, unlike
    // hoverObject below.
    currentPlayer = dynamic_cast<CWorldPlayer*>(object);
    for (CObjectArray*& selection : selections) {
        // The slot is nulled before the read, so an absent or failed selection leaves no pointer
        // to the deleted array.
        delete std::exchange(selection, nullptr);
        uint8_t present = 0;
        stream.ReadU8(present);
        if (present && stream.GetState() == kStreamOk) {
            selection = new CObjectArray;
            selection->Load(stream);
        }
    }
    stream.ReadI32(currentWorld).ReadI32(firstTickPending);
    CheckRange(stream, currentWorld, 0, 3);
    // A saved world of 7 fails the stream in CheckRange and then becomes 0 here, so the view never
    // keeps an index outside 0 to 3.
    if (currentWorld < 0 || currentWorld > 3)
        currentWorld = 0;
    groups.Load(stream);
    stream.ReadI32(lastGroupKey);
    GetPlacement().Load(stream);
    modeTable.Load(stream);
    stream.ReadI32(feedbackStart).ReadI32(feedbackKind);
    stream.ReadU8(mode).ReadU8(bandModifier);
    CheckRange(stream, mode, 0, 4);
    if (mode > 4)
        mode = 0;
    stream.ReadI32(modeActionKind).ReadI32(placementValid);
    stream.ReadU8(placementKind);
    stream.ReadI32(pendingOrder).ReadI32(workValues[0]).ReadI32(workValues[1]);
    ReadTypeName(stream, placingType);
    stream.ReadI32(bandStartCell[0]).ReadI32(bandStartCell[1]);
    ReadPoint(stream, bandStart);
    ReadPoint(stream, bandCurrent);
    stream.ReadI32(bandAngle).ReadI32(rightPressed);
    LoadCommandList(stream, commandList);
    stream.ReadI32(selectionCheckCountdown)
        .ReadI32(allianceRequestDelay)
        .ReadI32(commandRefreshCountdown)
        .ReadI32(scriptChanged);
    stream.ReadU8(recording);
    stream.ReadI32(currentTab).ReadI32(keptAfterTab);
    ReadPoint(stream, lastTalkPos);
    stream.ReadI32(lastTalkIndex);
    production.Load(stream);
    for (CString& line : consoleTexts)
        ReadString(stream, line);
    music.Load(stream);
    LoadPanelStaticLists(stream, IsSaveVersionAtLeast(0, 2));
    // The old reference is given up first; for a save before 0.4 the pointer then simply stays
    // null.
    ReleaseRef(std::exchange(hoverObject, nullptr));
    if (IsSaveVersionAtLeast(0, 4)) {
        ReadObjectRefAs(stream, hoverObject);
    }
    if (IsSaveVersionAtLeast(0, 2))
        buildingRecords.Load(stream);
    else
        buildingRecords.SetSize(0);
    // Defaults come before the version test, so a 0.13 save reads these two but keeps the defaults
    // of the power fields and keptLast.
    ownershipChanged = 0, ownershipWorlds = 0;
    if (IsSaveVersionAtLeast(0, 12))
        stream.ReadI32(ownershipChanged).ReadI32(ownershipWorlds);
    // A countdown of -1 means no refresh is waiting: OnPowerChanged starts one only below zero,
    // while 0 would stand for the next tick.
    powerRefreshCountdown = -1, powerRefreshValue = 0;
    if (IsSaveVersionAtLeast(0, 15))
        stream.ReadI32(powerRefreshCountdown).ReadI32(powerRefreshValue);
    keptLast = 0;
    if (IsSaveVersionAtLeast(0, 17))
        stream.ReadI32(keptLast);
    // The message window shows the loaded world's text at the next comparison.
    shownConsoleText = EmptyString;
    // A member that did not load leaves its failure in the stream's state; the view itself stands.
    return true;
}
