/* A mission script of the sample data that works its world by the clock: timer 1 brings rain to numbered
   point 1 every second, timer 2 clears the scenery around numbered point 2 every two and a half seconds, and the
   start uncovers the middle of the world for the first side. It counts the runs of each timer and keeps the
   tick of the last run of timer 1. */
#include "vantrel_script.h"

struct Mission
{
    ECO_INSTANCE_HEADER
    int rainRuns;  /* times timer 1 has run */
    int clearRuns; /* times timer 2 has run */
    int lastRainTick;
};
ECO_INSTANCE(struct Mission);

ECO_EVENT(ECO_GLOBAL_EVENT_SERIALIZE)(struct Mission* self)
{
    Global_Serialize(&self->state);
    Global_Serialize(&self->rainRuns);
    Global_Serialize(&self->clearRuns);
    Global_Serialize(&self->lastRainTick);
    return 0;
}

ECO_STATE(0)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    Mission_SetTimer(mission, 1, 20);
    Mission_SetTimer(mission, 2, 50);
    Mission_ShowArea(mission, 1, (Mission_GetLeft(mission) + Mission_GetRight(mission)) / 2,
                     (Mission_GetTop(mission) + Mission_GetBottom(mission)) / 2, 0, 8);
    self->state = 1;
    return 100;
}

ECO_STATE(1)(struct Mission* self)
{
    (void)self;
    return 100;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_TIMER1)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    ++self->rainRuns;
    self->lastRainTick = Mission_GetMissionTime(mission);
    if (Mission_PointExist(mission, 1))
        Mission_Rain(mission, Mission_GetPointX(mission, 1), Mission_GetPointY(mission, 1), 12, 2, 4, 2, 5);
    return 0;
}

ECO_FUNCTION(ECO_MISSION_FUNCTION_TIMER2)(struct Mission* self)
{
    eco_mission mission = ECO_OWNER(self);
    ++self->clearRuns;
    if (Mission_PointExist(mission, 2))
        Mission_KillArea(mission, 0x8000, Mission_GetPointX(mission, 2), Mission_GetPointY(mission, 2),
                         Mission_GetPointZ(mission, 2), 2);
    return 0;
}
