/*
 * Lets a report or talk through once its interval in game seconds has passed since the last one
 * that was let through. The stamps are saved, while the intervals are derived from two database
 * records.
 */
#include "objectclasses/report_throttle.h"

#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "shell/tick_services.h"

CReportThrottle::CReportThrottle()
{
    for (int32_t& stamp : reportStamps)
        stamp = -10000;
    for (int32_t& stamp : talkStamps)
        stamp = -10000;
    LookUpIntervals();
}

void CReportThrottle::LookUpIntervals()
{
    // Without its record a table gets intervals of 0, which hold back no message whose stamp is
    // not in the future.
    const CRecordField* reports = ParDatabase().GetRecord(ParDatabase().GetSpecialValue(13));
    const CRecordField* talks = ParDatabase().GetRecord(ParDatabase().GetSpecialValue(14));
    for (int i = 0; i < kReports; ++i)
        reportIntervals[i] = reports ? reports->Word(i) : 0;
    for (int i = 0; i < kTalks; ++i)
        talkIntervals[i] = talks ? talks->Word(i) : 0;
}

bool CReportThrottle::Load(CStream& stream)
{
    for (int32_t& stamp : reportStamps)
        stream.ReadI32(stamp);
    for (int32_t& stamp : talkStamps)
        stream.ReadI32(stamp);
    LookUpIntervals();
    return true;
}

bool CReportThrottle::Save(CStream& stream)
{
    for (int32_t stamp : reportStamps)
        stream.WriteI32(stamp);
    for (int32_t stamp : talkStamps)
        stream.WriteI32(stamp);
    return true;
}

int32_t CReportThrottle::Allow(int32_t& stamp, int32_t interval)
{
    int32_t now = int32_t(CurrentGameTick());
    int32_t rate = GetGameRate() > 0 ? GetGameRate() : 1;
    // Whole seconds only: at a rate of 20, 59 ticks count as 2 seconds and an interval of 3 still
    // refuses. A refusal leaves the stamp alone, so repeated asking does not prolong the wait.
    int32_t seconds = int32_t((int64_t(now) - stamp) / rate);
    if (seconds < interval)
        return 0;
    stamp = now;
    return 1;
}

int32_t CReportThrottle::AllowReport(int32_t kind)
{
    return kind >= 0 && kind < kReports ? Allow(reportStamps[kind], reportIntervals[kind]) : 0;
}

int32_t CReportThrottle::AllowTalk(int32_t number)
{
    return number >= 0 && number < kTalks ? Allow(talkStamps[number], talkIntervals[number]) : 0;
}
