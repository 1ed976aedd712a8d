// The throttle of a side's unit reports and talks: the game tick at which each of the 7 report kinds and 24
// talk messages was last let through, and the minimum interval in seconds of game time from the database.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CReportThrottle : public CStreamable
{
public:
    static constexpr int kReports = 7;
    static constexpr int kTalks = 24;

    CReportThrottle();

    // The 7 and then the 24 stamps, 124 bytes; loading looks the intervals up again.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // 1 when the kind may play now (its stamp then moves to now), else 0. Kinds outside the tables answer 0.
    int32_t AllowReport(int32_t kind);
    int32_t AllowTalk(int32_t number);

    int32_t reportStamps[kReports];
    int32_t talkStamps[kTalks];

private:
    void LookUpIntervals();
    static int32_t Allow(int32_t& stamp, int32_t interval);

    int32_t reportIntervals[kReports] = {};
    int32_t talkIntervals[kTalks] = {};
};
