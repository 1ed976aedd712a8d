/* The built-in platoon script of the sample data, one build for human and one for computer platoons: it answers
   Stop, Move and Attack with the platoon's own operations. A move stays the platoon's current order until the
   first unit rests at the goal, or the platoon has rested elsewhere for three state steps (the goal cannot be
   reached); an attack stays while the platoon has cannons to fire. */
#include "vantrel_script.h"

struct Platoon
{
    ECO_INSTANCE_HEADER
    eco_object target; /* the last attack's target */
    int moving;        /* a move order runs */
    int goalX;
    int goalY;
    int resting; /* state steps the moving platoon has stood still */
};
ECO_INSTANCE(struct Platoon);

ECO_COMMAND(ECO_COMMANDABLE_EVENT_STOP) = "Stop";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_MOVE) = "Move";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_ATTACK) = "Attack";

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Platoon* self)
{
    Object_Serialize(&self->target);
    Global_Serialize(&self->state);
    Global_Serialize(&self->moving);
    Global_Serialize(&self->goalX);
    Global_Serialize(&self->goalY);
    Global_Serialize(&self->resting);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    Platoon_TakeLeaderTarget(platoon);
    Platoon_StopUnitCannon(platoon, -1, -1);
    self->moving = 0;
    return 0; /* nothing left to do: the order ends now */
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Platoon* self, int x, int y, int layer)
{
    Platoon_MovePlatoon(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->goalX = x;
    self->goalY = y;
    self->resting = 0;
    return 1;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACK)(struct Platoon* self, eco_object target)
{
    eco_object platoon = ECO_OWNER(self);
    if (target == 0 || Platoon_GetUnitCannonCount(platoon, -1) == 0)
        return 0;
    self->target = target;
    Platoon_AllUnitsFireAt(platoon, target);
    return 1;
}

/* Every tenth tick: a move that has come to rest ends its order. */
ECO_STATE(0)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    if (!self->moving)
        return 10;
    if (Platoon_IsAnyUnitMoveFlag(platoon)) {
        self->resting = 0;
        return 10;
    }
    ++self->resting;
    if ((Platoon_GetLocationX(platoon) == self->goalX && Platoon_GetLocationY(platoon) == self->goalY) ||
        self->resting >= 3) {
        self->moving = 0;
        Platoon_DropTarget(platoon, 0);
    }
    return 10;
}
