// Turns a clang object for the script processor (ELF32 i386, -ffreestanding -fno-pic -fno-jump-tables) into a
// compiled script module. Calls to natives (the undefined symbols eco_native_<index>) become native fix-ups,
// references from code to static data become relocations, and the handler tables come from the symbols
// eco_event_<n>, eco_function_<n> and eco_state_<n>; eco_instance_size gives the instance size and a text
// eco_command_<n> the button text of event n's command. A module can
// hold no pointer outside its code, so anything else that needs one (a jump table, a pointer stored in data, a
// function pointer, position-independent code) is refused with a message.
#pragma once

#include "script/script_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// False with the reason in `error`; `out` is then left as it was.
bool LinkEcoFromElf(const uint8_t* data, size_t size, CScriptImage& out, std::string& error);

// A module file as the game reads it: the data-file header with the GUID (and the kind tag when not 0), then
// the module.
std::vector<uint8_t> MakeEcoFile(const CScriptImage& image, const uint8_t guid[16], uint32_t tag);
