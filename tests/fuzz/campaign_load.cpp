// The campaign block and the mission object's goal and briefing lists come back from saved games made on other
// machines. The first byte picks what the rest is read as: 0 the campaign block, 1 the goals and briefings.
// Whatever loads is saved and read again, and must give the same bytes.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "fuzz/fuzz_archive.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <class Load> bool LoadFrom(const uint8_t* data, size_t size, Load load)
{
    int32_t length = int32_t(size);
    void* block = std::malloc(size ? size : 1);
    if (size)
        std::memcpy(block, data, size);
    bool ok = false;
    {
        CArchive archive(new CMemoryStream(&block, &length, kStreamRead));
        ok = load(archive) && archive.GetState() == kStreamOk;
        archive.Close();
    }
    std::free(block);
    return ok;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    if ((control & 1) == 0) {
        if (LoadFrom(data, size, [](CArchive& a) { return LoadCampaign(a) == 1; })) {
            const std::vector<uint8_t> first = FuzzSaveWith([](CArchive& a) { Check(SaveCampaign(a) == 1); });
            Check(LoadFrom(first.data(), first.size(), [](CArchive& a) { return LoadCampaign(a) == 1; }));
            const std::vector<uint8_t> second = FuzzSaveWith([](CArchive& a) { Check(SaveCampaign(a) == 1); });
            Check(first == second);
        }
        EndCampaign();
        GetCampaignState() = CampaignState{};
        return 0;
    }
    CGoalArray goals;
    CStringList briefings;
    if (LoadFrom(data, size, [&](CArchive& a) { return goals.Load(a) && briefings.Load(a); })) {
        const std::vector<uint8_t> first = FuzzSaveWith([&](CArchive& a) {
            goals.Save(a);
            briefings.Save(a);
        });
        CGoalArray goals2;
        CStringList briefings2;
        Check(LoadFrom(first.data(), first.size(), [&](CArchive& a) { return goals2.Load(a) && briefings2.Load(a); }));
        const std::vector<uint8_t> second = FuzzSaveWith([&](CArchive& a) {
            goals2.Save(a);
            briefings2.Save(a);
        });
        Check(first == second);
    }
    return 0;
}
