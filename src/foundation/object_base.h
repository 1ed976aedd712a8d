// The bases of every persistent and every shared object, the rule by which a counted object dies, and the
// holders that keep one reference in a field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

class CGameObject;
class CStream;

// The root interface of everything an archive can save and rebuild.
class CStreamable
{
public:
    CStreamable() = default;
    CStreamable(const CStreamable&) = default;
    CStreamable& operator=(const CStreamable&) = default;

    // The class id under which the class is registered; the root has none (0).
    virtual uint32_t GetClassId() const;
    // Read and write the object's own fields; a failure is also left in the stream's state.
    virtual bool Load(CStream& stream);
    virtual bool Save(CStream& stream);
    virtual ~CStreamable();

    // Objects start with every field zero, as the code built on these bases expects. They live in the arena that
    // hands the game's state to an autosave's process copy (platform/copy_arena.h); the size given back is the
    // object's own, which the virtual destructor passes.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size) noexcept;
};

// Called with every streamable object as its destruction ends, when set: holders of weak references (the
// script runtime's object handles) forget the object there. One hook; setting another replaces it.
using StreamableDestroyHook = void (*)(const CStreamable* object);
void SetStreamableDestroyHook(StreamableDestroyHook hook);

// Flag bit 0 of a persistent object: it is live (initialised and not yet taken down).
constexpr uint32_t kObjectInitialized = 0x1;

class CPersistentObject : public CStreamable
{
public:
    // Load and Save move the flags word.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    virtual void SetInitialized();
    // Derived classes release their resources here and then call the base.
    virtual void Uninit();

    bool IsInitialized() const { return (flags & kObjectInitialized) != 0; }

    // Bit 0 is the live bit; the higher bits belong to the derived classes.
    uint32_t flags = 0;
};

// A counted persistent object: it dies at its last release, running Uninit first when it is live.
class CRefPersistentObject : public CPersistentObject
{
public:
    // Load and Save move the flags word, then the count.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void AddRef() { ++refCount; }
    // The counted-object rule; returns the count after the decrement.
    int32_t Release();
    // The object as a game object, none for any other kind: what a cast answers, for the lists of mixed objects
    // that are walked thousands of times a tick (a cast walks the whole class chain).
    virtual CGameObject* AsGameObject() { return nullptr; }

    int32_t refCount = 1;
};

// The counted-object rule for a reference that may be none: returns the remaining count, 0 for none.
int32_t ReleaseRef(CRefPersistentObject* object);

// A counted object outside the persistence scheme.
class CRefObject
{
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;
    virtual ~CRefObject();

    void AddRef() { ++refCount; }
    // Count - 1; deletes the object at 0. Returns the count after the decrement.
    int32_t Release();

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    int32_t refCount = 1;
};

// A counted streamable object that is not persistent (no flags word).
class CRefStreamable : public CStreamable
{
public:
    void AddRef() { ++refCount; }
    // Count - 1; deletes the object at 0. Returns the count after the decrement.
    int32_t Release();

    int32_t refCount = 1;
};

// Holds one counted persistent object; taking a reference raises its count, the holder's end releases it.
class CObjectHolder
{
public:
    CObjectHolder() = default;
    // Takes a reference of its own.
    explicit CObjectHolder(CRefPersistentObject* object) : object_(object) { AddRefTo(object_); }
    CObjectHolder(const CObjectHolder& other) : object_(other.object_) { AddRefTo(object_); }
    CObjectHolder(CObjectHolder&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CObjectHolder& operator=(const CObjectHolder& other)
    {
        Set(other.object_);
        return *this;
    }
    CObjectHolder& operator=(CObjectHolder&& other) noexcept;
    CObjectHolder& operator=(CRefPersistentObject* object)
    {
        Set(object);
        return *this;
    }
    ~CObjectHolder() { ReleaseRef(std::exchange(object_, nullptr)); }

    // Holds `object` (taking a reference) and releases what was held before.
    void Set(CRefPersistentObject* object);
    // Takes over a reference the caller already owns, releasing what was held before.
    void Adopt(CRefPersistentObject* object);
    // Releases the held object by the counted-object rule; returns the remaining count (0 when empty).
    int32_t Release() { return ReleaseRef(std::exchange(object_, nullptr)); }
    // Hands the held reference to the caller, leaving the holder empty.
    CRefPersistentObject* Detach() { return std::exchange(object_, nullptr); }

    CRefPersistentObject* Get() const { return object_; }
    CRefPersistentObject* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // One byte, 1 when an object is held, else 0; a held object's Save follows. Answers false when the
    // stream has failed (the failure stays in its state) or the object's Save answers false.
    bool SaveRefPresence(CStream& stream) const;

private:
    static void AddRefTo(CRefPersistentObject* object)
    {
        if (object != nullptr) {
            object->AddRef();
        }
    }

    CRefPersistentObject* object_ = nullptr;
};

// Holds one CRefObject reference.
class CRefHolder
{
public:
    CRefHolder() = default;
    explicit CRefHolder(CRefObject* object) : object_(object) { AddRefTo(object_); }
    CRefHolder(const CRefHolder& other) : object_(other.object_) { AddRefTo(object_); }
    CRefHolder(CRefHolder&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CRefHolder& operator=(const CRefHolder& other)
    {
        Set(other.object_);
        return *this;
    }
    CRefHolder& operator=(CRefHolder&& other) noexcept;
    CRefHolder& operator=(CRefObject* object)
    {
        Set(object);
        return *this;
    }
    ~CRefHolder() { Release(); }

    void Set(CRefObject* object);
    void Adopt(CRefObject* object);
    // Releases the held object (empty: 0); returns the remaining count.
    int32_t Release();
    CRefObject* Detach() { return std::exchange(object_, nullptr); }

    CRefObject* Get() const { return object_; }
    CRefObject* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    static void AddRefTo(CRefObject* object)
    {
        if (object != nullptr) {
            object->AddRef();
        }
    }

    CRefObject* object_ = nullptr;
};

// Points at a record whose first 32-bit word is its id.
class CHandle
{
public:
    CHandle() = default;
    explicit CHandle(const void* record) : record_(record) {}

    // The record's id, or -1 for an empty handle.
    int32_t GetId() const;
    const void* Get() const { return record_; }
    void Set(const void* record) { record_ = record; }

private:
    const void* record_ = nullptr;
};

// The small fixed records inside many Load and Save operations, little-endian, fields back to back. Each
// answers whether the stream is still in order afterwards; a failure stays in the stream's sticky state.
// Three 16-bit values (positions and like triples), in field order.
bool ReadShort3(CStream& stream, int16_t* values);
bool ReadShort3b(CStream& stream, int16_t* values);
bool WriteShort3(CStream& stream, const int16_t* values);
// Three bytes (colours), in field order.
bool ReadByte3(CStream& stream, uint8_t* values);
bool WriteByte3(CStream& stream, const uint8_t* values);
// A 16-byte GUID (or any 16-byte block) as four 32-bit words in memory order.
bool ReadGuid(CStream& stream, void* guid);
bool WriteGuid(CStream& stream, const void* guid);
