// What the script runtime offers: compiled modules loaded, linked and run in a sandboxed processor, their
// instances, the native table that game natives fill, and the tools that make modules.
#pragma once

#include "script/assembler.h"           // the x86 machine-code assembler
#include "script/campaign_calls.h"      // timer periods and CallCampaignFunction for the campaign and mission steps
#include "script/eco_linker.h"          // ELF32 i386 objects from clang to modules (the C script toolchain)
#include "script/handler_list.h"        // the events and functions each script type's scripts implement
#include "script/module_builder.h"      // CModuleBuilder: modules for tests and tools
#include "script/module_cache.h"        // loaded modules by file GUID
#include "script/native_list.h"         // the script interface table: types, natives by index, constants
#include "script/native_registration.h" // RegisterScriptNatives, native bindings and the not-built stub
#include "script/native_table.h"        // ScriptNativeTable: natives by index, filled in a fixed order
#include "script/runtime_natives.h"     // the runtime's own natives and value serializers
#include "script/script_cpu.h"          // CScriptCpu: the sandboxed 32-bit x86 processor
#include "script/script_error.h"        // "Error in script" reports
#include "script/script_handlers.h"     // handler numbers for the callers of scripts
#include "script/script_handles.h"      // object and text values as scripts see them
#include "script/script_image.h"        // CScriptImage: the "*.eco" module file, read, checked and written
#include "script/script_machine.h"      // the one processor of the run with its natives bound
#include "script/script_module.h"       // CScriptModule: a module loaded and linked
#include "script/script_object.h"       // CScriptObject: a running instance with its handlers
#include "script/script_references.h"   // references scripts take, counted per handle
#include "script/script_sdk.h"          // the SDK header and the handler header, written from the table
#include "script/script_type.h"         // CScriptType and its native, event and method descriptors
