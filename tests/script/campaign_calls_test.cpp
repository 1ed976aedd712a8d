// Timer periods and CallCampaignFunction: a period of 0 or below is off, and k = 8 reaches functions 19 and 22
// of modules that define them.
#include "script_test_modules.h"

#include "script/campaign_calls.h"
#include "script/script_handlers.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

namespace campaign_calls_test {

constexpr uint8_t kGuidCalls[16] = {0xCA, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST(ScriptTimers, APeriodOfZeroOrBelowIsOff)
{
    struct SCase
    {
        uint32_t tick;
        int32_t period;
        bool due;
    };
    // A timer is due when a positive period divides the tick, so tick 0 is due for any positive
    // period. The last case checks unsigned arithmetic: 0xFFFFFFFF is 2 * 0x7FFFFFFF + 1, which
    // leaves 1.
    for (const SCase& c : {SCase{0, 1, true}, SCase{7, 1, true}, SCase{40, 20, true}, SCase{41, 20, false},
                           SCase{0, 0, false}, SCase{20, 0, false}, SCase{20, -5, false}, SCase{0, INT32_MIN, false},
                           SCase{0, 0x7FFFFFFF, true}, SCase{0xFFFFFFFF, 0x7FFFFFFF, false}})
        EXPECT_EQ(IsScriptTimerDue(c.tick, c.period), c.due) << c.tick << " " << c.period;
}

// Functions 0 to 22 each record 100 * number + their fourth argument.
CScriptImage BuildRecorder()
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    for (uint32_t f = 0; f <= 22; ++f) {
        const auto entry = b.NewLabel();
        b.Bind(entry);
        // At entry the return address is at [esp] and five dwords follow, so the last one is at 4
        // * 5 = 20. It must be read before the push below moves ESP.
        b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 20, 4)); // d
        b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmImm32(static_cast<int32_t>(100 * f)));
        b.Emit(AsmIdPush, AsmReg(AsmEAX));
        b.CallNative(kTestNativeRecord);
        // Drops the same five dwords. The native has to take its own argument off the stack, since
        // nothing here does so after the call.
        b.Emit(AsmIdRet, AsmImm(20));
        b.SetFunction(f, entry);
    }
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

TEST(CampaignCalls, KFromZeroToEightReachesTheCampaignAndEveryMission)
{
    InstallScriptTestNatives();
    UnmountScriptFiles();
    MountScriptFile("Scripts\\Calls.eco", kGuidCalls, BuildRecorder());
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidCalls);
    ASSERT_NE(module, nullptr);
    CScriptObject* campaign = CScriptObject::Create(module, nullptr);
    // The empty middle slot must be skipped: three slots, but two mission records per call.
    CScriptObject* missions[3] = {CScriptObject::Create(module, nullptr), nullptr,
                                  CScriptObject::Create(module, nullptr)};
    module->Release();

    CallCampaignFunction(campaign, missions, 3, 0, 1, 2, 3, 4);
    // k = 0 reaches campaign function 11 once and mission function 14 twice, each adding the
    // fourth argument: 100 * 11 + 4 = 1104 and 100 * 14 + 4 = 1404.
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{1104, 1404, 1404}));
    ScriptTestRecord().clear();
    CallCampaignFunction(campaign, missions, 3, 7, 0, 0, 0, 9);
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{1809, 2109, 2109}));
    ScriptTestRecord().clear();
    CallCampaignFunction(campaign, missions, 3, 8, 0, 0, 0, 5);
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{1905, 2205, 2205}));
    for (int32_t k : {-1, 9, INT32_MAX}) {
        ScriptTestRecord().clear();
        CallCampaignFunction(campaign, missions, 3, k, 0, 0, 0, 1);
        EXPECT_TRUE(ScriptTestRecord().empty()) << "k = " << k << " calls nothing";
    }
    CallCampaignFunction(nullptr, nullptr, 0, 2, 0, 0, 0, 1); // no scripts at all
    // With these bases the largest k gives 11 + 8 = 19 and 14 + 8 = 22.
    EXPECT_EQ(kScriptCampaignFunctionCall0, 11u);
    EXPECT_EQ(kScriptMissionFunctionCall0, 14u);

    CScriptObject::Destroy(campaign);
    CScriptObject::Destroy(missions[0]);
    CScriptObject::Destroy(missions[2]);
    UnmountScriptFiles();
}

} // namespace
