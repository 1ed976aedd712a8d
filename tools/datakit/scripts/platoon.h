/* The built-in platoon script of the sample data, one build for human platoons (platoon.c) and one for computer
   platoons (computer_platoon.c, COMPUTER_PLATOON): it answers Stop, Move and Attack with the platoon's own
   operations. A move stays the platoon's current order until the first unit rests at the goal, or the platoon has
   rested elsewhere for three state steps (the goal cannot be reached). An attack moves the platoon toward its
   target until the leader's first cannon reaches it, follows the target when it moves, and stays the current
   order until the target is gone or cannot be reached (for a human platoon also: or stays in reach at an angle
   the leader's gun cannot take). A platoon that stands with no order and whose members are
   shot at attacks the shooter.
   A computer platoon also takes on every enemy its leader sees on the march, and standing every enemy within the
   guard distance its build names (COMPUTER_PLATOON_GUARD): the computer player sends its platoons onto the cell
   of their target, where the guns could not hit it. The march goes on once the enemy is gone. A platoon the
   computer player sent presses on from where each fight ends. A waiting one (never sent) measures the guard from
   its post, where it stood when it first fought, takes on only vehicles nearer to it (COMPUTER_PLATOON_POST_GUARD),
   and goes back to its post after a fight: measured from where it stood after each fight, the guard crept from one building to the next into a
   base the computer player had not decided to attack. */
#ifndef PLATOON_H
#define PLATOON_H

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
    int marching;  /* a move was left for an enemy met on the way: it goes on to (marchX, marchY) */
    int marchX;
    int marchY;
    eco_object shunned; /* the last enemy met that could not be reached */
    int posted;         /* PLATOON_POSTED: (postX, postY) holds the platoon's post; PLATOON_SENT: no post */
    int postX;
    int postY;
    int guarding; /* the attack was taken up at the post: the platoon goes back to it afterwards */
    int homing;   /* the move runs back to the post */
};
ECO_INSTANCE(struct Platoon);

#ifdef COMPUTER_PLATOON_GUARD
/* Values of Platoon.posted (0: not yet). A platoon its side sent off (a move of the computer player: an attack, or a
   guard post it is sent back to every time) keeps no post: one kept where an attack's march ended would draw
   the platoon back after each fight instead of on to the rest of the base. */
#define PLATOON_POSTED 1
#define PLATOON_SENT 2
#define PLATOON_VEHICLES (findTargetWaterUnit | findTargetFlyingUnit | findTargetNormalUnit)
#endif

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
    Global_Serialize(&self->marching);
    Global_Serialize(&self->marchX);
    Global_Serialize(&self->marchY);
    Object_Serialize(&self->shunned);
    Global_Serialize(&self->posted);
    Global_Serialize(&self->postX);
    Global_Serialize(&self->postY);
    Global_Serialize(&self->guarding);
    Global_Serialize(&self->homing);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_STOP)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    Platoon_TakeLeaderTarget(platoon);
    Platoon_StopUnitCannon(platoon, -1, -1);
    self->moving = 0;
    self->attacking = 0;
    self->marching = 0;
    self->guarding = 0;
    self->homing = 0;
    return 0; /* nothing left to do: the order ends now */
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Platoon* self, int x, int y, int layer)
{
#ifdef COMPUTER_PLATOON
    /* The computer player's moves cross the map. In formation a platoon goes a stretch at a time and waits at
       the end of each for every member, so a unit that joined at home, fell behind or stuck held all of them
       back (one waited 6,000 ticks): each member drives to its place on its own. */
    Platoon_SetPlatoonFlags(ECO_OWNER(self), platoonFreeUnits, 1);
#endif
#ifdef COMPUTER_PLATOON_GUARD
    self->posted = PLATOON_SENT;
#endif
    Platoon_MovePlatoon(ECO_OWNER(self), x, y, layer);
    self->moving = 1;
    self->attacking = 0;
    self->marching = 0;
    self->guarding = 0;
    self->homing = 0;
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

#ifndef COMPUTER_PLATOON
/* State steps (of ten ticks) a target in reach may stay at an angle the leader's gun cannot take. */
#define PLATOON_BAD_ANGLE_STEPS 20
#endif

/* Keeps every gun on the target (so none gives up on it during the approach) and moves the platoon: toward the
   target while the leader's first cannon cannot hit it, to a halt around the leader once it can. The platoon is
   sent again when the target has moved two cells from where it was sent, or when it has come to rest short of
   it. The move keeps the platoon's own layer: ground units chase a flier along the ground. */
static void PlatoonAttackStep(struct Platoon* self, eco_object platoon)
{
    eco_object target = self->target;
    int test = Platoon_GetUnitCannonAngleToObject(platoon, 0, 0, target);
#ifdef COMPUTER_PLATOON_GUARD
    /* A target right beside the leader lies too steeply below its gun to be hit from there, and a gun held on it
       aims for good: the guns are left to pick what they can hit, and the target is not taken up again at once. */
    if (test == inRangeBadAngleBeta && !Platoon_IsAnyUnitMoveFlag(platoon)) {
        self->shunned = target;
        PlatoonAttackEnd(self, platoon);
        return;
    }
#endif
#ifndef COMPUTER_PLATOON
    /* A gun given the same target again starts its engagement over: a target in reach at an angle the leader's
       gun cannot take is given once (as the attack starts or the angle turns bad), and after a while the attack
       on it ends. */
    int badAngle = test == inRangeBadAngleAlpha || test == inRangeBadAngleBeta;
    if (!badAngle || self->resting == 0)
        Platoon_AllUnitsFireAt(platoon, target);
#else
    Platoon_AllUnitsFireAt(platoon, target);
#endif
    if (test != notInRange && test != inRangeBadHit) {
        if (self->chasing || Platoon_IsAnyUnitMoveFlag(platoon))
            Platoon_TakeLeaderTarget(platoon);
        self->chasing = 0;
#ifndef COMPUTER_PLATOON
        if (badAngle) {
            if (++self->resting >= PLATOON_BAD_ANGLE_STEPS)
                PlatoonAttackEnd(self, platoon);
            return;
        }
#endif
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
    self->marching = 0;
    if (target == 0 || Platoon_GetUnitCannonCount(platoon, -1) == 0 || !Object_IsOnMap(target))
        return 0;
    self->target = target;
    self->moving = 0;
    self->guarding = 0;
    self->homing = 0;
    self->attacking = 1;
    self->chasing = 0;
    self->resting = 0;
    PlatoonAttackStep(self, platoon);
    return 1;
}

/* Every tenth tick: a move that has come to rest ends its order. An attack follows its target until it is gone,
   every fifth tick while the platoon drives, since a stop takes effect only a cell or two later. */
#ifdef COMPUTER_PLATOON_GUARD
/* A waiting platoon keeps where it first stands. */
static void PlatoonTakePost(struct Platoon* self, eco_object platoon)
{
    if (self->posted)
        return;
    self->posted = PLATOON_POSTED;
    self->postX = Platoon_GetLocationX(platoon);
    self->postY = Platoon_GetLocationY(platoon);
}

static int PlatoonNearPost(struct Platoon* self, eco_object platoon)
{
    return Global_Distance(Platoon_GetLocationX(platoon), Platoon_GetLocationY(platoon), self->postX, self->postY) <= 2;
}

static void PlatoonGoBackToPost(struct Platoon* self, eco_object platoon)
{
    if (self->posted != PLATOON_POSTED || PlatoonNearPost(self, platoon))
        return;
    Platoon_MovePlatoon(platoon, self->postX, self->postY, Platoon_GetLocationZ(platoon));
    self->moving = 1;
    self->homing = 1;
    self->goalX = self->postX;
    self->goalY = self->postY;
    self->resting = 0;
}
#endif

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
#ifdef COMPUTER_PLATOON_GUARD
    /* A shooter is followed where it goes, and the platoon stays where the fight ends: a platoon on its way back
       cannot answer fire, and went down to the next shooter without firing a shot. */
    PlatoonTakePost(self, platoon);
    self->guarding = 0;
#endif
    PlatoonAttackStep(self, platoon);
    return 1;
}

#ifdef COMPUTER_PLATOON
/* The nearest enemy the leader sees, unless it is the one last given up as out of reach; a move under way is
   left for it and taken up again afterwards. */
static int Engage(struct Platoon* self, eco_object platoon)
{
    eco_object foe;
    if (Platoon_GetUnitCannonCount(platoon, -1) == 0)
        return 0;
#ifdef COMPUTER_PLATOON_GUARD
    /* A waiting platoon takes on what comes to it, and a building comes to no one: setting out on one is an
       attack, its side's to decide. Under a mission's grace the waiting vehicles took a factory twelve cells off.
       A building that fires on the platoon is answered all the same. */
    if (self->posted != PLATOON_SENT)
        foe = Platoon_FindUnitNearestEnemyOfKind(platoon, 0, PLATOON_VEHICLES);
    else
#endif
        foe = Platoon_FindUnitNearestEnemy(platoon, 0);
    if (foe == 0 || foe == self->shunned || !Object_IsOnMap(foe))
        return 0;
#ifdef COMPUTER_PLATOON_GUARD
    /* A waiting platoon at its post, or on the way back to it, guards the post. Members sent off by their own
       orders (the base defence sends them at an attacker) take their platoon along: it guards where it is. So
       does a platoon its side sent: it presses on from where each fight ends. */
    int guard = 0;
    if (!self->moving || self->homing) {
        PlatoonTakePost(self, platoon);
        guard = self->posted == PLATOON_POSTED && (self->homing || PlatoonNearPost(self, platoon));
        const int x = Global_GetObjectLocationX(foe), y = Global_GetObjectLocationY(foe);
        const int distance = guard ? Global_Distance(self->postX, self->postY, x, y)
                                   : Global_Distance(Platoon_GetLocationX(platoon), Platoon_GetLocationY(platoon), x, y);
        if (distance > (guard ? COMPUTER_PLATOON_POST_GUARD : COMPUTER_PLATOON_GUARD))
            return 0;
    }
    self->guarding = guard;
#endif
    if (self->moving) {
        self->marching = 1;
        self->marchX = self->goalX;
        self->marchY = self->goalY;
        self->moving = 0;
    }
    self->target = foe;
    self->attacking = 1;
    self->chasing = 0;
    self->resting = 0;
    PlatoonAttackStep(self, platoon);
    return 1;
}

/* After a fight on the way: an enemy still standing could not be reached; the march goes on. */
static void EndEngagement(struct Platoon* self, eco_object platoon)
{
    self->shunned = PlatoonTargetGone(self) ? 0 : self->target;
#ifdef COMPUTER_PLATOON_GUARD
    int guarded = self->guarding;
    self->guarding = 0;
    if (!self->marching) {
        if (guarded)
            PlatoonGoBackToPost(self, platoon);
        return;
    }
#else
    if (!self->marching)
        return;
#endif
    self->marching = 0;
    Platoon_MovePlatoon(platoon, self->marchX, self->marchY, Platoon_GetLocationZ(platoon));
    self->moving = 1;
    self->goalX = self->marchX;
    self->goalY = self->marchY;
    self->resting = 0;
}
#endif

ECO_STATE(0)(struct Platoon* self)
{
    eco_object platoon = ECO_OWNER(self);
    if (!self->attacking && !self->moving)
        AnswerFire(self, platoon);
#ifdef COMPUTER_PLATOON
    if (!self->attacking)
        Engage(self, platoon);
#endif
    if (self->attacking) {
        if (PlatoonTargetGone(self))
            PlatoonAttackEnd(self, platoon);
        else
            PlatoonAttackStep(self, platoon);
#ifdef COMPUTER_PLATOON
        if (!self->attacking)
            EndEngagement(self, platoon);
#endif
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
#ifdef COMPUTER_PLATOON_GUARD
        self->homing = 0;
#endif
    }
    return 10;
}

#endif
