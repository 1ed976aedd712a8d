/*
 * Builds and takes down the reference-counted graph of script types and their natives, methods and
 * events. A descriptor holds its return and argument types while a type's lists hold the
 * descriptors, so types can keep each other alive in cycles that plain releases would not free.
 * Registration hands new descriptors to a type and appends the type to one shared list. Teardown
 * walks that list to cut the links first, and only then drops the list's own references.
 */
#include "script/script_type.h"

#include "platform/log.h"

#include <cstring>
#include <utility>

namespace {

template <class T> void ReleaseInto(T*& field)
{
    // The field is emptied before the release, so a destructor that runs inside it sees null, and
    // a second call on the same field does nothing.
    if (T* held = std::exchange(field, nullptr))
        held->Release();
}

} // namespace

CScriptNative::CScriptNative(ScriptNativeFunction entry, int32_t staticFlag, const char* name, CScriptType* returnType,
                             std::initializer_list<CScriptType*> argTypes, int32_t argWords)
    : m_staticFlag(staticFlag)
{
    Describe(name, returnType, argTypes);
    // With two listed arguments and argWords left at -1, a static native pops 2 words and any
    // other pops 3. An argWords of 0 is taken as given.
    const uint32_t words = argWords >= 0 ? static_cast<uint32_t>(argWords)
                                         : static_cast<uint32_t>(m_argTypes.size()) + (staticFlag ? 0 : 1);
    m_nativeIndex = ScriptNativeTable().Add(name ? name : "", words, entry);
    if (m_nativeIndex < 0)
        plat::Log("Script: the native table is full; a native was not registered");
}

CScriptNative::CScriptNative(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes)
{
    Describe(name, returnType, argTypes);
}

void CScriptNative::Describe(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes)
{
    m_name = name ? name : "";
    m_returnType = returnType;
    // Without a return type the argument list stays empty, so the constructor then counts 0 words,
    // or 1 when the native is not static.
    if (returnType == nullptr)
        return;
    returnType->AddRef();
    for (CScriptType* type : argTypes) {
        if (type == nullptr)
            break;
        type->AddRef();
        m_argTypes.push_back(type);
    }
}

CScriptNative::~CScriptNative()
{
    for (CScriptType* type : m_argTypes)
        type->Release();
    ReleaseInto(m_returnType);
}

CScriptMemberList::~CScriptMemberList()
{
    for (CScriptNative* member : m_members)
        member->Release();
}

void CScriptMemberList::Append(CScriptNative* member)
{
    member->AddRef();
    m_members.push_back(member);
}

CScriptType::CScriptType(const char* name, int32_t kind) : m_kind(kind), m_name(name ? name : "") {}

CScriptType::CScriptType(int32_t kind) : m_kind(kind) {}

CScriptType::CScriptType(int32_t, CScriptType* elementType) : m_kind(kScriptTypeArray), m_elementType(elementType)
{
    if (elementType)
        elementType->AddRef();
}

CScriptType::~CScriptType()
{
    m_constants.clear();
    ReleaseInto(m_elementType);
    ReleaseInto(m_baseType);
    ReleaseLists();
}

void CScriptType::AddTo(CScriptMemberList*& list, CScriptNative* member)
{
    if (member == nullptr)
        return;
    if (list == nullptr)
        list = new CScriptMemberList();
    list->Append(member);
    // This must follow Append: dropping the creation reference before the list has its own would
    // free the member.
    member->Release();
}

CScriptType* CScriptType::AddNative(CScriptNative* native)
{
    AddTo(m_natives, native);
    return this;
}

CScriptType* CScriptType::AddMethod(CScriptNative* method)
{
    AddTo(m_methods, method);
    return this;
}

CScriptType* CScriptType::AddEvent(CScriptNative* event)
{
    AddTo(m_events, event);
    return this;
}

bool CScriptType::AddEnumConstant(const char* name, int32_t value)
{
    const char* text = name ? name : "";
    const size_t length = std::strlen(text);
    for (const SEnumConstant& constant : m_constants)
        if (size_t(constant.name.GetLength()) == length && std::memcmp(constant.name.c_str(), text, length) == 0)
            return false;
    m_constants.push_back({CString(text), value});
    return true;
}

void CScriptType::SetBaseType(CScriptType* base)
{
    // The new base is referenced before the old one is released, so setting the same base again
    // cannot free it in between.
    if (base)
        base->AddRef();
    ReleaseInto(m_baseType);
    m_baseType = base;
}

void CScriptType::ReleaseLists()
{
    ReleaseInto(m_natives);
    ReleaseInto(m_methods);
    ReleaseInto(m_events);
}

void CScriptType::ReleaseBase()
{
    ReleaseInto(m_baseType);
}

std::vector<CScriptType*>& ScriptTypeList()
{
    static std::vector<CScriptType*> list;
    return list;
}

void AppendScriptType(CScriptType* type)
{
    if (type == nullptr)
        return;
    type->AddRef();
    ScriptTypeList().push_back(type);
}

SScriptCommonTypes& ScriptCommonTypes()
{
    static SScriptCommonTypes types;
    return types;
}

void UnregisterScriptNatives()
{
    std::vector<CScriptType*>& list = ScriptTypeList();
    for (CScriptType* type : list) {
        // The list's own reference keeps each type alive through this pass, whatever its
        // descriptors let go.
        type->ReleaseLists();
        CScriptType* base = type->GetBaseType();
        if (base)
            base->AddRef(); // kept while its own links go, so the walk never reaches a freed type
        while (base) {
            base->ReleaseLists();
            // The next base is referenced before the link to it is cut, since that link may be the
            // last thing holding it. For a type with base A and A's base B, A loses its lists, B
            // is held, A drops B and is released, then B takes its turn.
            CScriptType* next = base->GetBaseType();
            if (next)
                next->AddRef();
            base->ReleaseBase();
            base->Release();
            base = next;
        }
        type->ReleaseBase();
    }
    // The shared list is emptied before the releases, so a destructor cannot meet a half-released
    // entry in it.
    std::vector<CScriptType*> types;
    types.swap(list);
    for (CScriptType* type : types)
        type->Release();
}
