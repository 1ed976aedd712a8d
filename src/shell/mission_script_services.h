// The mission object that every world owns: the mission script's instance, the sides' parts on its world, the
// mission goals, the briefing texts, the interface's two mission buttons, the mission's result and eight
// mission timers. The world ticks it and saves it with itself; the mission natives act on it, and the rest of
// the game sends the script its events through it.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>

class CGameObject;
class CPlayer;
class CScriptObject;
class CWorld;
class CWorldPlayer;

struct MissionGoal
{
    CString text;
    int32_t state = 0; // 0, 1 or 2
    int32_t enabled = 0;
};

struct MissionGoalKind : RecordKind<MissionGoal>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 12; // an empty text, state and switch
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
// Saved as u32 count, u32 growth step, then per goal its text, state and switch.
using CGoalArray = CArray<MissionGoalKind>;

class CMissionScript : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x2004;
    enum : uint32_t { kEndMissionButton = 0x1, kGoalsButton = 0x2 };
    static constexpr uint32_t kTimerOff = 0x7FFFFFFF;

    // What the class registry makes before Load fills it.
    CMissionScript() = default;
    // A world's own: every timer off, result 1; the instance (none allowed) becomes this object's.
    explicit CMissionScript(CWorld* owner, CScriptObject* instance = nullptr);
    ~CMissionScript() override;
    CMissionScript(const CMissionScript&) = delete;
    CMissionScript& operator=(const CMissionScript&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // Lets go of the objects it holds: a damaged save can make it hold itself.
    void Uninit() override;

    // Takes the instance as its own (an earlier one is destroyed): this object becomes its owner.
    void TakeScript(CScriptObject* instance);
    CScriptObject* GetScript() const { return script; }

    // The script's state, then each timer whose period divides the world's play time. Returns 0.
    int32_t Tick();
    // The parts the session's sides hold on this world (persistent sides, or every side on world 0).
    void RecordPlayerParts();
    void ForgetPlayerParts();
    void AddPlayerPart(CPlayer* player);
    void RemovePlayerPart(CPlayer* player);

    // Events of the script. OnArtefact answers whether the mission takes the artefact (0 without script or
    // without a side in the slot).
    int32_t OnArtefact(int32_t number, int32_t playerSlot);
    void OnUnitRemoved(CGameObject* unit);
    void OnBuildingRemoved(CGameObject* building);
    void OnMissionEnd();
    // Function 14 + k (k 0..8) with four values.
    void OnScriptEvent(int32_t k, int32_t a, int32_t b, int32_t c, int32_t d);

    void EnableEndMissionButton(bool on);
    // The artefact question as the artefact asks it: the script answers; without one, the installed answerer
    // (test worlds have no script) decides, and without that nothing is taken.
    int32_t AskArtefact(int32_t number, int32_t playerNumber);
    using ArtefactAnswerer = int32_t (*)(CMissionScript& mission, int32_t number, int32_t playerNumber);
    static void SetArtefactAnswerer(ArtefactAnswerer answerer);

    CWorldPlayer* playerParts[16] = {};
    CScriptObject* script = nullptr; // owned
    CWorld* world = nullptr;         // not counted
    CGoalArray goals;
    CStringList briefings;
    uint32_t missionFlags = 0; // kEndMissionButton, kGoalsButton
    CObjectArray objects;
    int32_t result = 1;
    uint32_t timerPeriods[8] = {};
};

// The world index of the world in the session's table; -1 when it is not there.
int32_t SessionWorldIndex(const CWorld* world);
