// The interface that compiled scripts are written against, as one table: the script types, every native in
// index order with its owner type, call kind, argument kinds, result and reference flag, and the enumeration
// constants. Registration, the script SDK header and the tests all read it from here, so a native's index is
// written down once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The 23 script types, in the order registration constructs them.
enum class EScriptTypeId : uint8_t {
    Int,
    String,
    Void,
    IntArray,
    Global,
    Object,
    Platoon,
    Campaign,
    Mission,
    Player,
    CampaignBase,
    Commandable,
    Unit,
    PlatoonMember,
    Vehicle8C00101,
    Vehicle4C00101,
    Vehicle1C00101,
    BasicObject,
    Vehicle,
    Vehicle10C00101,
    Vehicle20C00101,
    BuilderVehicle,
    BasicVehicle,
    Count
};
constexpr uint32_t kScriptTypeIdCount = static_cast<uint32_t>(EScriptTypeId::Count);

struct SScriptTypeInfo
{
    const char* name;   // as scripts and the SDK call it
    int32_t kind;       // EScriptTypeKind
    EScriptTypeId base; // Count: no base
    int32_t typeNumber; // -1: not in the global type list
};
const SScriptTypeInfo& GetScriptTypeInfo(EScriptTypeId id);

// Argument and result kinds are letters: i int, s string, v void (results only), a intArray, o object,
// p player, u unit, m platoonMember, and @ for the owner type itself (type support).
EScriptTypeId ScriptTypeOfLetter(char letter, EScriptTypeId owner);

enum class EScriptCall : char {
    Static = 'S',  // declared arguments only
    Member = 'M',  // the object of the owner type first, then the declared arguments
    Support = 'T', // type support: exactly its one declared argument
};

struct SScriptNativeRecord
{
    uint32_t index = 0;
    EScriptTypeId owner = EScriptTypeId::Global;
    EScriptCall call = EScriptCall::Member;
    bool reference = false;
    std::string name;
    std::string args;
    char result = 'v';

    // 32-bit words the native pops: declared + 1 for members, declared for statics, 1 for type support.
    uint32_t PopWords() const;
};

// All natives in index order (1240 entries, entry i has index i). The members of the four text families are
// made from their family's rule, not written out.
const std::vector<SScriptNativeRecord>& ScriptNativeRecords();

struct SScriptEnumConstant
{
    EScriptTypeId owner;
    const char* name;
    int32_t value;
};
// The 60 enumeration constants in registration order.
const std::vector<SScriptEnumConstant>& ScriptEnumConstants();
