/*
 * Generates two C/C++ headers as text from the interface tables: one that script authors compile
 * against and one by which the game names handler numbers. Both walk the type, constant, handler
 * and native records in table order, so the same tables give the same text. The small helpers turn
 * type letters and names into C spellings, and Prototype joins them into one declaration. Natives
 * are declared by index, with readable names added as macros on top, so a change to an index in
 * the table changes what existing script sources compile to.
 */
#include "script/script_sdk.h"

#include "script/handler_list.h"
#include "script/native_list.h"

#include <cctype>
#include <map>
#include <set>

namespace {

// Changes the first character only. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string Capital(const char* name)
{
    std::string out = name;
    if (!out.empty())
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::string Upper(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Spells one type letter of a native's record in C. Letters without a case of their own are looked
// up together with the owner, because some, such as the '@' that Prototype passes for self, depend
// on it.
std::string CType(char letter, EScriptTypeId owner)
{
    switch (letter) {
    case 'i':
        return "int";
    case 's':
        return "const char*";
    case 'v':
        return "void";
    case 'a':
        return "eco_intArray";
    default:
        return std::string("eco_") + GetScriptTypeInfo(ScriptTypeOfLetter(letter, owner)).name;
    }
}

// A member native with index 12, result 'i' and arguments "si" becomes "ECO_NATIVE int
// eco_native_12(eco_T self, const char* a0, int a1);", T being its owner's type name. With stdcall
// the callee removes the arguments, so the parameter list must match the native exactly.
std::string Prototype(const SScriptNativeRecord& r)
{
    std::string result = CType(r.result, r.owner);
    std::string params;
    auto add = [&params](const std::string& p) { params += (params.empty() ? "" : ", ") + p; };
    if (r.call == EScriptCall::Support) {
        // Support natives take one object, whose type is the first argument letter, so their
        // records must have one.
        const std::string type = CType(r.args[0], r.owner);
        if (r.name == "Serialize") {
            // Serialize gets the variable's address rather than its value, since loading has to
            // store a new handle there.
            add(type + "* variable");
        } else {
            add(type + " object");
            if (r.name == "AddRef")
                result = type; // answers its argument
        }
    } else {
        // The object goes in front of the listed arguments and is not itself in r.args, so a0 is
        // still the first listed one.
        if (r.call == EScriptCall::Member)
            add(CType('@', r.owner) + " self");
        for (size_t k = 0; k < r.args.size(); ++k)
            add(CType(r.args[k], r.owner) + " a" + std::to_string(k));
    }
    // In C, empty parentheses would leave the parameters unspecified and let a call pass anything;
    // "void" makes the compiler reject that.
    if (params.empty())
        params = "void";
    return "ECO_NATIVE " + result + " eco_native_" + std::to_string(r.index) + "(" + params + ");";
}

} // namespace

std::string WriteScriptSdkHeader()
{
    std::string out;
    // Several macros mirror the instance layout of CScriptObject. ECO_OWNER steps back three
    // words, 12 bytes, from the data to the header's first word, the owner handle.
    // ECO_INSTANCE_HEADER names data words 0 and 1 and gives the 8 bytes an instance needs at
    // least. ECO_PASTE works in two steps so that a handler-number macro given as n is expanded
    // before it is joined to the name.
    out +=
        "/* The script interface for scripts compiled with clang for the game's script processor:\n"
        "   clang -target i386-unknown-none-elf -ffreestanding -fno-pic -fno-jump-tables -c script.c\n"
        "   and then ecolink. Written by \"ecolink sdk\" from the game's interface table. */\n"
        "#ifndef VANTREL_SCRIPT_SDK_H\n#define VANTREL_SCRIPT_SDK_H\n\n"
        "#define ECO_NATIVE __attribute__((stdcall))\n"
        "#define ECO_PASTE2(a, b) a##b\n#define ECO_PASTE(a, b) ECO_PASTE2(a, b)\n"
        "/* Handlers: ECO_EVENT(n)(struct my_vars* self, ...) { ... } and the same for functions and states. */\n"
        "#define ECO_EVENT(n) __attribute__((stdcall)) int ECO_PASTE(eco_event_, n)\n"
        "#define ECO_FUNCTION(n) __attribute__((stdcall)) int ECO_PASTE(eco_function_, n)\n"
        "/* A state handler answers the number of ticks to wait before the next state step. */\n"
        "#define ECO_STATE(n) __attribute__((stdcall)) int ECO_PASTE(eco_state_, n)\n"
        "/* The text of a command's button: ECO_COMMAND(n) = \"Move\"; (no button for a handled event without one). "
        "*/\n"
        "#define ECO_COMMAND(n) const char ECO_PASTE(eco_command_, n)[]\n"
        "/* An option row of the set-up screen on event n (a game type's): ECO_OPTION(n) = "
        "\"Label\\0First\\0Second\";\n"
        "   the state it shows is the instance variable ECO_OPTION_VARIABLE(n) = ECO_OFFSET(type, field); the event\n"
        "   receives the state chosen. */\n"
        "#define ECO_OPTION(n) const char ECO_PASTE(eco_option_, n)[]\n"
        "#define ECO_OPTION_VARIABLE(n) const unsigned int ECO_PASTE(eco_option_variable_, n)\n"
        "#define ECO_OFFSET(type, field) __builtin_offsetof(type, field)\n"
        "/* The instance variables: a struct that starts with ECO_INSTANCE_HEADER, named once with ECO_INSTANCE. */\n"
        "#define ECO_INSTANCE_HEADER int state; int word1;\n"
        "#define ECO_INSTANCE(type) const unsigned int eco_instance_size = sizeof(type)\n"
        "/* The object that owns the instance (the mission object, the unit, ...): member natives act on it. */\n"
        "#define ECO_OWNER(vars) (((const unsigned int*)(vars))[-3])\n\n";
    out += "/* Values of the script types: objects are handles, 0 for none. */\n";
    for (uint32_t i = 0; i < kScriptTypeIdCount; ++i) {
        const SScriptTypeInfo& info = GetScriptTypeInfo(EScriptTypeId(i));
        // Only types of kind 0 become handle typedefs. They must precede the prototypes, which use
        // these names.
        if (info.kind == 0)
            out += std::string("typedef unsigned int eco_") + info.name + ";\n";
    }
    out += "typedef int* eco_intArray;\n\n";

    out += "/* Enumeration constants. */\n";
    for (const SScriptEnumConstant& c : ScriptEnumConstants())
        out += std::string("#define ") + c.name + " " + std::to_string(c.value) + "\n";

    out += "\n/* Handler numbers. */\n";
    // An event "Move" with number 5 of a type "unit" gives "#define ECO_UNIT_EVENT_MOVE 5".
    for (const SScriptHandlerRecord& h : ScriptHandlerRecords())
        out += "#define ECO_" + Upper(GetScriptTypeInfo(h.owner).name) + (h.function ? "_FUNCTION_" : "_EVENT_") +
               Upper(h.name) + " " + std::to_string(h.number) + "\n";

    out += "\n/* Natives by index; a module calls them only by index. Members take their object first. */\n";
    std::map<std::string, int> names;
    std::set<std::string> signatures;
    auto alias = [](const SScriptNativeRecord& r) { return Capital(GetScriptTypeInfo(r.owner).name) + "_" + r.name; };
    // Names are counted in a pass of their own, so that the first of several natives sharing a
    // name already gets a suffix below.
    for (const SScriptNativeRecord& r : ScriptNativeRecords())
        ++names[alias(r)];
    for (const SScriptNativeRecord& r : ScriptNativeRecords()) {
        out += Prototype(r) + "\n";
        std::string name = alias(r);
        // Suppose Unit_Get occurs three times, with arguments "i", none, and "i" again at index
        // 40. The macros become Unit_Get_i, Unit_Get_v and Unit_Get_i_40. A name that occurs once
        // stays plain, so adding an overload to the table renames the macro scripts already use.
        if (names[name] > 1) {
            name += "_" + (r.args.empty() ? std::string("v") : r.args);
            if (!signatures.insert(name).second)
                name += "_" + std::to_string(r.index); // same name and arguments twice
        }
        out += "#define " + name + " eco_native_" + std::to_string(r.index) + "\n";
    }

    // Left out unless the script defines the macro before including the header. The functions are
    // not static, so only one source file of a module should ask for them. The last #endif closes
    // the include guard opened at the top.
    out += "\n#ifdef ECO_WITH_MEMORY_FUNCTIONS\n"
           "/* The compiler may call these for copies and fills; a module must carry its own. */\n"
           "void* memcpy(void* d, const void* s, unsigned int n)\n"
           "{\n    unsigned char* o = d;\n    const unsigned char* i = s;\n    while (n--)\n        *o++ = *i++;\n"
           "    return d;\n}\n"
           "void* memset(void* d, int v, unsigned int n)\n"
           "{\n    unsigned char* o = d;\n    while (n--)\n        *o++ = (unsigned char)v;\n    return d;\n}\n"
           "#endif\n\n#endif\n";
    return out;
}

// The same records as the SDK's handler numbers, but in the game's own spelling: the event "Move"
// of "unit" gives kScriptUnitEventMove. Since the stored header must equal this text, a change to
// the wording here means writing that header again.
std::string WriteScriptHandlerHeader()
{
    std::string out;
    out += "// The numbers by which the game calls script handlers (CScriptObject::CallEvent and CallFunction): each\n"
           "// script type's own events and functions. Written by \"ecolink handlers\" from the handler table; a test\n"
           "// keeps this file and the table equal.\n"
           "#pragma once\n\n#include <cstdint>\n\n// clang-format off\nenum : uint32_t {\n";
    for (const SScriptHandlerRecord& h : ScriptHandlerRecords())
        out += "    kScript" + Capital(GetScriptTypeInfo(h.owner).name) + (h.function ? "Function" : "Event") + h.name +
               " = " + std::to_string(h.number) + ",\n";
    out += "};\n// clang-format on\n\n"
           "// Unit and platoon scripts run an order as the event of its code.\n"
           "constexpr uint32_t kScriptFirstOrderEvent = 5;\nconstexpr uint32_t kScriptLastOrderEvent = 124;\n";
    return out;
}
