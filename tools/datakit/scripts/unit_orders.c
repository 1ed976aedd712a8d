/* A unit script of the sample data: it takes Move and Attack orders, keeps what each carries and answers 1, so
   the order stays the unit's current order. Nothing else is handled: any other order is dropped at once. */
#include "vantrel_script.h"

struct Unit
{
    ECO_INSTANCE_HEADER
    eco_object target; /* the last attack's target */
    int moveX;
    int moveY;
    int moveLayer;
    int orders; /* Move and Attack orders taken */
};
ECO_INSTANCE(struct Unit);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Unit* self)
{
    Object_Serialize(&self->target);
    Global_Serialize(&self->state);
    Global_Serialize(&self->moveX);
    Global_Serialize(&self->moveY);
    Global_Serialize(&self->moveLayer);
    Global_Serialize(&self->orders);
    return 0;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_MOVE)(struct Unit* self, int x, int y, int layer)
{
    self->moveX = x;
    self->moveY = y;
    self->moveLayer = layer;
    ++self->orders;
    return 1;
}

ECO_EVENT(ECO_COMMANDABLE_EVENT_ATTACK)(struct Unit* self, eco_object target)
{
    self->target = target;
    ++self->orders;
    return 1;
}
