// Captures plat::Log lines while a test runs.
#pragma once
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class LogCaptureTest : public testing::Test
{
protected:
    static std::vector<std::string>& Lines()
    {
        // The static outlives every test and is reachable from the sink lambda, which captures
        // nothing, so SetUp has to empty it before it installs the sink.
        static std::vector<std::string> lines;
        return lines;
    }
    void SetUp() override
    {
        Lines().clear();
        plat::SetLogSink([](const char* line) { Lines().emplace_back(line); });
    }
    void TearDown() override { plat::SetLogSink(nullptr); }
};
