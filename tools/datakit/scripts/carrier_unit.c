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
    int lastX;      /* the cell of the last state step while the vehicle drives */
    int lastY;
    int stalled;      /* state steps it has driven without leaving that cell */
    int dockDrives;   /* drives to the present dock that ended beside it */
    int dockSwitches; /* changes of dock since the last load or hand-over */
    int dockWait;     /* state steps to wait before the next drive to a dock */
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
    Global_Serialize(&self->lastX);
    Global_Serialize(&self->lastY);
    Global_Serialize(&self->stalled);
    Global_Serialize(&self->dockDrives);
    Global_Serialize(&self->dockSwitches);
    Global_Serialize(&self->dockWait);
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
        self->dockDrives = 0;
        self->dockSwitches = 0;
        self->dockWait = 0;
    }
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_SETCONTAINERDESTINATION)(struct Carrier* self, eco_object building)
{
    Vehicle10C00101_SetUnloadObject(ECO_OWNER(self), building);
    (void)self;
    return 0;
}

/* A dock must be reached to the cell: a plain move stops short of a goal where a vehicle stands, so the drive is
   the move that asks such a vehicle to make way instead. */
static void Drive(struct Carrier* self, eco_object unit, int kind, int x, int y, int layer)
{
    Object_SetCommand3(unit, x, y, layer);
    self->driving = kind;
    self->driveX = x;
    self->driveY = y;
    self->resting = 0;
}

/* A building gives its docks in turn each time it is taken again (1 the source, 2 the destination). */
static void SwitchDock(struct Carrier* self, eco_object unit, int kind)
{
    int x = kind == 1 ? Vehicle10C00101_GetLoadObjectX(unit) : Vehicle10C00101_GetUnloadObjectX(unit);
    int y = kind == 1 ? Vehicle10C00101_GetLoadObjectY(unit) : Vehicle10C00101_GetUnloadObjectY(unit);
    if (kind == 1) {
        Vehicle10C00101_SetLoadObject(unit, Vehicle10C00101_GetLoadObject(unit));
        if (Vehicle10C00101_GetLoadObjectX(unit) == x && Vehicle10C00101_GetLoadObjectY(unit) == y)
            Vehicle10C00101_SetLoadObject(unit, Vehicle10C00101_GetLoadObject(unit));
    } else {
        Vehicle10C00101_SetUnloadObject(unit, Vehicle10C00101_GetUnloadObject(unit));
        if (Vehicle10C00101_GetUnloadObjectX(unit) == x && Vehicle10C00101_GetUnloadObjectY(unit) == y)
            Vehicle10C00101_SetUnloadObject(unit, Vehicle10C00101_GetUnloadObject(unit));
    }
    self->dockDrives = 0;
    ++self->dockSwitches;
}

/* Another building of the side's in sight that takes the container becomes the destination; 1 when one did. */
static int OtherDestination(eco_object unit)
{
    eco_object current = Vehicle10C00101_GetUnloadObject(unit), building;
    int moved = 0;
    Object_FindAllTargets(unit, findTargetBuildingUnit, findOurUnit, findDestinationAnyUnit);
    Object_SortFoundObjects(unit);
    Object_ResetFoundObjects(unit);
    while (!moved && (building = Object_GetNextFoundObject(unit)) != 0)
        moved = building != current && Vehicle10C00101_SetUnloadObject(unit, building);
    Object_ReleaseFoundObjects(unit);
    return moved;
}

/* At the dock of the kind's building (1 the source, 2 the destination) the cycle's command starts, else a drive
   there. A unit that holds its cell is never asked to make way, so a dock it stands on is given up for the
   building's other dock after two drives that ended beside it; when neither could be reached another destination
   in sight takes the container, or else the vehicle waits a while. */
static void GoToDock(struct Carrier* self, eco_object unit, int kind)
{
    int x = kind == 1 ? Vehicle10C00101_GetLoadObjectX(unit) : Vehicle10C00101_GetUnloadObjectX(unit);
    int y = kind == 1 ? Vehicle10C00101_GetLoadObjectY(unit) : Vehicle10C00101_GetUnloadObjectY(unit);
    if (Object_GetLocationX(unit) == x && Object_GetLocationY(unit) == y) {
        if (kind == 1) {
            Vehicle10C00101_SetCommand16(unit);
        } else {
            Vehicle10C00101_SetCommand17(unit);
            ++self->deliveries;
        }
        self->driving = 0;
        self->dockDrives = 0;
        self->dockSwitches = 0;
        return;
    }
    if (self->dockWait > 0) {
        --self->dockWait;
        return;
    }
    /* Only a drive that ended beside the dock missed it; one that stopped on the way is driven on. */
    if (Global_Distance(Object_GetLocationX(unit), Object_GetLocationY(unit), x, y) > 2)
        self->dockDrives = 0;
    else if (self->dockDrives >= 2) {
        if (kind == 2 && self->dockSwitches % 2 == 1 && OtherDestination(unit)) {
            self->dockDrives = 0;
            self->dockSwitches = 0;
        } else {
            if (self->dockSwitches % 2 == 1)
                self->dockWait = 10;
            SwitchDock(self, unit, kind);
            if (self->dockWait > 0)
                return;
        }
        x = kind == 1 ? Vehicle10C00101_GetLoadObjectX(unit) : Vehicle10C00101_GetUnloadObjectX(unit);
        y = kind == 1 ? Vehicle10C00101_GetLoadObjectY(unit) : Vehicle10C00101_GetUnloadObjectY(unit);
    }
    ++self->dockDrives;
    Drive(self, unit, kind, x, y,
          kind == 1 ? Vehicle10C00101_GetLoadObjectZ(unit) : Vehicle10C00101_GetUnloadObjectZ(unit));
}

static void Work(struct Carrier* self, eco_object unit)
{
    if (Vehicle10C00101_GetHeldCount(unit) > 0) {
        if (Vehicle10C00101_GetUnloadObject(unit) == 0) {
            eco_object refinery = Vehicle10C00101_FindNearestBuilding10Of(unit);
            if (refinery == 0 || !Vehicle10C00101_SetUnloadObject(unit, refinery))
                return;
        }
        GoToDock(self, unit, 2);
        return;
    }
    if (Vehicle10C00101_GetLoadObject(unit) == 0) {
        self->working = 0; /* the source is gone: wait for the next */
        return;
    }
    GoToDock(self, unit, 1);
}

/* Two vehicles that meet head-on while both drive wait for each other for good, and a drive to a dock that a
   holding unit stands on waits for ever: one that has driven without leaving its cell for six state steps stops,
   so that the other may ask it to make way, or the next step may choose anew. */
static void WatchDrive(struct Carrier* self, eco_object unit)
{
    int x = Object_GetLocationX(unit), y = Object_GetLocationY(unit);
    if (!Object_GetMoveFlag(unit) || x != self->lastX || y != self->lastY) {
        self->lastX = x;
        self->lastY = y;
        self->stalled = 0;
        return;
    }
    if (++self->stalled >= 6) {
        Object_SetCommand10(unit);
        self->stalled = 0;
        self->driving = 0;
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
        if (self->working && self->driving)
            WatchDrive(self, unit);
        return 10;
    }
    self->stalled = 0;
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
