// What the object code needs of compiled script modules until the script runtime stands: a unit's module
// found by the identity (GUID) of its file, with the kind tag of that file, counted. The runtime installs
// the loader that really loads modules and gives units their script instances.
#pragma once
#include <cstdint>

class CScriptModule
{
public:
    using Loader = CScriptModule* (*)(const uint8_t identity[16]);

    // A counted module, or none when no file has that identity or it cannot be loaded.
    static CScriptModule* LoadByGuid(const uint8_t identity[16]);
    // Installs the loader; none restores the stand-in that knows only the registered file's identity and kind.
    static void SetLoader(Loader loader);

    CScriptModule(const uint8_t identity[16], uint32_t kindTag);
    virtual ~CScriptModule() = default;
    CScriptModule(const CScriptModule&) = delete;
    CScriptModule& operator=(const CScriptModule&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops one reference; the module is destroyed at zero. Returns the count left.
    int32_t Release();

    const uint8_t* Identity() const { return m_identity; }
    // The kind tag of the module's file entry: which objects the script drives.
    uint32_t KindTag() const { return m_kindTag; }

private:
    uint8_t m_identity[16];
    uint32_t m_kindTag;
    int32_t m_refCount = 1;
};

// Script kinds of unit script files by the objects they drive.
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
