/*
 * Assembles small 32-bit x86 script modules in memory for tests. Both builders set the instance
 * size, bind a label directly before the code it names, enter the labels in the event, function
 * and state tables, and let Finish turn the result into the image that is returned. Labels are
 * made before they are bound, and descriptions are added before the event rows that carry their
 * offsets.
 */
#include "script_test_modules.h"

#include <gtest/gtest.h>

CScriptImage BuildTestModule(int32_t tag)
{
    CModuleBuilder b;
    b.SetInstanceSize(24);
    const auto ev0 = b.NewLabel(), ev1 = b.NewLabel(), ev2 = b.NewLabel(), ev5 = b.NewLabel(), ev6 = b.NewLabel(),
               ev7 = b.NewLabel(), ev8 = b.NewLabel(), ev9 = b.NewLabel(), fn0 = b.NewLabel(), fn1 = b.NewLabel(),
               st0 = b.NewLabel(), st1 = b.NewLabel();

    b.Bind(ev0);
    EmitCallNative1(b, kTestNativeRecord, 900 + tag);
    EmitCallNative1(b, kTestNativeHook, 900 + tag);
    b.Emit(AsmIdRet, AsmImm(4));

    b.Bind(ev1);
    EmitSerializeWords(b, kTestNativeSerializeInt, {0, 1, 2, 3});
    EmitSerializeWords(b, kTestNativeSerializeCounted, {4});
    EmitSerializeWords(b, kTestNativeSerializeInt, {5});
    b.Emit(AsmIdRet, AsmImm(4));

    b.Bind(ev2);
    EmitLoadData(b);
    // On entry the return address is at ESP + 0 and a leading word at ESP + 4, so the argument is
    // at ESP + 8. EAX then serves both as the value stored at ECX + 12, word 3, and as the result;
    // the return pops the 8 bytes of both words.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdMov, AsmMem(AsmECX, 12, 4), AsmReg(AsmEAX));
    b.Emit(AsmIdRet, AsmImm(8));

    b.Bind(ev5);
    EmitReturn(b, tag, 0);

    b.Bind(ev6);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmAbs(0, 4));
    b.Emit(AsmIdRet, AsmImm(4));

    b.Bind(ev7);
    EmitCallNative1(b, kTestNativeHook, tag);
    EmitLoadData(b);
    EmitSetWord(b, 5, 77);
    EmitReturn(b, 1, 0);

    b.Bind(ev8);
    b.CallNative(kTestNativeMissing);
    EmitReturn(b, 5, 0);

    b.Bind(ev9);
    EmitSerializeWords(b, kTestNativeSerializeInt, {0});
    b.Emit(AsmIdRet, AsmImm(4));

    b.Bind(fn0);
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdAdd, AsmReg(AsmEAX), AsmImm32(tag));
    b.Emit(AsmIdRet, AsmImm(8));

    b.Bind(fn1);
    EmitReturnArg(b, 4, 4);

    b.Bind(st0);
    EmitLoadData(b);
    // Byte offset 8 is word 2. The other state adds 100 there, so the sum shows how often both
    // ran: 201 from zero means one run of this state and two of the other.
    b.Emit(AsmIdInc, AsmMem(AsmECX, 8, 4));
    EmitSetWord(b, 0, 1);
    EmitReturn(b, 3, 0);

    b.Bind(st1);
    EmitLoadData(b);
    b.Emit(AsmIdAdd, AsmMem(AsmECX, 8, 4), AsmImm32(100));
    EmitSetWord(b, 0, 0);
    EmitReturn(b, 0, 0);

    b.SetEvent(0, ev0);
    b.SetEvent(1, ev1);
    b.SetEvent(2, ev2);
    b.SetEvent(5, ev5);
    b.SetEvent(6, ev6);
    b.SetEvent(7, ev7);
    b.SetEvent(8, ev8);
    b.SetEvent(9, ev9);
    b.SetFunction(0, fn0);
    b.SetFunction(1, fn1);
    b.AddState(st0);
    b.AddState(st1);
    CScriptImage image;
    // An ASSERT macro would not compile here, as it returns without a value.
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

CScriptImage BuildCommandModule()
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    const auto ret = b.NewLabel();
    b.Bind(ret);
    EmitReturn(b, 0, 0);
    const uint32_t states =
        b.AddDescription(12, 77, 3, b.AddText("labelKey"),
                         {b.AddText("stateA"), b.AddText("stateB"), b.AddText("stateC")}, b.AddText("commandKey"));
    const uint32_t single = b.AddDescription(0, 5, 0, b.AddText("singleLabel"), {}, b.AddText("singleKey"));
    b.SetEvent(5, ret, states);
    b.SetEvent(6, ret, single);
    b.SetEventRow(7, SScriptEventRow{0, states, {}});
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}
