/* The default unit script of the sample data, one build for each class of unit: it answers Stop, Move and
   Attack with the unit's own commands and shows a button for each, and lets its cannons fire at what comes
   near on their own. A move stays the unit's current order until
   the unit rests at its goal, or has rested elsewhere for three state steps (the goal cannot be reached); an
   attack stays while the unit has cannons to fire. */
#include "vantrel_script.h"

struct Unit
{
    ECO_INSTANCE_HEADER
    eco_object target; /* the last attack's target */
    int moving;        /* a move order runs */
    int goalX;
    int goalY;
    int resting; /* state steps the moving unit has stood still */
    int orders;  /* Stop, Move and Attack orders taken */
};
ECO_INSTANCE(struct Unit);

ECO_COMMAND(ECO_COMMANDABLE_EVENT_STOP) = "Stop";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_MOVE) = "Move";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_ATTACK) = "Attack";

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Unit* self)
{
    Object_Serialize(&self->target);
    Global_Serialize(&self->state);
    Global_Serialize(&self->moving);
    Global_Serialize(&self->goalX);
    Global_Serialize(&self->goalY);
    Global_Serialize(&self->resting);
    Global_Serialize(&self->orders);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACHED)(struct Unit* self)
{
    eco_object unit = ECO_OWNER(self);
    if (Vehicle_GetCannonCount(unit) > 0)
        Vehicle_SetCannonMode(unit, -1, 1);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Unit* self)
{
    eco_object unit = ECO_OWNER(self);
    Object_SetCommand10(unit);
    Vehicle_StopCannon(unit, -1);
    self->moving = 0;
    ++self->orders;
    return 0; /* nothing left to do: the order ends now */
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Unit* self, int x, int y, int layer)
{
    Object_SetCommand2(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->goalX = x;
    self->goalY = y;
    self->resting = 0;
    ++self->orders;
    return 1;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACK)(struct Unit* self, eco_object target)
{
    eco_object unit = ECO_OWNER(self);
    ++self->orders;
    if (target == 0 || Vehicle_GetCannonCount(unit) == 0)
        return 0;
    self->target = target;
    Vehicle_CannonFireAtObject(unit, -1, target, 0);
    return 1;
}

/* Every tenth tick: a move that has come to rest ends its order. */
ECO_STATE(0)(struct Unit* self)
{
    eco_object unit = ECO_OWNER(self);
    if (!self->moving)
        return 10;
    if (!Object_IsIdle(unit) || Object_GetMoveFlag(unit)) {
        self->resting = 0;
        return 10;
    }
    ++self->resting;
    if ((Object_GetLocationX(unit) == self->goalX && Object_GetLocationY(unit) == self->goalY) ||
        self->resting >= 3) {
        self->moving = 0;
        Object_DropTarget(unit, 0);
    }
    return 10;
}
