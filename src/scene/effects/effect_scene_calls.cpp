#include "objectclasses/object_80401.h"
#include "scene/effects/effect_drawing.h"
#include "scene/effects/effect_object.h"
#include "scene/scene_passes.h"
#include "scene/visible_objects.h"

void InstallEffectObjectCalls()
{
    EffectObjectCalls& calls = EffectObjects;
    calls.meshEffectKind = [](CMesh* mesh) -> int32_t {
        const auto* effect = dynamic_cast<CEffectObject*>(mesh);
        return effect != nullptr ? effect->kind : -1;
    };
    // A trail object's particles each carry their own mesh; the chain is newest first, as it is dropped.
    calls.drawTrail = [](CGameObject* object) {
        const auto* emitter = dynamic_cast<CObject80401*>(object);
        if (emitter == nullptr)
            return;
        for (const Particle* particle = emitter->particles; particle != nullptr; particle = particle->next)
            if (particle->mesh != nullptr)
                DrawTrailParticle(particle->mesh, *particle);
    };
    calls.seedSharedRandom = &SeedSharedRandom;
    // The camera shake draws from the same sequence as the effects, so a replay shakes alike.
    ScenePasses.sharedRandom = &SharedRandom;
}
