/* The construction vehicle's unit script of the sample data. Besides Stop and Move it takes the order to put up a
   building (28: cell, layer, direction, type): it marks the site, drives to the cell the vehicle works from and
   builds there. It takes the line and ground orders too, each with the two points the player gave: ditch (29),
   flatten (30), wall (31), convert the cells of a wide line (32), wide and narrow bridge (33, 34) and wide and
   narrow tunnel (35, 36). For those it plans the line in the vehicle's build mode and works it piece by piece: it
   drives to the cell the vehicle works the next piece from, works it, and moves on to the next piece until none
   is left. An order stays the vehicle's current order (so its side sees it busy) until the work is done, the
   site or line is refused, or the work cell cannot be reached after three tries (a line piece is then skipped). */
#include "vantrel_script.h"

enum {
    IDLE,
    DRIVING, /* to the work cell of the site */
    BUILDING,
    LINE_DRIVING, /* to the work cell of the line's next piece */
    LINE_WORKING
};

struct Builder
{
    ECO_INSTANCE_HEADER
    int moving; /* a move order runs */
    int goalX;
    int goalY;
    int goalLayer;
    int resting; /* state steps the vehicle has stood still away from its goal */
    int job;     /* IDLE, DRIVING or BUILDING */
    int workX;   /* the cell the vehicle builds from */
    int workY;
    int workLayer;
    int tries; /* drives to a work cell for this site */
    int built; /* buildings started */
    int lastX; /* the cell of the last state step while the vehicle drives */
    int lastY;
    int stalled; /* state steps it has driven without leaving that cell or turning */
    int lastDirection;
    int watchStop; /* the stall watch stopped the vehicle during a move order */
    int restarts;  /* times the move order was given again after such a stop */
};
ECO_INSTANCE(struct Builder);

ECO_COMMAND(ECO_COMMANDABLE_EVENT_STOP) = "Stop";
ECO_COMMAND(ECO_COMMANDABLE_EVENT_MOVE) = "Move";
ECO_COMMAND(29) = "Ditch";
ECO_COMMAND(30) = "Flatten";
ECO_COMMAND(31) = "Wall";
ECO_COMMAND(32) = "Convert";
ECO_COMMAND(33) = "Wide bridge";
ECO_COMMAND(34) = "Narrow bridge";
ECO_COMMAND(35) = "Wide tunnel";
ECO_COMMAND(36) = "Narrow tunnel";

/* The build mode that cell conversion runs in; the script constants name the others. */
#define BUILD_CONVERT_CELL 9

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Builder* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->moving);
    Global_Serialize(&self->goalX);
    Global_Serialize(&self->goalY);
    Global_Serialize(&self->resting);
    Global_Serialize(&self->job);
    Global_Serialize(&self->workX);
    Global_Serialize(&self->workY);
    Global_Serialize(&self->workLayer);
    Global_Serialize(&self->tries);
    Global_Serialize(&self->built);
    Global_Serialize(&self->lastX);
    Global_Serialize(&self->lastY);
    Global_Serialize(&self->stalled);
    Global_Serialize(&self->goalLayer);
    Global_Serialize(&self->lastDirection);
    Global_Serialize(&self->watchStop);
    Global_Serialize(&self->restarts);
    return 0;
}

static void EndJob(struct Builder* self, eco_object unit)
{
    self->job = IDLE;
    Object_DropTarget(unit, 0);
}

/* Drives to the work cell the vehicle chooses for its site, or builds at once when it stands there. */
static void GoToWork(struct Builder* self, eco_object unit)
{
    if (BuilderVehicle_IsBuildSiteValidHere(unit)) {
        BuilderVehicle_SetCommand25(unit);
        self->job = BUILDING;
        return;
    }
    self->workX = BuilderVehicle_GetBuildDirection(unit); /* chooses the work cell, answers its x */
    self->workY = BuilderVehicle_GetStoredBuildPointY(unit);
    self->workLayer = BuilderVehicle_GetStoredBuildPointZ(unit);
    Object_SetCommand2(unit, self->workX, self->workY, self->workLayer);
    self->job = DRIVING;
    self->resting = 0;
    ++self->tries;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Builder* self)
{
    eco_object unit = ECO_OWNER(self);
    Object_SetCommand10(unit);
    BuilderVehicle_ClearBuildPoints(unit);
    self->moving = 0;
    self->job = IDLE;
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Builder* self, int x, int y, int layer)
{
    eco_object unit = ECO_OWNER(self);
    BuilderVehicle_ClearBuildPoints(unit);
    self->job = IDLE;
    Object_SetCommand2(unit, x, y, layer);
    self->moving = 1;
    self->goalX = x;
    self->goalY = y;
    self->goalLayer = layer;
    self->resting = 0;
    self->watchStop = 0;
    self->restarts = 0;
    return 1;
}

ECO_EVENT(28)(struct Builder* self, int x, int y, int layer, int direction, int type)
{
    eco_object unit = ECO_OWNER(self);
    self->moving = 0;
    BuilderVehicle_SetBuildingToBuild(unit, x, y, layer, direction, type);
    if (BuilderVehicle_GetBuildKind(unit) != 1)
        return 0; /* the site was refused */
    self->tries = 0;
    GoToWork(self, unit);
    ++self->built;
    return 1;
}

/* Works the line's current piece from here, or drives to the cell the vehicle works it from. */
static void GoToPiece(struct Builder* self, eco_object unit)
{
    self->resting = 0;
    if (BuilderVehicle_IsBuildSiteValidHere(unit)) {
        BuilderVehicle_SetCommand26(unit);
        self->job = LINE_WORKING;
        return;
    }
    self->workX = BuilderVehicle_GetBuildDirection(unit); /* chooses the work cell, answers its x */
    self->workY = BuilderVehicle_GetStoredBuildPointY(unit);
    self->workLayer = BuilderVehicle_GetStoredBuildPointZ(unit);
    Object_SetCommand2(unit, self->workX, self->workY, self->workLayer);
    self->job = LINE_DRIVING;
    ++self->tries;
}

/* On to the line's next piece; the order ends when none is left. */
static void NextPiece(struct Builder* self, eco_object unit)
{
    if (BuilderVehicle_GetNextBuildPoint(unit)) {
        self->tries = 0;
        GoToPiece(self, unit);
    } else {
        EndJob(self, unit);
    }
}

/* A line or ground order: the build mode, then the line from the first point to the second. */
static int StartLine(struct Builder* self, int mode, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    eco_object unit = ECO_OWNER(self);
    self->moving = 0;
    BuilderVehicle_SetBuildKind(unit, mode);
    if (!BuilderVehicle_SetBuildLine(unit, x1, y1, layer1, x2, y2, layer2)) {
        BuilderVehicle_ClearBuildPoints(unit);
        self->job = IDLE;
        return 0; /* nothing here can take the work */
    }
    self->tries = 0;
    GoToPiece(self, unit);
    return 1;
}

ECO_EVENT(29)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildTrench, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(30)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildFlatTerrain, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(31)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildWall, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(32)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, BUILD_CONVERT_CELL, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(33)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildWideBridge, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(34)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildNarrowBridge, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(35)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildWideTunnel, x1, y1, layer1, x2, y2, layer2);
}

ECO_EVENT(36)(struct Builder* self, int x1, int y1, int layer1, int x2, int y2, int layer2)
{
    return StartLine(self, buildNarrowTunnel, x1, y1, layer1, x2, y2, layer2);
}

/* Two vehicles that meet head-on while both drive wait for each other for good: one that has driven for thirty
   state steps without leaving its cell or turning stops (a drive to the work cell or a move order is then given
   again), so that the other may ask it to make way. A turn or a cell crossing takes this slow vehicle up to a
   few dozen ticks, more at night and in heavy weather; the watch must not take that for a stall, or a long drive
   ends after its first cell. */
static void WatchDrive(struct Builder* self, eco_object unit)
{
    int x = Object_GetLocationX(unit), y = Object_GetLocationY(unit), direction = Object_GetDirection(unit);
    if (!Object_GetMoveFlag(unit) || x != self->lastX || y != self->lastY || direction != self->lastDirection) {
        self->lastX = x;
        self->lastY = y;
        self->lastDirection = direction;
        self->stalled = 0;
        return;
    }
    if (++self->stalled >= 30) {
        Object_SetCommand10(unit);
        self->stalled = 0;
        if (self->moving)
            self->watchStop = 1;
    }
}

/* Every fifth tick: a move that has come to rest ends its order; a drive to the work cell starts the building;
   a building that stands ends the job. */
ECO_STATE(0)(struct Builder* self)
{
    eco_object unit = ECO_OWNER(self);
    int still = Object_IsIdle(unit) && !Object_GetMoveFlag(unit);
    if (still || self->job == BUILDING || self->job == LINE_WORKING)
        self->stalled = 0;
    else
        WatchDrive(self, unit);
    if (self->job == BUILDING) {
        if (!BuilderVehicle_IsBuilding(unit) && still)
            EndJob(self, unit);
        return 5;
    }
    if (self->job == LINE_WORKING) {
        if (!BuilderVehicle_IsBuilding(unit) && still)
            NextPiece(self, unit);
        return 5;
    }
    if (self->job == LINE_DRIVING) {
        if (!still) {
            self->resting = 0;
            return 5;
        }
        if (BuilderVehicle_IsBuildSiteValidHere(unit)) {
            BuilderVehicle_SetCommand26(unit);
            self->job = LINE_WORKING;
        } else if (++self->resting >= 3) {
            if (self->tries < 3)
                GoToPiece(self, unit);
            else
                NextPiece(self, unit); /* this piece cannot be reached: the next one may */
        }
        return 5;
    }
    if (self->job == DRIVING) {
        if (!still) {
            self->resting = 0;
            return 5;
        }
        if (BuilderVehicle_IsBuildSiteValidHere(unit)) {
            BuilderVehicle_SetCommand25(unit);
            self->job = BUILDING;
        } else if (++self->resting >= 3) {
            if (self->tries < 3) {
                GoToWork(self, unit);
            } else {
                BuilderVehicle_ClearBuildPoints(unit);
                EndJob(self, unit);
            }
        }
        return 5;
    }
    if (!self->moving)
        return 5;
    if (!still) {
        self->resting = 0;
        return 5;
    }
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
    return 5;
}
