// The least of the side's production record that the game view holds: its owner's technology, the one start a
// game and its saved form (the started flag). The production code completes it.
#pragma once
#include <cstdint>

class CPlayerTechnology;
class CStream;

class CProductionState
{
public:
    bool HasOwner() const { return technology != nullptr; }
    void SetTechnology(CPlayerTechnology* tech) { technology = tech; }
    // Once a game; later calls do nothing.
    void Start() { started = 1; }
    bool IsStarted() const { return started != 0; }
    void OnResearchDone(int32_t) {}
    bool Save(CStream& stream) const;
    bool Load(CStream& stream);

private:
    CPlayerTechnology* technology = nullptr; // not owned, not saved
    int32_t started = 0;
};
