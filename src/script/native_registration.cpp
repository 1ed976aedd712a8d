/*
 * Builds the script interface from the record tables. Bindings arrive first and wait in an array
 * of their own; RegisterScriptNatives then constructs the types, gives each native record a
 * function, and adds handlers, constants, base links and type numbers in that order. Construction
 * order decides the native indexes, so the loops must follow the tables. Once registration's own
 * references are released, GetScriptType finds types again through the type list, the common types
 * and the base links, and the handler queries walk those same links.
 */
#include "script/native_registration.h"

#include "platform/log.h"
#include "script/handler_list.h"
#include "script/runtime_natives.h"
#include "script/script_image.h"
#include "script/script_references.h"
#include "script/script_type.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

using enum EScriptTypeId;

// Created on first use, because bindings come from static initialisers of other source files,
// whose order is not fixed. A null entry means that nothing was bound.
std::array<ScriptNativeFunction, kScriptNativeCount>& Bindings()
{
    static std::array<ScriptNativeFunction, kScriptNativeCount> bindings{};
    return bindings;
}

uint32_t NativeNop(const SScriptNativeCall&)
{
    return 0;
}

uint32_t NativeReturnArgument(const SScriptNativeCall& call)
{
    return call.argCount > 0 ? call.args[0] : 0;
}

// A missing argument reads as 0.
int32_t ArgInt(const SScriptNativeCall& call, uint32_t k)
{
    return k < call.argCount ? static_cast<int32_t>(call.args[k]) : 0;
}

// Approximate distance between two cells: the larger difference plus half the smaller.
uint32_t NativeDistance(const SScriptNativeCall& call)
{
    // The subtraction is done in 64 bits, since the difference of two 32-bit values can overflow
    // 32. Cells (1, 2) and (11, 8) give differences of 10 and 6, so the result is 10 + 3 = 13.
    const int64_t dx = std::llabs(int64_t(ArgInt(call, 0)) - ArgInt(call, 2));
    const int64_t dy = std::llabs(int64_t(ArgInt(call, 1)) - ArgInt(call, 3));
    const int64_t big = dx > dy ? dx : dy;
    const int64_t small = dx > dy ? dy : dx;
    return static_cast<uint32_t>(big + small / 2);
}

// The functions of the runtime itself; every other native is the owning subsystem's, or not built yet.
ScriptNativeFunction RuntimeFunction(const SScriptNativeRecord& r)
{
    // Type support is told apart by name: Serialize first, then AddRef, and any other name counts
    // as the release.
    if (r.call == EScriptCall::Support) {
        if (r.name == "Serialize") {
            if (r.owner == Global)
                return &NativeSerializeScriptInt;
            if (r.owner == Player)
                return &NativeSerializeScriptObject;
            if (r.owner == Campaign || r.owner == Mission)
                return &NativeNop; // one object of its kind: nothing to save
            return &NativeSerializeScriptTrackedObject;
        }
        if (r.owner == Player) // players are not counted
            return r.name == "AddRef" ? &NativeReturnArgument : &NativeNop;
        return r.name == "AddRef" ? &NativeScriptAddRefTracked : &NativeScriptReleaseTracked;
    }
    // The two prints share a name, so the argument letters choose between them.
    if (r.name == "Print")
        return r.args == "i" ? &NativeScriptPrintInt : &NativeScriptPrintText;
    if (r.name == "ScriptRand")
        return &NativeScriptRand;
    if (r.name == "Distance")
        return &NativeDistance;
    if (r.name.starts_with("Nop"))
        return &NativeNop;
    // Null lets registration fall back to NativeNotBuilt.
    return nullptr;
}

// CScriptNative takes its argument types as an initializer list.
template <size_t... I>
CScriptNative* MakeNative(ScriptNativeFunction f, int32_t staticFlag, const char* name, CScriptType* result,
                          const std::vector<CScriptType*>& args, int32_t words, std::index_sequence<I...>)
{
    // An initializer list needs its length at compile time, so the index pack spells out args[0],
    // args[1] and so on. The pack must be exactly as long as args.
    return new CScriptNative(f, staticFlag, name, result, {args[I]...}, words);
}

template <size_t... I>
CScriptNative* MakeHandler(bool function, const char* name, CScriptType* result, const std::vector<CScriptType*>& args,
                           std::index_sequence<I...>)
{
    if (function)
        return new CScriptMethod(name, result, {args[I]...});
    return new CScriptEvent(name, result, {args[I]...});
}

// Makers exist for 0 to 15 arguments. They are picked by args.size() without a range check, so
// raise this before a record gets a sixteenth argument.
constexpr size_t kMaxArgs = 16;

// Entry N of the array is a maker for exactly N arguments, which turns a count known only at run
// time into a compile-time one. The lambdas capture nothing, so they convert to plain function
// pointers.
template <size_t... N> auto NativeMakers(std::index_sequence<N...>)
{
    using Maker = CScriptNative* (*)(ScriptNativeFunction, int32_t, const char*, CScriptType*,
                                     const std::vector<CScriptType*>&, int32_t);
    return std::array<Maker, sizeof...(N)>{
        [](ScriptNativeFunction f, int32_t s, const char* n, CScriptType* r, const std::vector<CScriptType*>& a,
           int32_t w) { return MakeNative(f, s, n, r, a, w, std::make_index_sequence<N>{}); }...};
}

template <size_t... N> auto HandlerMakers(std::index_sequence<N...>)
{
    using Maker = CScriptNative* (*)(bool, const char*, CScriptType*, const std::vector<CScriptType*>&);
    return std::array<Maker, sizeof...(N)>{
        [](bool f, const char* n, CScriptType* r, const std::vector<CScriptType*>& a) {
            return MakeHandler(f, n, r, a, std::make_index_sequence<N>{});
        }...};
}

struct SBuild
{
    // Plain pointers, indexed by type id; they are valid through registration because each type's
    // creation reference is released only at its end.
    std::array<CScriptType*, kScriptTypeIdCount> types{};

    CScriptType* Type(EScriptTypeId id) const { return types[static_cast<uint32_t>(id)]; }

    // The owner is passed along because the letter @ stands for it.
    std::vector<CScriptType*> ArgTypes(const std::string& letters, EScriptTypeId owner) const
    {
        std::vector<CScriptType*> out;
        for (char c : letters)
            out.push_back(Type(ScriptTypeOfLetter(c, owner)));
        return out;
    }
};

} // namespace

bool BindScriptNative(uint32_t index, ScriptNativeFunction function)
{
    if (index >= kScriptNativeCount)
        return false;
    // Kept apart from the native table, so a binding survives Clear and applies again at the next
    // registration. One made after registration has no effect until then.
    Bindings()[index] = function;
    return true;
}

uint32_t NativeNotBuilt(const SScriptNativeCall& call)
{
    // Never reset, so an index is reported once per program run, even across repeated
    // registrations. The lock covers both the test and the mark.
    static std::array<bool, kScriptNativeCount> told{};
    static std::mutex guard;
    const std::lock_guard lock(guard);
    if (call.index < kScriptNativeCount && !told[call.index]) {
        told[call.index] = true;
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(call.index);
        plat::Log("Script: native %u (%s) is not built; it answers 0", call.index, entry ? entry->name.c_str() : "?");
    }
    return 0;
}

bool RegisterScriptNatives()
{
    // A non-empty type list is the sign that a registration stands.
    if (!ScriptTypeList().empty()) {
        plat::Log("Script: natives are registered already; registration skipped");
        return false;
    }
    // A session started again after its tear-down: the table is rebuilt in the same order, so every index (and
    // every trap address linked code calls) stays what it was.
    ScriptNativeTable().Clear();
    static const auto nativeMakers = NativeMakers(std::make_index_sequence<kMaxArgs>{});
    static const auto handlerMakers = HandlerMakers(std::make_index_sequence<kMaxArgs>{});

    SBuild b;
    // Types, in construction order; each holds its creation reference until the end of registration.
    b.types[uint32_t(Int)] = new CScriptType(GetScriptTypeInfo(Int).name, kScriptTypeInt);
    // Starts at 1 because Int is built above: the array type takes it as a constructor argument.
    for (uint32_t i = 1; i < kScriptTypeIdCount; ++i) {
        const SScriptTypeInfo& info = GetScriptTypeInfo(EScriptTypeId(i));
        if (info.kind == kScriptTypeArray)
            b.types[i] = new CScriptType(0, b.Type(Int));
        else
            b.types[i] = new CScriptType(info.name, info.kind);
    }

    // Natives in index order: the order of construction is the interface.
    for (const SScriptNativeRecord& r : ScriptNativeRecords()) {
        // A subsystem's binding wins over the runtime's own function, and the stub fills what is
        // left, so no native is registered with a null function.
        ScriptNativeFunction function = Bindings()[r.index];
        if (function == nullptr)
            function = RuntimeFunction(r);
        if (function == nullptr)
            function = &NativeNotBuilt;
        const std::vector<CScriptType*> args = b.ArgTypes(r.args, r.owner);
        // The maker is chosen by the declared arguments, while the word count also includes the
        // object of a member call: a member with two declared arguments uses maker 2 and pops 3
        // words.
        CScriptNative* native = nativeMakers[args.size()](function, r.call == EScriptCall::Static ? 1 : 0,
                                                          r.name.c_str(), b.Type(ScriptTypeOfLetter(r.result, r.owner)),
                                                          args, static_cast<int32_t>(r.PopWords()));
        native->referenceFlag = r.reference ? 1 : 0;
        // The native has its index from construction; a mismatch is only logged and registration
        // goes on.
        if (native->GetNativeIndex() != static_cast<int32_t>(r.index))
            plat::Log("Script: native %s took index %d in place of %u", r.name.c_str(), native->GetNativeIndex(),
                      r.index);
        b.Type(r.owner)->AddNative(native);
    }

    // Events and functions in number order, which is their add order.
    for (const SScriptHandlerRecord& h : ScriptHandlerRecords()) {
        const std::vector<CScriptType*> args = b.ArgTypes(h.args, h.owner);
        CScriptNative* handler =
            handlerMakers[args.size()](h.function, h.name.c_str(), b.Type(ScriptTypeOfLetter(h.result, h.owner)), args);
        if (h.function)
            b.Type(h.owner)->AddMethod(handler);
        else
            b.Type(h.owner)->AddEvent(handler);
    }

    for (const SScriptEnumConstant& c : ScriptEnumConstants())
        b.Type(c.owner)->AddEnumConstant(c.name, c.value);

    // Bases are linked only after all types exist, since a base can have the higher id: Object is
    // built before its base Commandable.
    for (uint32_t i = 0; i < kScriptTypeIdCount; ++i) {
        const SScriptTypeInfo& info = GetScriptTypeInfo(EScriptTypeId(i));
        if (info.base != EScriptTypeId::Count)
            b.types[i]->SetBaseType(b.Type(info.base));
        b.types[i]->SetTypeNumber(info.typeNumber);
    }
    // Seven types stay out of this list: Int, String, Void, IntArray, Global, CampaignBase and
    // Commandable. GetScriptType reaches those by other routes, so a type taken out here needs a
    // route there.
    for (EScriptTypeId id :
         {Object, Unit, Platoon, Campaign, Mission, Player, Vehicle8C00101, Vehicle4C00101, Vehicle1C00101, BasicObject,
          Vehicle, Vehicle10C00101, Vehicle20C00101, BuilderVehicle, BasicVehicle, PlatoonMember})
        AppendScriptType(b.Type(id));

    // Filled before the release loop, as Int, String and IntArray are not in the type list and are
    // looked up from here later.
    SScriptCommonTypes& common = ScriptCommonTypes();
    common.intType = b.Type(Int);
    common.stringType = b.Type(String);
    common.intArrayType = b.Type(IntArray);
    // Registration's own references go; the lists, links and holders keep what lives on.
    for (CScriptType* type : b.types)
        type->Release();
    return true;
}

CScriptType* GetScriptType(EScriptTypeId id)
{
    auto numbered = [](int32_t number) -> CScriptType* {
        for (CScriptType* type : ScriptTypeList())
            if (type->GetTypeNumber() == number)
                return type;
        return nullptr;
    };
    // Also protects the cases below, which follow the result of a nested call without testing it.
    if (ScriptTypeList().empty())
        return nullptr;
    switch (id) {
    case Int:
        return static_cast<CScriptType*>(ScriptCommonTypes().intType.Get());
    case String:
        return static_cast<CScriptType*>(ScriptCommonTypes().stringType.Get());
    case IntArray:
        return static_cast<CScriptType*>(ScriptCommonTypes().intArrayType.Get());
    case Commandable:
        // Object derives from Commandable and Commandable from Global, so each is found one base
        // link up from the other.
        return GetScriptType(Object)->GetBaseType();
    case Global:
        return GetScriptType(Commandable)->GetBaseType();
    case CampaignBase:
        return GetScriptType(Campaign)->GetBaseType();
    case Void: {
        // Void is in no list and is nobody's base here, so it is taken from the return type of
        // Global's first event. That event must therefore go on returning void.
        CScriptMemberList* events = GetScriptType(Global)->GetEvents();
        return events && !events->GetMembers().empty() ? events->GetMembers()[0]->GetReturnType() : nullptr;
    }
    default:
        return numbered(GetScriptTypeInfo(id).typeNumber);
    }
}

namespace {

// Recurses to the root before adding a type's own members, so inherited handlers keep their
// numbers: with three events in the bases, a type's first own event is number 3.
std::vector<CScriptNative*> Handlers(const CScriptType* type, CScriptMemberList* (CScriptType::*list)() const)
{
    if (type == nullptr)
        return {};
    std::vector<CScriptNative*> out = Handlers(type->GetBaseType(), list);
    if (CScriptMemberList* own = (type->*list)())
        out.insert(out.end(), own->GetMembers().begin(), own->GetMembers().end());
    return out;
}

} // namespace

std::vector<CScriptNative*> GetScriptEvents(const CScriptType* type)
{
    return Handlers(type, &CScriptType::GetEvents);
}

std::vector<CScriptNative*> GetScriptFunctions(const CScriptType* type)
{
    return Handlers(type, &CScriptType::GetMethods);
}
