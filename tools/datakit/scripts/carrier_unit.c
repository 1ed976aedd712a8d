/* The container carrier's unit script of the sample data. Besides Stop and Move it takes the source building (22)
   and the destination building (24) and then works on its own: empty, it drives to the source's dock and loads
   the container waiting there; holding one, it drives to the destination's dock and hands it over. Without a
   destination it takes the nearest refinery of its side. A Move or Stop ends the work until the next source. */
#include "vantrel_script.h"

struct Carrier
{
    ECO_INSTANCE_HEADER
    int moving; /* a move order runs */
    int goalX;
    int goalY;
    int resting; /* state steps the vehicle has stood still away from its goal */
    int working; /* the trade runs */
    int driving; /* 1 to the source's dock, 2 to the destination's */
    int driveX;
    int driveY;
    int deliveries; /* hand-overs started */
};
ECO_INSTANCE(struct Carrier);

ECO_COMMAND(ECO_COMMANDABLE_EVENT_STOP) = "Stop";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_MOVE) = "Move";

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Carrier* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->moving);
    Global_Serialize(&self->goalX);
    Global_Serialize(&self->goalY);
    Global_Serialize(&self->resting);
    Global_Serialize(&self->working);
    Global_Serialize(&self->driving);
    Global_Serialize(&self->driveX);
    Global_Serialize(&self->driveY);
    Global_Serialize(&self->deliveries);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Carrier* self)
{
    Object_SetCommand10(ECO_OWNER(self));
    self->moving = 0;
    self->working = 0;
    self->driving = 0;
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Carrier* self, int x, int y, int layer)
{
    Object_SetCommand2(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->working = 0;
    self->driving = 0;
    self->goalX = x;
    self->goalY = y;
    self->resting = 0;
    return 1;
}

/* A building the vehicle cannot take (not a mine, not of a friend) leaves the work as it was. */
ECO_EVENT(ECO_COMMANDABLE_EVENT_SETCONTAINERSOURCE)(struct Carrier* self, eco_object building)
{
    if (Vehicle10C00101_SetLoadObject(ECO_OWNER(self), building)) {
        self->working = 1;
        self->moving = 0;
        self->driving = 0;
    }
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_SETCONTAINERDESTINATION)(struct Carrier* self, eco_object building)
{
    Vehicle10C00101_SetUnloadObject(ECO_OWNER(self), building);
    (void)self;
    return 0;
}

static void Drive(struct Carrier* self, eco_object unit, int kind, int x, int y, int layer)
{
    Object_SetCommand2(unit, x, y, layer);
    self->driving = kind;
    self->driveX = x;
    self->driveY = y;
    self->resting = 0;
}

static void Work(struct Carrier* self, eco_object unit)
{
    int x, y;
    if (Vehicle10C00101_GetHeldCount(unit) > 0) {
        if (Vehicle10C00101_GetUnloadObject(unit) == 0) {
            eco_object refinery = Vehicle10C00101_FindNearestBuilding10Of(unit);
            if (refinery == 0 || !Vehicle10C00101_SetUnloadObject(unit, refinery))
                return;
        }
        x = Vehicle10C00101_GetUnloadObjectX(unit);
        y = Vehicle10C00101_GetUnloadObjectY(unit);
        if (Object_GetLocationX(unit) == x && Object_GetLocationY(unit) == y) {
            Vehicle10C00101_SetCommand17(unit);
            ++self->deliveries;
            self->driving = 0;
        } else {
            Drive(self, unit, 2, x, y, Vehicle10C00101_GetUnloadObjectZ(unit));
        }
        return;
    }
    if (Vehicle10C00101_GetLoadObject(unit) == 0) {
        self->working = 0; /* the source is gone: wait for the next */
        return;
    }
    x = Vehicle10C00101_GetLoadObjectX(unit);
    y = Vehicle10C00101_GetLoadObjectY(unit);
    if (Object_GetLocationX(unit) == x && Object_GetLocationY(unit) == y) {
        Vehicle10C00101_SetCommand16(unit);
        self->driving = 0;
    } else {
        Drive(self, unit, 1, x, y, Vehicle10C00101_GetLoadObjectZ(unit));
    }
}

/* Every tenth tick: a move that has come to rest ends its order; the trade takes its next step once the vehicle
   stands still and neither loads nor unloads. */
ECO_STATE(0)(struct Carrier* self)
{
    eco_object unit = ECO_OWNER(self);
    int still = Object_IsIdle(unit) && !Object_GetMoveFlag(unit);
    if (!still) {
        self->resting = 0;
        return 10;
    }
    if (self->moving) {
        ++self->resting;
        if ((Object_GetLocationX(unit) == self->goalX && Object_GetLocationY(unit) == self->goalY) ||
            self->resting >= 3) {
            self->moving = 0;
            Object_DropTarget(unit, 0);
        }
        return 10;
    }
    if (!self->working || Vehicle10C00101_IsInStates25To31(unit) || Vehicle10C00101_IsInStates32To40(unit))
        return 10;
    /* A drive that stopped short of its goal is tried again twice, then the next step decides anew. */
    if (self->driving && (Object_GetLocationX(unit) != self->driveX || Object_GetLocationY(unit) != self->driveY) &&
        ++self->resting < 3)
        return 10;
    self->driving = 0;
    Work(self, unit);
    return 10;
}
