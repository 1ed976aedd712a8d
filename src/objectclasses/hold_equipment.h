// CHoldEquipment (class 0x402): the arm of the carrying vehicle that picks up, carries and puts down one
// object in held slot 0, with the frame steps of its reach and lift animations.
#pragma once
#include "objectclasses/equipment.h"

#include <cstdint>

class CHoldEquipment : public CEquipment
{
public:
    static constexpr uint32_t kClassId = 0x402;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // The loaded test of the carrying vehicle: 1 when held slot 0 holds an object.
    int32_t Vehicle10Call6() override { return heldObjects[0] ? 1 : 0; }

    void StartPickUp();
    void StartLift();
    int32_t AdvanceFrame();
    void StartPutDown();
    void StartRetract();
    int32_t RewindFrame();
    // The object of held slot 0 with a reference for the caller, taken out of the slot; none when empty.
    CGameObject* TakeLoad();
    void PutLoad(CGameObject* object);

    int32_t liftCounter = 0;

private:
    int32_t FrameCount() const;
    void SetFrame(int32_t frame);
};
