/* The default unit script of the sample data, one build for each class of unit: it answers Stop, Move and
   Attack with the unit's own commands and shows a button for each, and lets its cannons fire at what comes
   near on their own. An armed unit that stands idle outside a platoon and is shot at answers the fire: it attacks
   the shooter, but gives up and drives back once the shooter is led more than a few cells from where the unit
   stood. A move stays the unit's current order until
   the unit rests at its goal, or has rested elsewhere for three state steps (the goal cannot be reached). An
   attack drives the unit toward its target until its first cannon reaches it, follows the target when it moves,
   and stays the current order until the target is gone or cannot be reached. A target in reach that the first
   cannon gives up on (too steeply above or below to aim at, a refused shot) cannot be hit from there: the unit
   takes on another enemy its guns can hit, or ends the attack. */
#include "vantrel_script.h"

struct Unit
{
    ECO_INSTANCE_HEADER
    eco_object target; /* the last attack's target */
    int moving;        /* a move order runs */
    int goalX;
    int goalY;
    int resting;   /* state steps the unit has stood still short of its goal */
    int orders;    /* Stop, Move and Attack orders taken */
    int attacking; /* an attack order runs */
    int chasing;   /* the unit was sent toward the target's cell (goalX, goalY) */
    int answering; /* 1: the attack answers fire (no order asked for it); 2: the answer was given up */
    int homeX;     /* where the unit stood when it took up the answer */
    int homeY;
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
    Global_Serialize(&self->attacking);
    Global_Serialize(&self->chasing);
    Global_Serialize(&self->answering);
    Global_Serialize(&self->homeX);
    Global_Serialize(&self->homeY);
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
    self->attacking = 0;
    self->answering = 0;
    ++self->orders;
    return 0; /* nothing left to do: the order ends now */
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Unit* self, int x, int y, int layer)
{
    Object_SetCommand2(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->attacking = 0;
    self->answering = 0;
    self->goalX = x;
    self->goalY = y;
    self->resting = 0;
    ++self->orders;
    return 1;
}

/* The target is gone once it has left the map (destroyed, or loaded into something); a stale handle reads as
   off the map too. */
static int AttackTargetGone(struct Unit* self)
{
    return self->target == 0 || !Object_IsOnMap(self->target);
}

static void AttackEnd(struct Unit* self, eco_object unit)
{
    self->attacking = 0;
    self->chasing = 0;
    if (!Object_IsIdle(unit) || Object_GetMoveFlag(unit))
        Object_SetCommand10(unit);
    Vehicle_StopCannon(unit, -1);
    Object_DropTarget(unit, 0);
}

/* The nearest enemy other than `old` that the first cannon can hit from where the unit stands, or none. */
static eco_object OtherTargetInReach(eco_object unit, eco_object old)
{
    eco_object found = 0;
    eco_object candidate;
    Object_FindAllTargets(unit, findTargetAnyUnit, findEnemyUnit, findDestinationAnyUnit);
    Object_SortFoundObjects(unit);
    Object_ResetFoundObjects(unit);
    while (found == 0 && (candidate = Object_GetNextFoundObject(unit)) != 0)
        if (candidate != old && Object_IsOnMap(candidate) &&
            Vehicle_GetCannonAngleToObject(unit, 0, candidate) == inRangeGoodHit)
            found = candidate;
    Object_ReleaseFoundObjects(unit);
    return found;
}

/* The attack's target cannot be hit from where the unit stands: another enemy the guns can hit there is taken
   on (its guns are given it at once when `aim` is set), else the attack ends. */
static void AttackElsewhere(struct Unit* self, eco_object unit, int aim)
{
    eco_object other = OtherTargetInReach(unit, self->target);
    if (other == 0) {
        AttackEnd(self, unit);
        self->answering = 0;
        return;
    }
    self->target = other;
    self->chasing = 0;
    self->resting = 0;
    if (aim)
        Vehicle_CannonFireAtObject(unit, -1, other, -1);
}

/* State steps (of ten ticks) a target in reach may stay at an angle the first cannon cannot take before the unit
   gives up on it, should its gun not have said so before. */
#define BAD_ANGLE_STEPS 20

/* Whether the first cannon reaches the target, though maybe not at an angle it can aim at. */
static int InReach(int test)
{
    return test != notInRange && test != inRangeBadHit;
}

/* Keeps the guns on the target (it also stops them giving up on it while it is out of reach) and moves the unit:
   toward the target while the first cannon cannot hit it, to a halt once it can. The unit is sent again when the
   target has moved two cells from where it was sent, or when it has come to rest short of it. A gun given the
   same target again starts its engagement over, so a target in reach at an angle the guns cannot take is left to
   them: they give it up in time and the unit hears of it (function 4), or the unit gives up on it itself. */
static void AttackStep(struct Unit* self, eco_object unit)
{
    eco_object target = self->target;
    int test = Vehicle_GetCannonAngleToObject(unit, 0, target);
    if (test != inRangeBadAngleAlpha && test != inRangeBadAngleBeta)
        Vehicle_CannonFireAtObject(unit, -1, target, -1);
    if (InReach(test)) {
        if (self->chasing || Object_GetMoveFlag(unit))
            Object_SetCommand10(unit);
        self->chasing = 0;
        if (test == inRangeBadAngleAlpha || test == inRangeBadAngleBeta) {
            if (++self->resting >= BAD_ANGLE_STEPS)
                AttackElsewhere(self, unit, 1);
        } else {
            self->resting = 0;
        }
        return;
    }
    int x = Global_GetObjectLocationX(target);
    int y = Global_GetObjectLocationY(target);
    int resting = Object_IsIdle(unit) && !Object_GetMoveFlag(unit);
    if (self->chasing && Global_Distance(x, y, self->goalX, self->goalY) < 2) {
        if (!resting) {
            self->resting = 0;
            return;
        }
        /* Stood still three steps short of a target that stays put: it cannot be reached. */
        if (++self->resting >= 3) {
            AttackEnd(self, unit);
            return;
        }
    } else {
        self->resting = 0;
    }
    Object_SetCommandToObject(unit, target);
    self->chasing = 1;
    self->goalX = x;
    self->goalY = y;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACK)(struct Unit* self, eco_object target)
{
    eco_object unit = ECO_OWNER(self);
    ++self->orders;
    self->attacking = 0;
    self->answering = 0;
    if (target == 0 || Vehicle_GetCannonCount(unit) == 0 || !Object_IsOnMap(target))
        return 0;
    self->target = target;
    self->moving = 0;
    self->attacking = 1;
    self->chasing = 0;
    self->resting = 0;
    Vehicle_CannonFireAtObject(unit, -1, target, -1);
    AttackStep(self, unit);
    return 1;
}

/* A gun let go of its target. Only the first cannon's word on the attack's own target counts: the other guns and
   what the guns took up by themselves are theirs, and a gun out of ammunition keeps the target for when it is
   supplied. Out of reach the drive goes on, and the next step gives the gun the target again; in reach, the
   target cannot be hit from here. The gun is still letting go when this runs, so a new target for it is given
   by the next step. */
ECO_FUNCTION(ECO_OBJECT_FUNCTION_TARGETDROPPED)(struct Unit* self, int cannon, int reason)
{
    eco_object unit = ECO_OWNER(self);
    if (!self->attacking || cannon != 0 || reason != endCannonFireNotInRange || AttackTargetGone(self))
        return 0;
    if (InReach(Vehicle_GetCannonAngleToObject(unit, 0, self->target)))
        AttackElsewhere(self, unit, 0);
    return 0;
}

/* How far (in cells, from where the unit stood) a unit follows a shooter it answers. */
#define ANSWER_LEASH 8

static int AnswerIsTheGunsJob(eco_object unit, eco_object shooter)
{
    int test = Vehicle_GetCannonAngleToObject(unit, 0, shooter);
    return test != notInRange && test != inRangeBadHit;
}

/* An idle armed unit outside a platoon takes up the shooter that hit it last, when that is an enemy still on the
   map; the shooter is forgotten, so that a later hit names the one to answer then. A platoon's members are left
   to their platoon. */
static int AnswerFire(struct Unit* self, eco_object unit)
{
    eco_object shooter = Object_GetAttacker(unit);
    if (shooter == 0 || Object_IsInPlatoon(unit))
        return 0;
    Object_ClearAttacker(unit);
    if (Vehicle_GetCannonCount(unit) == 0 || !Object_IsOnMap(shooter) || !Object_IsEnemy(unit, shooter) ||
        !Object_IsIdle(unit) || Object_GetMoveFlag(unit))
        return 0;
    /* A shooter the guns already reach is theirs to take up: turning on it would leave a half-beaten enemy
       they are firing at for a fresh one. */
    if (AnswerIsTheGunsJob(unit, shooter))
        return 0;
    self->target = shooter;
    self->attacking = 1;
    self->answering = 1;
    self->chasing = 0;
    self->resting = 0;
    self->homeX = Object_GetLocationX(unit);
    self->homeY = Object_GetLocationY(unit);
    Vehicle_CannonFireAtObject(unit, -1, shooter, -1);
    AttackStep(self, unit);
    return 1;
}

/* Every tenth tick: a move that has come to rest ends its order. An attack follows its target until it is gone,
   every fifth tick while the unit drives, since a stop takes effect only a cell or two later. An answer to fire
   ends, and the unit drives back, once the shooter is out of the leash. */
ECO_STATE(0)(struct Unit* self)
{
    eco_object unit = ECO_OWNER(self);
    if (self->attacking) {
        if (AttackTargetGone(self)) {
            AttackEnd(self, unit);
        } else if (self->answering &&
                   Global_Distance(Global_GetObjectLocationX(self->target), Global_GetObjectLocationY(self->target),
                                   self->homeX, self->homeY) > ANSWER_LEASH) {
            AttackEnd(self, unit);
            self->answering = 2; /* back home once the stop has taken effect */
            return 5;
        } else {
            AttackStep(self, unit);
        }
        if (!self->attacking)
            self->answering = 0;
        return self->chasing ? 5 : 10;
    }
    if (self->answering == 2) {
        if (!Object_IsIdle(unit) || Object_GetMoveFlag(unit))
            return 5;
        self->answering = 0;
        Object_SetCommand2(unit, self->homeX, self->homeY, Object_GetLocationZ(unit));
        self->moving = 1;
        self->goalX = self->homeX;
        self->goalY = self->homeY;
        self->resting = 0;
        return 10;
    }
    if (!self->moving) {
        if (AnswerFire(self, unit))
            return self->chasing ? 5 : 10;
        return 10;
    }
    if (!Object_IsIdle(unit) || Object_GetMoveFlag(unit)) {
        self->resting = 0;
        return 10;
    }
    ++self->resting;
    if ((Object_GetLocationX(unit) == self->goalX && Object_GetLocationY(unit) == self->goalY) || self->resting >= 3) {
        self->moving = 0;
        Object_DropTarget(unit, 0);
    }
    return 10;
}
