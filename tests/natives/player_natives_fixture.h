// The small world of the player-native suites: the active-object session (a 64 by 64 world, sides 0 and 1)
// with the native table registered, vehicle and equipment types for designs made from names, and helpers to
// call a native as a script would and to read the report it printed.
#pragma once
#include "fixtures/active_fixture.h"
#include "objects/par_source.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class PlayerNativesTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override
    {
        // Chassis: slot masks in words 27 and 28, shield line in 24/25 with its top entry in 26, movement in 38,
        // terrain times in 31 to 37. Equipment: mount mask in word 15, non-zero word 16 carries sub-equipment.
        auto chassis = [](std::map<int, std::string> w) {
            w.emplace(14, "200");
            for (int i = 31; i <= 37; ++i)
                w.emplace(i, "40");
            return w;
        };
        std::string s = "class 1 5\n";
        s += "record \"Walker\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Walker", chassis({{27, "6"}}));
        s += "record \"Strider\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Strider",
                                                   chassis({{27, "6"}, {28, "6"}, {24, "\"ShieldA\""}, {26, "2"}}));
        s += "record \"Flier\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Flier", chassis({{38, "24"}}));
        s += "record \"Crawler\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Crawler", chassis({{38, "48"}}));
        s += "record \"Swimmer\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Swimmer", chassis({{38, "8"}}));
        s += "record \"AURUBU1\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Default1", chassis({}));
        s += "record \"KORUBU1\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Default2", chassis({}));
        s += "record \"SELUOB1\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Default3", chassis({{27, "6"}}));
        s += "record \"Tower\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Tower", {{14, "500"}});
        s += "class 1 6\n";
        s += "record \"Blaster\"\n" + ParTypeWords(0x102, 37, "Meshes\\Blaster", {{15, "2"}});
        s += "record \"Turret\"\n" + ParTypeWords(0x102, 37, "Meshes\\Turret", {{15, "4"}, {16, "2"}});
        s += "record \"Barrel\"\n" + ParTypeWords(0x102, 37, "Meshes\\Barrel", {{15, "2"}});
        s += "record \"Sight\"\n" + ParTypeWords(0x102, 37, "Meshes\\Sight", {{15, "3"}});
        s += "record \"SELSOB1\"\n" + ParTypeWords(0x102, 37, "Meshes\\SelGun", {{15, "2"}});
        return s;
    }
    void SetUp() override
    {
        ActiveTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        ClearTextConsole();
    }
    void TearDown() override
    {
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }

    static uint32_t H(const CStreamable* object) { return ScriptHandles().FromObject(object); }
    static uint32_t T(const std::string& text) { return ScriptHandles().FromText(text); }
    // Calls native `index` with the object and the script's words, checking the word count it pops.
    static uint32_t Call(uint32_t index, uint32_t object, std::vector<uint32_t> args = {})
    {
        args.insert(args.begin(), object);
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function) << index;
        if (!entry || !entry->function)
            return 0;
        EXPECT_EQ(entry->argWords, args.size()) << entry->name;
        return entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())});
    }
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    }
    // The report lines printed since the last call (and forgets them).
    static std::vector<std::string> Reports()
    {
        std::vector<std::string> lines;
        for (const std::string& line : GetTextConsoleLines())
            if (line.rfind("Error in script", 0) == 0)
                lines.push_back(line);
        ClearTextConsole();
        return lines;
    }
};
