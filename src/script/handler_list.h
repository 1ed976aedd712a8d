// The handlers that scripts implement and the game calls by number: each script type's own events and
// functions with their argument kinds and results. A type's numbers are its base types' handlers first, then
// its own in this order; registration adds them from here, and the handler-number header is written from it.
#pragma once

#include "script/native_list.h"

#include <cstdint>
#include <string>
#include <vector>

struct SScriptHandlerRecord
{
    EScriptTypeId owner;
    bool function;   // false: an event
    uint32_t number; // the number scripts and callers use (base types' handlers counted)
    std::string name;
    std::string args; // letters as in native_list.h
    char result;
};

// Every type's own events and functions, grouped by type, in number order within a type.
const std::vector<SScriptHandlerRecord>& ScriptHandlerRecords();
