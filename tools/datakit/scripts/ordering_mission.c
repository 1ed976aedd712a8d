/* A mission script of the sample data that orders units through the order natives. The campaign's calls name
   the unit: call 0 sends it to a cell, call 1 sets it on a target, call 2 stops it. Each answers the number of
   orders the mission has given. */
#include "vantrel_script.h"

struct Mission
{
    ECO_INSTANCE_HEADER
    int ordersGiven;
};
ECO_INSTANCE(struct Mission);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->ordersGiven);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    (void)self;
    return 100;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_CALL0)(struct Mission* self, int unit, int x, int y, int layer)
{
    Unit_CommandMove((eco_unit)unit, x, y, layer);
    return ++self->ordersGiven;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_CALL1)(struct Mission* self, int unit, int target, int c, int d)
{
    (void)c;
    (void)d;
    Unit_CommandAttack((eco_unit)unit, (eco_object)target);
    return ++self->ordersGiven;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_CALL2)(struct Mission* self, int unit, int b, int c, int d)
{
    (void)b;
    (void)c;
    (void)d;
    Unit_CommandStop((eco_unit)unit);
    return ++self->ordersGiven;
}
