/*
 * Reads and writes one research record field by field and derives the cost and duration in force.
 * `Load` and `Save` must keep the same field order, since nothing in the record marks the fields.
 * Cost and time each pick one of two stored values by the number of session worlds, and a global
 * divisor then scales them.
 */
#include "objects/tech_record.h"

#include "objects/par_io.h"
#include "shell/session_services.h"

int32_t ResearchCostDivisor = 1;
int32_t ResearchTimeDivisor = 1;

namespace {

int32_t Divisor(int32_t value)
{
    // A divisor of 0 or below counts as 1, so the getters never divide by zero.
    return value > 0 ? value : 1;
}

} // namespace

bool CTechRecord::Load(CParReader& reader)
{
    *this = CTechRecord();
    if (!reader.ReadI32(Word1) || !reader.ReadI32(Side) || !reader.ReadI32(CostMultiWorld) ||
        !reader.ReadI32(CostSingleWorld) || !reader.ReadI32(TimeMultiWorld) || !reader.ReadI32(TimeSingleWorld))
        return false;
    if (!reader.ReadText(name, hasName) || !reader.ReadText(video, hasVideo) || !reader.ReadI32(Tab) ||
        !reader.ReadText(treeMesh, hasTreeMesh) || !reader.ReadI32(TreeMeshView) || !reader.ReadI32(RequiredCount))
        return false;
    if (RequiredCount <= 0)
        return true;
    // Each index takes four bytes: with 40 bytes left, a count of 11 is refused before `resize`
    // allocates for it.
    if (size_t(RequiredCount) > reader.Remaining() / 4) {
        reader.Fail("required research count " + std::to_string(RequiredCount) + " is more than the file can hold");
        return false;
    }
    Required.resize(size_t(RequiredCount));
    for (int32_t& index : Required)
        if (!reader.ReadI32(index))
            return false;
    return true;
}

void CTechRecord::Save(CParWriter& writer) const
{
    writer.WriteI32(Word1);
    writer.WriteI32(Side);
    writer.WriteI32(CostMultiWorld);
    writer.WriteI32(CostSingleWorld);
    writer.WriteI32(TimeMultiWorld);
    writer.WriteI32(TimeSingleWorld);
    writer.WriteText(name, hasName);
    writer.WriteText(video, hasVideo);
    writer.WriteI32(Tab);
    writer.WriteText(treeMesh, hasTreeMesh);
    writer.WriteI32(TreeMeshView);
    writer.WriteI32(RequiredCount);
    for (int32_t index : Required)
        writer.WriteI32(index);
}

int32_t CTechRecord::GetCost() const
{
    int32_t cost = CountSessionWorlds() < 2 ? CostSingleWorld : CostMultiWorld;
    return cost / Divisor(ResearchCostDivisor);
}

int32_t CTechRecord::GetTimeRaw() const
{
    return CountSessionWorlds() < 2 ? TimeSingleWorld : TimeMultiWorld;
}

int32_t CTechRecord::GetTimeTicks() const
{
    // Multiplied in 64 bits: a raw time of 2,000,000 with divisor 2 passes through 2,400,000,000,
    // beyond 32 bits, and ends at 1,200,000,000.
    return static_cast<int32_t>(int64_t(GetTimeRaw()) * 1200 / Divisor(ResearchTimeDivisor));
}
