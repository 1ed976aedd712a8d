// What the player natives share: their argument words, the side behind a handle and the script's texts.
#pragma once

#include "players/world_player.h"
#include "script/native_table.h"
#include "script/script_handles.h"
#include "script/script_machine.h"

#include <cstdint>
#include <string>

namespace player_natives {

inline uint32_t Word(const SScriptNativeCall& call, uint32_t i)
{
    return i < call.argCount ? call.args[i] : 0;
}

inline int32_t Int(const SScriptNativeCall& call, uint32_t i)
{
    return static_cast<int32_t>(Word(call, i));
}

// The part behind a handle; none for 0, a stale handle or an object of another kind.
inline CWorldPlayer* PartOf(uint32_t handle)
{
    return ScriptHandles().ToObjectAs<CWorldPlayer>(handle);
}

inline CWorldPlayer* Self(const SScriptNativeCall& call)
{
    return PartOf(Word(call, 0));
}

// A text argument; false for none or an unreadable one.
inline bool Text(const SScriptNativeCall& call, uint32_t i, std::string& out)
{
    out.clear();
    return Word(call, i) != 0 && ScriptHandles().ReadText(call.cpu, Word(call, i), out);
}

} // namespace player_natives

namespace player_natives {

// Whether a name a script gives may become a file name inside its folder: not empty, not absolute, no drive
// letter and no step up.
inline bool IsNameInsideFolder(const std::string& name)
{
    return !name.empty() && name.find("..") == std::string::npos && name.find(':') == std::string::npos &&
           name.front() != '\\' && name.front() != '/';
}

} // namespace player_natives
