// The modules the runtime tests share, made with the module builder.
#pragma once

#include "fixtures/script_fixture.h"
#include "script/script_image.h"

#include <cstdint>

// A unit-like script; `tag` tells modules apart. Instance size 24 (words 0 to 5).
//  event 0 (): Record(900 + tag), then Hook(900 + tag)
//  event 1 (): Serialize int words 0 to 3, then counted object word 4, then int word 5
//  event 2 (a): word 3 = a, result a      event 5 (): result tag
//  event 6 (): read through address 0     event 7 (): Hook(tag), then word 5 = 77, result 1
//  event 8 (): calls native 3 (none)      event 9 (): Serialize int word 0
//  function 0 (a): a + tag                function 1 (a, b, c, d): d
//  state 0: word 2 += 1, word 0 = 1, wait 3      state 1: word 2 += 100, word 0 = 0, wait 0
CScriptImage BuildTestModule(int32_t tag);

// Command descriptions: event 5 has states "stateA", "stateB", "stateC" kept in data word 3 (value 77, flags 3,
// label "labelKey", command "commandKey"); event 6 is a command without states ("singleKey", value 5); event 7
// has no handler but a description offset; the rest have none.
CScriptImage BuildCommandModule();

constexpr uint8_t kGuidA[16] = {0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr uint8_t kGuidB[16] = {0xB2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
constexpr uint8_t kGuidC[16] = {0xC3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
