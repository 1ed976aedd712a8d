/* The built-in platoon script of the sample data, one build for human and one for computer platoons: it answers
   Stop, Move and Attack with the platoon's own operations. A move stays the platoon's current order until the
   first unit rests at the goal, or the platoon has rested elsewhere for three state steps (the goal cannot be
   reached). An attack moves the platoon toward its target until the leader's first cannon reaches it, follows the
   target when it moves, and stays the current order until the target is gone or cannot be reached. A platoon
   that stands with no order and whose members are shot at attacks the shooter. */
#include "vantrel_script.h"

struct Platoon
{
    ECO_INSTANCE_HEADER
    eco_object target; /* the last attack's target */
    int moving;        /* a move order runs */
    int goalX;
    int goalY;
    int resting;   /* state steps the moving platoon has stood still */
    int attacking; /* an attack order runs */
    int chasing;   /* the platoon was sent toward the target's cell (goalX, goalY) */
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
    Global_Serialize(&self->attacking);
    Global_Serialize(&self->chasing);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    Platoon_TakeLeaderTarget(platoon);
    Platoon_StopUnitCannon(platoon, -1, -1);
    self->moving = 0;
    self->attacking = 0;
    return 0; /* nothing left to do: the order ends now */
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Platoon* self, int x, int y, int layer)
{
    Platoon_MovePlatoon(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->attacking = 0;
    self->goalX = x;
    self->goalY = y;
    self->resting = 0;
    return 1;
}

/* Gone once it has left the map (destroyed, or loaded into something); a stale handle reads as off the map too. */
static int PlatoonTargetGone(struct Platoon* self)
{
    return self->target == 0 || !Object_IsOnMap(self->target);
}

static void PlatoonAttackEnd(struct Platoon* self, eco_object platoon)
{
    self->attacking = 0;
    self->chasing = 0;
    if (Platoon_IsAnyUnitMoveFlag(platoon))
        Platoon_TakeLeaderTarget(platoon);
    Platoon_StopUnitCannon(platoon, -1, -1);
    Platoon_DropTarget(platoon, 0);
}

/* Keeps every gun on the target (so none gives up on it during the approach) and moves the platoon: toward the
   target while the leader's first cannon cannot hit it, to a halt around the leader once it can. The platoon is
   sent again when the target has moved two cells from where it was sent, or when it has come to rest short of
   it. The move keeps the platoon's own layer: ground units chase a flier along the ground. */
static void PlatoonAttackStep(struct Platoon* self, eco_object platoon)
{
    eco_object target = self->target;
    int test = Platoon_GetUnitCannonAngleToObject(platoon, 0, 0, target);
    Platoon_AllUnitsFireAt(platoon, target);
    if (test != notInRange && test != inRangeBadHit) {
        if (self->chasing || Platoon_IsAnyUnitMoveFlag(platoon))
            Platoon_TakeLeaderTarget(platoon);
        self->chasing = 0;
        self->resting = 0;
        return;
    }
    int x = Global_GetObjectLocationX(target);
    int y = Global_GetObjectLocationY(target);
    int resting = !Platoon_IsAnyUnitMoveFlag(platoon);
    if (self->chasing && Global_Distance(x, y, self->goalX, self->goalY) < 2) {
        if (!resting) {
            self->resting = 0;
            return;
        }
        /* Stood still three steps short of a target that stays put: it cannot be reached. */
        if (++self->resting >= 3) {
            PlatoonAttackEnd(self, platoon);
            return;
        }
    } else {
        self->resting = 0;
    }
    Platoon_MovePlatoon(platoon, x, y, Platoon_GetLocationZ(platoon));
    self->chasing = 1;
    self->goalX = x;
    self->goalY = y;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACK)(struct Platoon* self, eco_object target)
{
    eco_object platoon = ECO_OWNER(self);
    self->attacking = 0;
    if (target == 0 || Platoon_GetUnitCannonCount(platoon, -1) == 0 || !Object_IsOnMap(target))
        return 0;
    self->target = target;
    self->moving = 0;
    self->attacking = 1;
    self->chasing = 0;
    self->resting = 0;
    PlatoonAttackStep(self, platoon);
    return 1;
}

/* Every tenth tick: a move that has come to rest ends its order. An attack follows its target until it is gone,
   every fifth tick while the platoon drives, since a stop takes effect only a cell or two later. */
/* The shooter that hit a member last, when it is an enemy still on the map; the members' shooters are forgotten,
   so that a later hit names the one to answer then. */
static int AnswerFire(struct Platoon* self, eco_object platoon)
{
    eco_object shooter = Platoon_GetUnitAttacker(platoon, -1);
    if (shooter == 0)
        return 0;
    Platoon_ClearUnitAttacker(platoon, -1);
    if (!Object_IsOnMap(shooter) || !Platoon_IsEnemy(platoon, shooter) ||
        Platoon_GetUnitCannonCount(platoon, -1) == 0 || Platoon_IsAnyUnitMoveFlag(platoon))
        return 0;
    self->target = shooter;
    self->attacking = 1;
    self->chasing = 0;
    self->resting = 0;
    PlatoonAttackStep(self, platoon);
    return 1;
}

ECO_STATE(0)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    if (!self->attacking && !self->moving)
        AnswerFire(self, platoon);
    if (self->attacking) {
        if (PlatoonTargetGone(self))
            PlatoonAttackEnd(self, platoon);
        else
            PlatoonAttackStep(self, platoon);
        return self->chasing ? 5 : 10;
    }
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
