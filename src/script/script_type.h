// The description of the interface that compiled scripts are written against: script types with their natives,
// methods (function handlers) and events in the order they were added, base types and enumeration constants.
// Registration builds them once at start-up; at run time only the native table they fill matters, and the
// add order from which the event and function numbers of each script type follow.
#pragma once

#include "foundation/object_base.h"
#include "foundation/string.h"
#include "script/native_table.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class CScriptType;

// A native, method or event: name, return type and argument types (each held with a reference).
class CScriptNative : public CRefObject
{
public:
    // A native: the argument types are read up to the first none, and only when a return type is given. The
    // native is appended to the native table; its index is the table's size before. It pops its listed
    // arguments, plus the object it acts on when it is not static, unless argWords says otherwise.
    CScriptNative(ScriptNativeFunction entry, int32_t staticFlag, const char* name, CScriptType* returnType,
                  std::initializer_list<CScriptType*> argTypes = {}, int32_t argWords = -1);
    ~CScriptNative() override;

    const CString& GetName() const { return m_name; }
    CScriptType* GetReturnType() const { return m_returnType; }
    const std::vector<CScriptType*>& GetArgTypes() const { return m_argTypes; }
    int32_t GetNativeIndex() const { return m_nativeIndex; }
    int32_t GetStaticFlag() const { return m_staticFlag; }
    int32_t referenceFlag = 0;

protected:
    // Events and methods: the same fields, the native table left alone.
    CScriptNative(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes);

private:
    void Describe(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes);

    CString m_name;
    CScriptType* m_returnType = nullptr;
    std::vector<CScriptType*> m_argTypes;
    int32_t m_nativeIndex = -1;
    int32_t m_staticFlag = 0;
};

// An event handler that scripts of a type implement.
class CScriptEvent : public CScriptNative
{
public:
    CScriptEvent(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes = {})
        : CScriptNative(name, returnType, argTypes)
    {
    }
};

// A function handler that scripts of a type implement.
class CScriptMethod : public CScriptNative
{
public:
    CScriptMethod(const char* name, CScriptType* returnType, std::initializer_list<CScriptType*> argTypes = {})
        : CScriptNative(name, returnType, argTypes)
    {
    }
};

// Descriptors in add order, each held with a reference.
class CScriptMemberList : public CRefObject
{
public:
    ~CScriptMemberList() override;
    void Append(CScriptNative* member);
    const std::vector<CScriptNative*>& GetMembers() const { return m_members; }

private:
    std::vector<CScriptNative*> m_members;
};

enum EScriptTypeKind : int32_t {
    kScriptTypeObject = 0, // object or scope type
    kScriptTypeInt = 1,
    kScriptTypeString = 2,
    kScriptTypeVoid = 3,
    kScriptTypeArray = 5,
};

class CScriptType : public CRefObject
{
public:
    CScriptType(const char* name, int32_t kind);
    explicit CScriptType(int32_t kind);
    // An array of elementType (held with a reference); the first word is ignored.
    CScriptType(int32_t ignored, CScriptType* elementType);
    ~CScriptType() override;

    // Append the descriptor to the type's list of that kind (made on first use), which then is its only owner:
    // the caller's creation reference is dropped. Return the type itself, so registration chains them.
    CScriptType* AddNative(CScriptNative* native);
    CScriptType* AddMethod(CScriptNative* method);
    CScriptType* AddEvent(CScriptNative* event);
    // False (nothing added) when the type has a constant of exactly that name (case counts).
    bool AddEnumConstant(const char* name, int32_t value);

    void SetBaseType(CScriptType* base);
    void SetTypeNumber(int32_t number) { m_typeNumber = number; }
    // Releases the natives, methods and events lists and the base link (teardown breaks the cycles here).
    void ReleaseLists();
    void ReleaseBase();

    int32_t GetKind() const { return m_kind; }
    int32_t GetValueSize() const { return m_valueSize; }
    const CString& GetName() const { return m_name; }
    CScriptMemberList* GetNatives() const { return m_natives; }
    CScriptMemberList* GetMethods() const { return m_methods; }
    CScriptMemberList* GetEvents() const { return m_events; }
    CScriptType* GetBaseType() const { return m_baseType; }
    CScriptType* GetElementType() const { return m_elementType; }
    int32_t GetTypeNumber() const { return m_typeNumber; }
    struct SEnumConstant
    {
        CString name;
        int32_t value;
    };
    const std::vector<SEnumConstant>& GetEnumConstants() const { return m_constants; }

private:
    static void AddTo(CScriptMemberList*& list, CScriptNative* member);

    int32_t m_kind = 0;
    int32_t m_valueSize = 4;
    CString m_name;
    CScriptMemberList* m_natives = nullptr;
    CScriptMemberList* m_methods = nullptr;
    CScriptMemberList* m_events = nullptr;
    CScriptType* m_baseType = nullptr;
    CScriptType* m_elementType = nullptr;
    int32_t m_typeNumber = -1;
    std::vector<SEnumConstant> m_constants;
};

// The numbered script types in append order, each held with a reference.
std::vector<CScriptType*>& ScriptTypeList();
// Appends a type to ScriptTypeList with a reference.
void AppendScriptType(CScriptType* type);

// The types registration uses as common argument and return types, released at program exit.
struct SScriptCommonTypes
{
    CRefHolder intType;
    CRefHolder stringType;
    CRefHolder intArrayType;
};
SScriptCommonTypes& ScriptCommonTypes();

// Takes the types and their descriptors down: lists and base links first (they reference each other), then
// every type of ScriptTypeList. The native table keeps its entries.
void UnregisterScriptNatives();
