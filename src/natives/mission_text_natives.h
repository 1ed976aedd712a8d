// What the mission's text natives do with a finished text: a briefing page, a goal's text, a world's console
// text. The text families call these after their shared step; the natives without extras live beside them.
#pragma once
#include "script/native_table.h"

#include <cstdint>

// Goal numbers from 0 to kMaxMissionGoals - 1; the goal natives report any other.
constexpr int32_t kMaxMissionGoals = 4096;

void AddBriefingStep(const SScriptNativeCall& call, const char* text);
void RegisterGoalStep(const SScriptNativeCall& call, const char* text);
void SetConsoleText2Step(const SScriptNativeCall& call, const char* text);
void SetConsoleTextCol2Step(const SScriptNativeCall& call, const char* text);
