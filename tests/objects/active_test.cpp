/*
 * Puts single units through what happens to them outside the per-tick step: set-up from a type
 * record, mounting and holding objects, changing owner or platoon, dropping references, and saving
 * and loading. Each case makes its units with the fixture or a small helper, changes them through
 * calls or by writing fields directly, then checks the fields and reference counts. References are
 * counted by hand: whoever makes an object or an order holds one and releases it after handing it
 * over, and a pointer written straight into a field needs its own AddRef. The save cases switch
 * mission-file mode on before writing and off again after loading.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace active_test {

// The gun is on no map and has no owner; the initialised flag is set by hand. The caller holds the
// single reference and has to release it even after a slot has taken the gun.
CTestActive* MakeGun()
{
    auto* gun = new CTestActive(0x102);
    gun->flags |= kGameObjectInitialized;
    gun->InitFromType(ParDatabase().FindId("Gun"));
    return gun;
}

// The caller keeps its own reference and releases it once a unit has accepted the order, since the
// queue holds another. A null target makes an order that points at no object.
COrder* MakeOrder(uint16_t code, CGameObject* target = nullptr)
{
    COrder* order = COrder::COrderWithCode(code);
    order->SetTarget(target);
    return order;
}

// Used here for codes 242 and 244, which take no place in the queue: after 242 and one order of
// code 7 the queue size is 1, not 2.
void Send(CActive* active, uint16_t code)
{
    COrder* order = COrder::COrderWithCode(code);
    active->AcceptOrder(order);
    order->Release();
}

using ActiveObject = ActiveTest;

TEST_F(ActiveObject, InitialisesFromItsTypeAndOwner)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    EXPECT_EQ(scout->GetHP(), 200);
    EXPECT_EQ(scout->maxTemperature, 100);
    // The share is maxTemperature * (world temperature + 45) / 345 in integer arithmetic, so here
    // 4500 / 345 gives 13. A new unit starts at its ambient value and has nothing to cool.
    EXPECT_EQ(scout->temperature, 100 * 45 / 345) << "world temperature 0";
    EXPECT_EQ(scout->ambientTemperature, scout->temperature);
    EXPECT_EQ(scout->designNumber, -1);
    EXPECT_EQ(scout->shieldGenerator, -1);
    EXPECT_EQ(scout->queueIndex, -1);
    EXPECT_EQ(scout->alpha, 0) << "lights off";
    EXPECT_EQ(scout->visibilityMask, firstPart->sideMask);
    EXPECT_TRUE(scout->flags & (kActiveRegenerates | kActiveRegeneratesAlso));
    EXPECT_FALSE(scout->flags & kActiveElectronicsRecover);
    CTestActive* runner = Place("Runner", firstPart, 11, 10);
    EXPECT_TRUE(runner->flags & kActiveElectronicsRecover);
    EXPECT_FALSE(runner->flags & kActiveRegeneratesAlso);
    EXPECT_EQ(scout->GetPlayer(), firstPart);
    // Cell (10, 10) lies in sector (2, 2). Comparing the masked value with the whole side mask
    // demands every bit of it, not just one.
    EXPECT_EQ(SectorMaskGrid.Get(2, 2) & first->sideMask, first->sideMask) << "presence registered";
}

// What the object-list line and a design taken from the unit say of its shield generator: the fitted entry, -1
// when none is fitted (also after one was taken off).
TEST_F(ActiveObject, LinesAndDesignsTakeTheFittedShieldGenerator)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    struct Case
    {
        int32_t fitted; // -2: none ever fitted
        int32_t expected;
    } cases[] = {{-2, -1}, {2, 2}, {0, 0}, {-1, -1}};
    // The cases share one scout, so their order matters. The -2 case has to come first, while
    // nothing has been fitted yet, and -1 comes last to take off a generator that was really
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fitted);
        if (c.fitted != -2)
            scout->SetShieldGenerator(c.fitted);
        EXPECT_EQ(scout->GetShieldGenerator(), c.expected);
        CString line;
        ASSERT_EQ(WriteObjectLine(*scout, 0, 0, line), 1);
        int numbers[9] = {};
        // The shield generator is the ninth number of the line. Asserting that all nine converted
        // stops the test before numbers[8] could be compared while still holding its initial 0,
        // which is also a valid entry.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d, %d, %d, %d, %d, %d, %d, %d, %d", &numbers[0], &numbers[1],
                              &numbers[2], &numbers[3], &numbers[4], &numbers[5], &numbers[6], &numbers[7],
                              &numbers[8]),
                  9)
            << line.c_str();
        EXPECT_EQ(numbers[8], c.expected) << line.c_str();
        CUnitDesign design;
        design.InitFromObject(scout);
        EXPECT_EQ(design.shieldGenerator, c.expected);
    }
}

// Slot -1 asks the unit to choose: the first empty slot when mounting, the slot that holds the
// object when removing. Each refusal is checked on a bank whose contents are known from the steps
// before, so the steps can't be reordered freely.
TEST_F(ActiveObject, EquipmentBank)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* runner = Place("Runner", firstPart, 12, 10);
    CTestActive* gun = MakeGun();
    CTestActive* second = MakeGun();
    EXPECT_EQ(runner->SetEquipment(gun, -1, 0), 0) << "a type without slot words takes nothing";
    // Slots run from 0 to 3, so 4 is refused, and the next line checks that the refusal left the
    // flags untouched.
    EXPECT_EQ(scout->SetEquipment(gun, 4, 0), 0);
    EXPECT_EQ(scout->equipmentFlags, 0);
    EXPECT_EQ(scout->SetEquipment(gun, -1, 0), 1);
    EXPECT_EQ(scout->GetEquipment(0), gun);
    EXPECT_EQ(gun->holder, scout);
    EXPECT_EQ(scout->equipmentFlags & 1, 1) << "a weapon was mounted";
    EXPECT_EQ(scout->SetEquipment(second, 0, 0), 0) << "occupied slot without the onto flag";
    EXPECT_EQ(scout->SetEquipment(second, 1, 1), 0) << "onto an empty slot: nothing to mount on";
    EXPECT_EQ(scout->SetEquipment(second, -1, 0), 1);
    EXPECT_EQ(scout->GetEquipment(1), second);
    // The position code is not the slot index: the gun in slot 1 answers 2. An object that is not
    // mounted, here the scout itself, answers -1.
    EXPECT_EQ(scout->GetEquipmentPositionCode(second), 2);
    EXPECT_EQ(scout->GetEquipmentPositionCode(scout), -1);
    EXPECT_EQ(scout->RemoveEquipmentObject(second, -1), 1) << "found in whichever slot holds it";
    EXPECT_EQ(second->holder, nullptr);
    EXPECT_EQ(scout->RemoveEquipmentObject(second, -1), 0) << "held in no slot";
    // The first gun is still mounted, but in slot 0. A definite slot number is taken literally and
    // no other slot is searched.
    EXPECT_EQ(scout->RemoveEquipmentObject(gun, 1), 0) << "the slot does not hold it";
    EXPECT_EQ(scout->RemoveEquipment(-1), 1);
    EXPECT_EQ(scout->GetEquipment(0), nullptr);
    EXPECT_EQ(scout->equipmentFlags & 1, 1) << "removing leaves the bit";
    gun->Release();
    second->Release();
}

// Held objects have their own four slots beside the equipment, with the same meaning of -1 when
// adding. Unlike the equipment case, this one also checks the reference counts.
TEST_F(ActiveObject, HeldBank)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* items[5];
    for (CTestActive*& item : items)
        item = MakeGun();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scout->SetHeldObject(items[i], -1), 1);
    EXPECT_EQ(scout->SetHeldObject(items[4], -1), 0) << "no empty slot";
    EXPECT_EQ(scout->SetHeldObject(items[4], 2), 0) << "occupied";
    EXPECT_EQ(scout->GetHeldObject(3), items[3]);
    EXPECT_EQ(scout->RemoveHeldObjectRef(items[2], -1), 1);
    EXPECT_EQ(scout->GetHeldObject(2), nullptr);
    // With -1 and no object named, the whole bank is emptied: slots 0, 1 and 3 are still full
    // here, and the loop below finds no item with a holder.
    EXPECT_EQ(scout->RemoveHeldObject(-1), 1);
    // A count of 1 means only the test's reference is left. That includes items[4], which was
    // refused twice, so a refused call must not keep a reference either.
    for (CTestActive* item : items) {
        EXPECT_EQ(item->holder, nullptr);
        EXPECT_EQ(item->refCount, 1);
        item->Release();
    }
}

// A full turn is 256 steps and the result is a multiple of 32. The cases fit adding 17 and
// clearing the low five bits: 14 + 17 = 31 gives 0, 15 + 17 = 32 gives 32, and 47 + 17 = 64 gives
// 64. For 250 the sum 267 wraps to 11 in eight bits and gives 0.
TEST_F(ActiveObject, FirePositionRoundsToEighths)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    const int cases[][2] = {{14, 0}, {15, 32}, {250, 0}, {32, 32}, {47, 64}, {46, 32}};
    for (const auto& c : cases) {
        CPoint3 at;
        // The direction is passed by reference and overwritten with the rounded value, so a copy
        // is handed in and the table keeps the input for the failure message.
        uint8_t direction = uint8_t(c[0]);
        scout->GetFirePosition(at, direction);
        EXPECT_EQ(direction, c[1]) << c[0];
        EXPECT_EQ(at, scout->position);
    }
}

TEST_F(ActiveObject, OwnRaceSelectionAndRepaint)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* enemy = Place("Scout", secondPart, 12, 10);
    // "Rock" stands in a section of kind 4 for race 1.
    EXPECT_TRUE(scout->IsTypeOfOwnRace(ParDatabase().FindId("Rock")));
    EXPECT_FALSE(enemy->IsTypeOfOwnRace(ParDatabase().FindId("Rock"))) << "race 2";
    EXPECT_FALSE(scout->IsTypeOfOwnRace(ParDatabase().FindId("Scout"))) << "a section of another kind";
    EXPECT_FALSE(scout->IsTypeOfOwnRace(-1));
    scout->SetSelected(1, 1);
    EXPECT_EQ(scout->IsMarked80(), 1);
    EXPECT_EQ(scout->voices, std::vector<int32_t>({0}));
    // Deselecting with the same second argument adds no voice, so the list keeps the single entry
    // from the selection.
    scout->SetSelected(0, 1);
    EXPECT_EQ(scout->IsMarked80(), 0);
    EXPECT_EQ(scout->voices.size(), 1u);
    scout->Repaint(7);
    EXPECT_EQ(scout->GetActiveValue(), 7);
    EXPECT_FALSE(CActive::IsValidSlotIndex(4));
    EXPECT_TRUE(CActive::IsValidSlotIndex(3));
}

TEST_F(ActiveObject, ChangePlayerKeepsTheQueueWithinTheSide)
{
    // Another part of the same side (a second world) and a part of another side.
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Code 242 is sent before orders are queued, here and in the other queue tests.
    Send(scout, 242);
    COrder* move = MakeOrder(7);
    scout->AcceptOrder(move);
    move->Release();
    ASSERT_EQ(scout->orderQueue.GetSize(), 1);
    scout->designNumber = 4;
    scout->SetSelected(1, 0);

    // This is a different object from firstPart but has the same owner and side mask. It shows
    // that the queue depends on the side and not on which part owns the unit.
    auto* samePart = new CWorldPlayer;
    samePart->owner = first;
    samePart->sideMask = first->sideMask;
    samePart->colourIndex = 9;
    scout->ChangePlayer(samePart);
    EXPECT_EQ(scout->orderQueue.GetSize(), 1) << "same side keeps the queue";
    // The design number is dropped even within the side, although the queue survives. The colour
    // is taken from the new part's colourIndex.
    EXPECT_EQ(scout->designNumber, -1);
    EXPECT_EQ(scout->colour, 9);

    scout->ChangePlayer(secondPart);
    EXPECT_EQ(scout->orderQueue.GetSize(), 0) << "another side empties the queue";
    EXPECT_EQ(scout->queueFlags, 0u);
    EXPECT_EQ(scout->queueIndex, -1);
    EXPECT_EQ(scout->GetPlayer(), secondPart);
    const int sx = 2, sy = 2;
    EXPECT_EQ(SectorPlayerGrid.Get(sx, sy).counts[1], 1) << "the new side's presence";
    EXPECT_EQ(SectorMaskGrid.Get(sx, sy) & second->sideMask, second->sideMask);
    // Deleted only now because the scout's owner was this part until the change to secondPart
    // above.
    delete samePart;
}

// Membership is kept at both ends, the unit's platoon pointer and the platoon's unit count, so
// each step checks both. The platoons are made by hand and need the initialised and in-play flags
// set.
TEST_F(ActiveObject, PlatoonMembership)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    auto* platoon = new CPlatoon;
    platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
    auto* other = new CPlatoon;
    other->flags |= kGameObjectInitialized | kGameObjectInPlay;
    EXPECT_EQ(scout->SetPlatoon(platoon, 0), 1);
    EXPECT_EQ(scout->GetPlatoon(), platoon);
    EXPECT_EQ(platoon->GetUnitCount(), 1);
    // The switch makes the unit refuse to leave. SetPlatoon then answers 0 and has to leave the
    // old membership whole rather than end with the unit in neither platoon.
    scout->refusesPlatoonChange = true;
    EXPECT_EQ(scout->SetPlatoon(other, 1), 0) << "the old platoon keeps it";
    EXPECT_EQ(scout->GetPlatoon(), platoon);
    scout->refusesPlatoonChange = false;
    EXPECT_EQ(scout->SetPlatoon(other, 1), 1);
    EXPECT_EQ(platoon->GetUnitCount(), 0);
    EXPECT_EQ(other->GetUnitCount(), 1);
    scout->RemoveFromMap(0);
    EXPECT_EQ(other->GetUnitCount(), 0) << "leaving the map leaves the platoon";
    EXPECT_EQ(scout->GetPlatoon(), nullptr);
    platoon->Release();
    other->Release();
}

// ForgetObject is given a world here, not a unit, and drops what refers to objects in that world:
// queued orders by their target, the last attacker and the next order. Friend and enemy targets go
// alike.
TEST_F(ActiveObject, ForgetObjectDropsReferencesIntoAWorld)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* enemy = Place("Scout", secondPart, 20, 20);
    CTestActive* friendUnit = Place("Scout", firstPart, 12, 12);
    scout->lastAttacker = enemy;
    // lastAttacker is written directly, so the reference that the field stands for has to be added
    // by hand.
    enemy->AddRef();
    Send(scout, 242);
    for (CGameObject* target : {static_cast<CGameObject*>(friendUnit), static_cast<CGameObject*>(enemy),
                                static_cast<CGameObject*>(friendUnit)}) {
        COrder* order = MakeOrder(8, target);
        scout->AcceptOrder(order);
        order->Release();
    }
    // The index is set to the last of the three entries, so emptying the queue must also bring it
    // back to -1.
    scout->queueIndex = 2;
    COrder* next = MakeOrder(8, enemy);
    scout->SetNextOrder(next);
    next->Release();
    CWorld* other = MakeWorld(64, 0, 128, 64);
    scout->ForgetObject(other);
    EXPECT_EQ(scout->orderQueue.GetSize(), 3) << "nothing on the other world";
    scout->ForgetObject(world);
    EXPECT_EQ(scout->orderQueue.GetSize(), 0);
    EXPECT_EQ(scout->lastAttacker, nullptr);
    EXPECT_EQ(scout->GetNextOrder(), nullptr);
    EXPECT_EQ(scout->queueIndex, -1);
    delete other;
}

TEST_F(ActiveObject, ForgetObjectMovesTheQueueIndex)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* enemy = Place("Scout", secondPart, 20, 20);
    auto* part = new CWorldPlayer;
    part->owner = second;
    CWorld* other = MakeWorld(64, 0, 128, 64);
    part->world = other;
    // This unit is never placed on a map. It counts as being in the other world through its owner,
    // whose world pointer was set above.
    CTestActive* far = new CTestActive;
    far->flags |= kGameObjectInitialized;
    far->SetPlayer(part);
    Send(scout, 242);
    for (CGameObject* target :
         {static_cast<CGameObject*>(enemy), static_cast<CGameObject*>(far), static_cast<CGameObject*>(enemy)}) {
        COrder* order = MakeOrder(8, target);
        scout->AcceptOrder(order);
        order->Release();
    }
    // The queue is enemy, far, enemy with the index at 2. Removing entry 1 shifts the last order
    // down, so the index must become 1 to keep naming the same order.
    scout->queueIndex = 2;
    scout->ForgetObject(other);
    EXPECT_EQ(scout->orderQueue.GetSize(), 2);
    EXPECT_EQ(scout->queueIndex, 1) << "pointed behind the removed entry";
    // Taken down from user to used: the unit before its owner, and the owner before the world it
    // points to.
    far->Release();
    delete part;
    delete other;
}

// Saves an object through an archive and answers the bytes.
std::vector<uint8_t> SaveBytes(CGameObject* object)
{
    MemoryArchive memory;
    EXPECT_TRUE(memory.Writer().WriteObject(object).IsUsable());
    // Turned over to reading before the bytes are taken, as is done with the first save they are
    // compared with.
    memory.Reader();
    return std::vector<uint8_t>(memory.Bytes(), memory.Bytes() + memory.Size());
}

// Unlike MakeGun this sets an owner. In mission-file mode an object without one fails to save, and
// that would fail the save of the unit carrying it.
CTestActive* MakeEquipment(CWorldPlayer* owner)
{
    auto* piece = new CTestActive(0x101);
    piece->flags |= kGameObjectInitialized;
    piece->InitFromType(ParDatabase().FindId("Gun"));
    piece->SetPlayer(owner);
    return piece;
}

// Mission-file mode carries owners as player numbers, so the loaded object finds the session's own parts.
TEST_F(ActiveObject, FullStateSavesAndLoadsToAnIdenticalSecondSave)
{
    CTestActive* scout = Make("Scout", firstPart);
    CTestActive* enemy = Make("Scout", secondPart);
    CTestActive* gun = MakeEquipment(firstPart);
    scout->SetEquipment(gun, -1, 0);
    gun->Release();
    CTestActive* cargo = MakeEquipment(firstPart);
    scout->SetHeldObject(cargo, 2);
    cargo->Release();
    scout->SetShieldGenerator(1);
    Send(scout, 242);
    // Only the order of code 8 has a target. The enemy is thus reached both from the queue and
    // from lastAttacker, and must load as one shared copy.
    for (uint16_t code : {7, 8, 9}) {
        COrder* order = MakeOrder(code, code == 8 ? enemy : nullptr);
        scout->AcceptOrder(order);
        order->Release();
    }
    // After this the queue index is 0 and the next order is the first queue entry, which the
    // loaded copy is checked for below.
    Send(scout, 244);
    scout->lastAttacker = enemy;
    enemy->AddRef();
    // These fields are set directly to values that stand out, so that one left out or read in the
    // wrong order shows up in the checks or in the byte comparison.
    scout->electronics = 321;
    scout->temperature = 77;
    scout->coolingCountdown = 4;
    scout->kills = 13;
    scout->experienceLevel = 3;
    scout->previousVisibilityMask = 0x0003;
    scout->detectionMask = 0x0010;
    scout->previousDetectionMask = 0x0020;
    scout->SetMarker2(2);
    scout->SetMarker4(3);
    scout->lightMode = 2;
    scout->parkedStateBits = 0x30;
    scout->shieldMoney = 250;
    scout->designNumber = 6;

    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(scout).IsUsable());
    CArchive& in = saved.Reader();
    CActive* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(loaded->GetPlayer(), firstPart);
    EXPECT_EQ(loaded->kills, 13);
    EXPECT_EQ(loaded->electronics, 321);
    EXPECT_EQ(loaded->orderQueue.GetSize(), 3);
    EXPECT_EQ(loaded->queueIndex, 0);
    ASSERT_NE(loaded->GetNextOrder(), nullptr);
    EXPECT_EQ(loaded->GetNextOrder()->code, 7);
    EXPECT_EQ(loaded->GetNextOrder(), loaded->orderQueue[0]) << "shared, not copied";
    ASSERT_NE(loaded->GetEquipment(0), nullptr);
    EXPECT_NE(loaded->GetHeldObject(2), nullptr);
    EXPECT_EQ(loaded->maxShield, 60);
    EXPECT_EQ(loaded->boostValues, scout->boostValues);
    // The copy of the enemy is held by the scout's copy and its order's (the saved count, which counted the
    // test's reference too, is not taken). The test holds it as it held the original, so that the counts saved
    // are the same.
    CGameObject* enemyCopy = loaded->GetLastAttacker();
    EXPECT_EQ(enemyCopy->refCount, 2);
    enemyCopy->AddRef();
    // The second save covers the fields that have no check of their own: a value written but not
    // restored would change the bytes. Mission-file mode must still be on, or owners would be
    // written in another form.
    EXPECT_EQ(SaveBytes(loaded), std::vector<uint8_t>(saved.Bytes(), saved.Bytes() + saved.Size()));
    SetMissionFile(false, 0);
    // Releasing the loaded unit also lets go of its references to the enemy copy. The test's own
    // reference keeps that copy alive until the next line.
    loaded->Release();
    enemyCopy->Release();
}

// Calls Save and Load directly on objects made by the test, so the result of each can be checked.
// Both units go into one archive and have to be read back in the order they were written.
TEST_F(ActiveObject, MissionFilesWriteOwnersAsPlayerNumbers)
{
    CTestActive* scout = Make("Scout", secondPart);
    auto* stray = new CTestActive;
    stray->flags |= kGameObjectInitialized;
    stray->InitFromType(ParDatabase().FindId("Scout"));
    SetMissionFile(true, 0);
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    EXPECT_TRUE(scout->Save(out));
    EXPECT_FALSE(stray->Save(out)) << "no owner: -1 and failure";
    CArchive& in = memory.Reader();
    auto* loaded = new CTestActive;
    EXPECT_TRUE(loaded->Load(in));
    EXPECT_EQ(loaded->GetPlayer(), secondPart);
    auto* unowned = new CTestActive;
    unowned->Load(in);
    EXPECT_EQ(unowned->GetPlayer(), nullptr) << "-1 leaves the owner unset";
    SetMissionFile(false, 0);
    loaded->Release();
    unowned->Release();
    stray->Release();
}

TEST_F(ActiveObject, LoadRefusesForeignObjectsInTheQueue)
{
    CTestActive* scout = Make("Scout", firstPart);
    auto* stranger = new CTestActive(0x101);
    stranger->flags |= kGameObjectInitialized;
    // The stranger gets an owner so that it can be written in mission-file mode and the refusal
    // comes from loading it as an order.
    stranger->SetPlayer(secondPart);
    SetMissionFile(true, 0);
    scout->orderQueue.SetSize(1);
    scout->orderQueue[0] = stranger; // not an order; the queue takes the only reference
    // The index points well past the single entry, so a loaded unit must not keep it once the
    // queue is empty.
    scout->queueIndex = 5;
    MemoryArchive memory;
    memory.Writer().WriteObject(scout);
    CArchive& in = memory.Reader();
    CActive* loaded = nullptr;
    in.ReadObjectAs(loaded);
    // Loading may answer null or a unit with an empty queue; both are accepted. What is required
    // in either case is that the archive ends up unusable.
    if (loaded) {
        EXPECT_EQ(loaded->orderQueue.GetSize(), 0);
        EXPECT_EQ(loaded->queueIndex, -1);
        loaded->Release();
    }
    EXPECT_FALSE(in.IsUsable());
    SetMissionFile(false, 0);
}

// An object carries other objects, never itself: a saved active that names itself in a slot of its equipment
// or of what it holds is refused, and freed with the archive.
TEST_F(ActiveObject, ASavedActiveThatCarriesItselfIsRefused)
{
    for (bool inEquipment : {true, false}) {
        CTestActive* scout = Make("Scout", firstPart);
        // A reference to the slot itself, so one body serves both banks and the assignments below
        // change the unit.
        CGameObject*& slot = inEquipment ? scout->equipment[1] : scout->held[3];
        scout->AddRef();
        slot = scout;
        SetMissionFile(true, 0);
        MemoryArchive memory;
        ASSERT_TRUE(memory.Writer().WriteObject(scout).IsUsable());
        // The original is untied before loading: the slot is cleared and the reference added for
        // it is given back. Otherwise the unit would keep itself alive.
        slot = nullptr;
        scout->Release();
        CArchive& in = memory.Reader();
        CActive* loaded = nullptr;
        in.ReadObjectAs(loaded);
        SetMissionFile(false, 0);
        EXPECT_EQ(loaded, nullptr) << (inEquipment ? "equipment" : "held");
        EXPECT_FALSE(in.IsUsable());
        if (loaded)
            loaded->Release();
    }
}

// Uses plain objects without the fixture. a holds b, b holds a, and a is also mounted on itself,
// so a has three references and b two: one each from the test and the rest from slots.
TEST(ActiveCycles, DetachEndsOnAnObjectThatHoldsItselfOrHoldsItsHolder)
{
    // A damaged saved game can make these shapes; detaching walks what each holds and must come back.
    auto* a = new CActive;
    auto* b = new CActive;
    b->AddRef();
    a->held[0] = b;
    a->AddRef();
    b->held[1] = a;
    a->AddRef();
    a->equipment[2] = a;
    // Detaching comes before taking down because Uninit empties the slots, and there would be no
    // loop left to walk.
    a->Detach();
    b->Detach();
    // Taking them down lets go of what they hold, so the pair and the loop do not keep each other.
    a->Uninit();
    b->Uninit();
    // Only the test's references remain: a has fallen from 3 to 1 and b from 2 to 1, so the two
    // releases below are the last.
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);
    a->Release();
    b->Release();
}

} // namespace
