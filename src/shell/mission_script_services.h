// The least of a world's mission object that the session and the sides call: the players' parts on its world,
// the end-of-mission button switch and the mission's result. The mission script's code completes it.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CWorld;
class CWorldPlayer;

class CMissionScript : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x2004;
    enum : uint32_t { kEndMissionButton = 0x1, kGoalsButton = 0x2 };

    CMissionScript() = default;
    explicit CMissionScript(CWorld* owner) : world(owner) {}

    uint32_t GetClassId() const override { return kClassId; }

    // Records the parts the session's players hold on its world.
    void RecordPlayerParts();
    void ForgetPlayerParts();
    void Tick() {}
    void EnableEndMissionButton(bool on);
    // The mission's answer to an artefact picked up by a side: non-zero when it accepts the pickup. Until the
    // mission's script runs here, the installed answerer decides; without one nothing is accepted.
    int32_t AskArtefact(int32_t number, int32_t playerNumber);
    using ArtefactAnswerer = int32_t (*)(CMissionScript& mission, int32_t number, int32_t playerNumber);
    static void SetArtefactAnswerer(ArtefactAnswerer answerer);

    CWorld* world = nullptr; // not counted
    CWorldPlayer* playerParts[16] = {};
    uint32_t missionFlags = 0;
    int32_t result = 0;
};
