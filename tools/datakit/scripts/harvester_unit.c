/* The resource harvester's unit script of the sample data. Besides Stop and Move it takes the harvest point (13)
   and the delivery building (24) and then works on its own: it digs on the nearest resource cell it knows until
   it is full or finds no more, drives to its delivery building (the nearest refinery when it was given none),
   hands the loads over at the dock and goes back. Without a resource cell in sight it drives to its harvest
   point. A Move or Stop ends the work until the next harvest point. */
#include "vantrel_script.h"

struct Harvester
{
    ECO_INSTANCE_HEADER
    int moving; /* a move order runs */
    int goalX;
    int goalY;
    int goalLayer;
    int lastDirection; /* the facing of the last state step while the vehicle drives */
    int watchStop;     /* the stall watch stopped the vehicle during a move order */
    int restarts;      /* times the move order was given again after such a stop */
    int resting;  /* state steps the vehicle has stood still away from its goal */
    int working;  /* the harvest work runs */
    int pointX;   /* the harvest point */
    int pointY;
    int driving;  /* 1 to a resource cell, 2 to the dock, 3 to the harvest point */
    int driveX;
    int driveY;
    int deliveries; /* hand-overs started */
    int lastX;      /* the cell of the last state step while the vehicle drives */
    int lastY;
    int stalled;      /* state steps it has driven without leaving that cell */
    int dockDrives;   /* drives to the present dock that ended beside it */
    int dockSwitches; /* changes of dock since the last hand-over */
    int dockWait;     /* state steps to wait before the next drive to a dock */
};
ECO_INSTANCE(struct Harvester);

ECO_COMMAND(ECO_COMMANDABLE_EVENT_STOP) = "Stop";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_MOVE) = "Move";

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Harvester* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->moving);
    Global_Serialize(&self->goalX);
    Global_Serialize(&self->goalY);
    Global_Serialize(&self->goalLayer);
    Global_Serialize(&self->lastDirection);
    Global_Serialize(&self->watchStop);
    Global_Serialize(&self->restarts);
    Global_Serialize(&self->resting);
    Global_Serialize(&self->working);
    Global_Serialize(&self->pointX);
    Global_Serialize(&self->pointY);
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

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Harvester* self)
{
    Object_SetCommand10(ECO_OWNER(self));
    self->moving = 0;
    self->working = 0;
    self->driving = 0;
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Harvester* self, int x, int y, int layer)
{
    Object_SetCommand2(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->working = 0;
    self->driving = 0;
    self->goalX = x;
    self->goalY = y;
    self->goalLayer = layer;
    self->resting = 0;
    self->watchStop = 0;
    self->restarts = 0;
    return 1;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_SETHARVESTPOINT)(struct Harvester* self, int x, int y, int layer)
{
    Vehicle4C00101_SetTaskPoint(ECO_OWNER(self), x, y, layer);
    self->pointX = x;
    self->pointY = y;
    self->working = 1;
    self->moving = 0;
    self->driving = 0;
    self->dockDrives = 0;
    self->dockSwitches = 0;
    self->dockWait = 0;
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_SETCONTAINERDESTINATION)(struct Harvester* self, eco_object building)
{
    Vehicle4C00101_SetTargetObject(ECO_OWNER(self), building);
    (void)self;
    return 0;
}

/* The dock must be reached to the cell: a plain move stops short of a goal where a vehicle stands, so the drive
   to the dock is the move that asks such a vehicle to make way instead. */
static void Drive(struct Harvester* self, eco_object unit, int kind, int x, int y, int layer)
{
    if (kind == 2)
        Object_SetCommand3(unit, x, y, layer);
    else
        Object_SetCommand2(unit, x, y, layer);
    self->driving = kind;
    self->driveX = x;
    self->driveY = y;
    self->resting = 0;
}

/* The building gives its docks in turn each time it is taken anew: the delivery is set again until the dock
   differs from the one that could not be reached (or the building has only the one). */
static void SwitchDock(struct Harvester* self, eco_object unit)
{
    eco_object building = Vehicle4C00101_GetTargetObject(unit);
    int x = Vehicle4C00101_GetTargetObjectX(unit), y = Vehicle4C00101_GetTargetObjectY(unit), i;
    for (i = 0; i < 2; ++i) {
        Vehicle4C00101_SetTargetObject(unit, 0);
        if (!Vehicle4C00101_SetTargetObject(unit, building))
            break;
        if (Vehicle4C00101_GetTargetObjectX(unit) != x || Vehicle4C00101_GetTargetObjectY(unit) != y)
            break;
    }
    self->dockDrives = 0;
    ++self->dockSwitches;
}

/* Another building of the side's in sight that takes the loads becomes the delivery building; 1 when one did. */
static int OtherDelivery(eco_object unit)
{
    eco_object current = Vehicle4C00101_GetTargetObject(unit), building;
    int moved = 0;
    Object_FindAllTargets(unit, findTargetBuildingUnit, findOurUnit, findDestinationAnyUnit);
    Object_SortFoundObjects(unit);
    Object_ResetFoundObjects(unit);
    while (!moved && (building = Object_GetNextFoundObject(unit)) != 0)
        moved = building != current && Vehicle4C00101_SetTargetObject(unit, building);
    Object_ReleaseFoundObjects(unit);
    return moved;
}

/* Loads go to the delivery building: a hand-over at its dock, else a drive there. A unit that holds its cell is
   never asked to make way, so a dock it stands on is given up for the building's other dock after two drives
   that ended beside it; when neither could be reached another building in sight takes the loads, or else the
   vehicle waits a while before it tries again. 0 without a building. */
static int Deliver(struct Harvester* self, eco_object unit)
{
    int x, y;
    if (Vehicle4C00101_GetTargetObject(unit) == 0) {
        eco_object refinery = Vehicle4C00101_FindNearestBuilding10(unit);
        if (refinery == 0 || !Vehicle4C00101_SetTargetObject(unit, refinery))
            return 0;
    }
    x = Vehicle4C00101_GetTargetObjectX(unit);
    y = Vehicle4C00101_GetTargetObjectY(unit);
    if (Object_GetLocationX(unit) == x && Object_GetLocationY(unit) == y) {
        Vehicle4C00101_SetCommand15(unit);
        ++self->deliveries;
        self->driving = 0;
        self->dockDrives = 0;
        self->dockSwitches = 0;
        return 1;
    }
    if (self->dockWait > 0) {
        --self->dockWait;
        return 1;
    }
    /* Only a drive that ended beside the dock missed it; one that stopped on the way is driven on. */
    if (Global_Distance(Object_GetLocationX(unit), Object_GetLocationY(unit), x, y) > 2)
        self->dockDrives = 0;
    else if (self->dockDrives >= 2) {
        if (self->dockSwitches % 2 == 1 && OtherDelivery(unit)) {
            self->dockDrives = 0;
            self->dockSwitches = 0;
        } else {
            if (self->dockSwitches % 2 == 1)
                self->dockWait = 10;
            SwitchDock(self, unit);
            if (self->dockWait > 0)
                return 1;
        }
        x = Vehicle4C00101_GetTargetObjectX(unit);
        y = Vehicle4C00101_GetTargetObjectY(unit);
    }
    ++self->dockDrives;
    Drive(self, unit, 2, x, y, Vehicle4C00101_GetTargetObjectZ(unit));
    return 1;
}

static void Work(struct Harvester* self, eco_object unit)
{
    int found, x, y;
    if (Vehicle4C00101_IsCargoFull(unit)) {
        Deliver(self, unit);
        return;
    }
    found = Vehicle4C00101_FindTargetPoint(unit);
    x = Vehicle4C00101_GetFoundPointX(unit);
    y = Vehicle4C00101_GetFoundPointY(unit);
    if (found && x == Object_GetLocationX(unit) && y == Object_GetLocationY(unit)) {
        Vehicle4C00101_SetCommand14(unit);
        self->driving = 0;
    } else if (found) {
        Drive(self, unit, 1, x, y, 0);
    } else if (Vehicle4C00101_HasCargo(unit)) {
        Deliver(self, unit);
    } else if (self->driving != 3 &&
               (Object_GetLocationX(unit) != self->pointX || Object_GetLocationY(unit) != self->pointY)) {
        Drive(self, unit, 3, self->pointX, self->pointY, 0);
    }
}

/* Two vehicles that meet head-on while both drive wait for each other for good: one that has driven for fifteen
   state steps without leaving its cell or turning stops (a move order is then given again), so that the other may
   ask it to make way. Turning round on the spot and crossing a cell take longer than a few state steps; the
   watch must not take that for a stall, or a move that starts with a turn ends after a cell. */
static void WatchDrive(struct Harvester* self, eco_object unit)
{
    int x = Object_GetLocationX(unit), y = Object_GetLocationY(unit), direction = Object_GetDirection(unit);
    if (!Object_GetMoveFlag(unit) || x != self->lastX || y != self->lastY || direction != self->lastDirection) {
        self->lastX = x;
        self->lastY = y;
        self->lastDirection = direction;
        self->stalled = 0;
        return;
    }
    if (++self->stalled >= 15) {
        Object_SetCommand10(unit);
        self->stalled = 0;
        self->driving = 0;
        if (self->moving)
            self->watchStop = 1;
    }
}

/* Every tenth tick: a move that has come to rest ends its order; the harvest work takes its next step once the
   vehicle stands still and neither digs nor hands over. */
ECO_STATE(0)(struct Harvester* self)
{
    eco_object unit = ECO_OWNER(self);
    int still = Object_IsIdle(unit) && !Object_GetMoveFlag(unit);
    if (!still) {
        self->resting = 0;
        WatchDrive(self, unit);
        return 10;
    }
    self->stalled = 0;
    if (self->moving) {
        ++self->resting;
        if (Object_GetLocationX(unit) == self->goalX && Object_GetLocationY(unit) == self->goalY) {
            self->moving = 0;
            Object_DropTarget(unit, 0);
        } else if (self->watchStop && self->restarts < 3) {
            /* The way may be free now that this vehicle stood aside. */
            Object_SetCommand2(unit, self->goalX, self->goalY, self->goalLayer);
            self->watchStop = 0;
            ++self->restarts;
            self->resting = 0;
        } else if (self->resting >= 3) {
            self->moving = 0;
            Object_DropTarget(unit, 0);
        }
        return 10;
    }
    if (!self->working || Vehicle4C00101_IsInStates13To17(unit) || Vehicle4C00101_IsInStates18To24(unit))
        return 10;
    /* A drive that stopped short of its goal is tried again twice, then the next step decides anew. */
    if (self->driving && (Object_GetLocationX(unit) != self->driveX || Object_GetLocationY(unit) != self->driveY) &&
        ++self->resting < 3)
        return 10;
    self->driving = 0;
    Work(self, unit);
    return 10;
}
