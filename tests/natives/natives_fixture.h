// The world of the native tests: the active-object world with the script natives registered afresh.
#pragma once
#include "fixtures/active_fixture.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_type.h"

#include <gtest/gtest.h>

class NativesTest : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    static uint32_t H(CStreamable* object) { return ScriptHandles().FromObject(object); }
};
