// A script module: one compiled script file loaded into the script processor and linked (calls bound to the
// natives, static-data references made real, handler offsets turned into guest addresses), shared by every
// script instance of that script through a reference count, and found again by its file's GUID in the module
// cache. It keeps the image exactly as read beside the linked one, so a saved game stores the module whole and
// never depends on the file it was started with.
#pragma once

#include "script/script_image.h"

#include <cstdint>

class CStream;

class CScriptModule : public CScriptImage
{
public:
    static constexpr uint32_t kClassId = 0x20004;
    // A replacement for loading by GUID (test fakes); none restores the real loader.
    using Loader = CScriptModule* (*)(const uint8_t guid[16]);

    // An empty module, as the class registry makes it before a saved game's Load fills it.
    CScriptModule();
    // An empty, unlinked module standing for a registered file: identity and kind tag only (test fakes).
    CScriptModule(const uint8_t guid[16], uint32_t kindTag);
    ~CScriptModule() override;
    CScriptModule(const CScriptModule&) = delete;
    CScriptModule& operator=(const CScriptModule&) = delete;

    // The module of a virtual file name (through its GUID); the module with one reference for the caller, or
    // none for an unknown name or a file that does not load.
    static CScriptModule* Load(const char* fileName);
    // The cached module of the GUID with one more reference, else the file read, checked, linked and cached.
    static CScriptModule* LoadByGuid(const uint8_t guid[16]);
    static void SetLoader(Loader loader);

    uint32_t GetClassId() const override { return kClassId; }
    // A module inside a saved game: flags, reference count, file GUID, then the image as read.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void AddRef() { ++m_refCount; }
    // Count - 1; at 0 the module leaves the cache and is destroyed. Returns the count left.
    int32_t Release();
    int32_t GetRefCount() const { return m_refCount; }

    // Copies the image as read, then binds natives, relocates and turns handler offsets into addresses, all in
    // the script processor. False when guest memory runs out (the module is then unusable).
    bool Link();

    // Guest address of a handler; 0 when the module has none, and for any number outside its table.
    uint32_t GetEventHandler(uint32_t event) const;
    uint32_t GetFunctionHandler(uint32_t function) const;
    uint32_t GetStateHandler(uint32_t state) const;
    uint32_t GetInstanceSize() const { return instanceSize; }
    bool IsLinked() const { return m_code != 0; }
    uint32_t GetCodeAddress() const { return m_code; }
    uint32_t GetDataAddress() const { return m_data; }
    const CScriptImage& GetUnlinked() const { return m_unlinked; }

    // Command queries of event row `row` (a unit's command buttons, a game set-up's options). Texts come
    // translated; a row without handler (or out of range, or whose record does not lie in the static data)
    // gives the empty text, state -1, value and flags 0. `instanceData` is the guest address of an instance's
    // data.
    const char* GetCommandStateText(uint32_t row, uint32_t instanceData) const;
    int32_t GetCommandState(uint32_t row, uint32_t instanceData) const;
    // None past the last state.
    const char* GetCommandStateTextAt(uint32_t row, uint32_t state) const;
    const char* GetCommandText(uint32_t row) const;
    const char* GetCommandLabel(uint32_t row) const;
    uint32_t GetCommandValue(uint32_t row) const;
    uint32_t GetCommandFlags(uint32_t row) const;

    const uint8_t* GetGuid() const { return m_guid; }
    const uint8_t* Identity() const { return m_guid; }
    // The kind tag of the module's file entry (which objects the script drives); 0 when unknown.
    uint32_t KindTag() const { return m_kindTag; }

private:
    struct SRecord
    {
        uint32_t address = 0; // guest address of the description record
        uint32_t count = 0;
        uint32_t variable = 0;
    };
    bool ReadRecord(uint32_t row, SRecord& record) const;
    bool ReadDataWord(uint32_t offset, uint32_t& value) const;
    const char* RecordText(const SRecord& record, uint64_t wordOffset) const;
    void FreeGuestMemory();

    CScriptImage m_unlinked;
    int32_t m_refCount = 1;
    uint8_t m_guid[16] = {};
    uint32_t m_kindTag = 0;
    uint32_t m_code = 0;
    uint32_t m_data = 0;
};

// Holds one module reference: assigning a module takes a reference to it and releases the one held before.
class CScriptModuleRef
{
public:
    CScriptModuleRef() = default;
    explicit CScriptModuleRef(CScriptModule* module) { Set(module); }
    CScriptModuleRef(const CScriptModuleRef& other) { Set(other.m_module); }
    CScriptModuleRef& operator=(const CScriptModuleRef& other)
    {
        Set(other.m_module);
        return *this;
    }
    CScriptModuleRef& operator=(CScriptModule* module)
    {
        Set(module);
        return *this;
    }
    ~CScriptModuleRef() { Clear(); }

    void Set(CScriptModule* module)
    {
        if (module)
            module->AddRef();
        Clear();
        m_module = module;
    }
    void Clear()
    {
        if (CScriptModule* held = m_module) {
            m_module = nullptr;
            held->Release();
        }
    }
    CScriptModule* Get() const { return m_module; }
    CScriptModule* operator->() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }

private:
    CScriptModule* m_module = nullptr;
};

// Script kinds of unit script files by the objects they drive (the kind tag of the file).
enum : uint32_t {
    kScriptKindArmedVehicle = 2,
    kScriptKind8C00101 = 3,
    kScriptKind4C00101 = 4,
    kScriptKind10C00101 = 5,
    kScriptKind20C00101 = 6,
    kScriptKind1C00101 = 7,
    kScriptKind2C00101 = 8,
    kScriptKindArmedFlyer = 9,
    kScriptKindUnarmedVehicle = 10,
    kScriptKindPlatoon = 11,
};
