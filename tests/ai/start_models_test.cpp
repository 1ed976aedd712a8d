// A side's models are read when its race joins the game: the buildings that the computer sides of each race raise
// in their first minutes find theirs read already, so no tick of the game reads a building's model (and the
// model's textures), which cost the tick that placed the first one tens of milliseconds.
#include "ai/ai_player.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sample_world_fixture.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <strings.h>

#ifdef VANTREL_DATAKIT

namespace start_models_test {

struct NoCase
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::set<std::string, NoCase>& ModelsRead()
{
    static std::set<std::string, NoCase> names;
    return names;
}

// The game's own reader, noting every model it is asked for.
CMesh* NotingLoader(const char* name)
{
    ModelsRead().insert(name);
    return CMesh::LoadMeshFile(name);
}

class StartModels : public OutpostWorldTest
{
protected:
    void TearDown() override
    {
        ModelsRead().clear();
        OutpostWorldTest::TearDown();
    }
};

TEST_F(StartModels, TheBuildingsOfTheFirstMinutesFindTheirModelsReadWhenTheGameStarted)
{
    CMesh::SetLoader(&NotingLoader);
    // The person does nothing in the first slot; a computer side of each race in the slot the map gives it.
    StartSkirmish(1, {{0, false, 1}, {1, true, 1}, {2, true, 2}, {3, true, 3}});
    ASSERT_FALSE(HasFatalFailure());
    SessionTables& session = GetSessionTables();
    for (int32_t slot = 1; slot <= 3; ++slot) {
        CAIPlayer* ai = session.players[slot]->GetWorldPlayer(0)->GetController();
        ASSERT_NE(ai, nullptr) << slot;
        CScriptModule* module = CScriptModule::Load("Scripts\\AIPlayers\\Raider.eco");
        ASSERT_NE(module, nullptr);
        CScriptObject* instance = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(instance, nullptr);
        ai->SetScript(instance);
    }
    ASSERT_FALSE(ModelsRead().empty()) << "the start read no model through the game's loader";
    ModelsRead().clear();

    const auto buildingCount = [&session] {
        int32_t count = 0;
        for (int32_t slot = 1; slot <= 3; ++slot)
            count += int32_t(Live(session.players[slot]->GetWorldPlayer(0)->GetBuildingList()).size());
        return count;
    };
    const int32_t atStart = buildingCount();
    // Every computer side raises buildings of its own in its first minutes.
    ASSERT_TRUE(StepUntil(4000, [&] { return buildingCount() >= atStart + 6; }))
        << "the computer sides raised " << buildingCount() - atStart << " buildings";
    for (int32_t slot = 1; slot <= 3; ++slot)
        for (CGameObject* building : Live(session.players[slot]->GetWorldPlayer(0)->GetBuildingList())) {
            ASSERT_NE(building->mesh, nullptr);
            EXPECT_EQ(ModelsRead().count(building->mesh->Name()), 0u)
                << "side " << slot << " read the model " << building->mesh->Name() << " on a tick";
        }
}

} // namespace start_models_test

#endif
