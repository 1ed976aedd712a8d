/*
 * Carries out the memory, lifetime and stream format of the shared object bases. A counted object
 * starts with a count of 1, holders add and drop references, and the Release that brings the count
 * to 0 deletes it. A streamable object then reaches the destroy hook, and its block goes back to
 * the arena or the heap. The load and save helpers move their fields in a fixed order and answer
 * from the stream's final state.
 */
#include "foundation/object_base.h"

#include "foundation/memory.h"
#include "foundation/stream.h"
#include "platform/copy_arena.h"

#include <cstdlib>
#include <cstring>

uint32_t CStreamable::GetClassId() const
{
    return 0;
}
bool CStreamable::Load(CStream&)
{
    return true;
}
bool CStreamable::Save(CStream&)
{
    return true;
}
namespace {
StreamableDestroyHook g_destroyHook = nullptr;
}

void SetStreamableDestroyHook(StreamableDestroyHook hook)
{
    g_destroyHook = hook;
}

CStreamable::~CStreamable()
{
    // Derived destructors have already run here, so the hook can use the pointer as an identity
    // but not reach derived fields or overrides.
    if (g_destroyHook != nullptr)
        g_destroyHook(this);
}

void* CStreamable::operator new(size_t size) noexcept
{
    // The arena is asked first; when it gives no block the heap serves the request, and
    // AllocZeroed ends the program rather than return null.
    if (void* block = plat::CopyArena::Global().Allocate(size))
        return block;
    return AllocZeroed(size);
}
void CStreamable::operator delete(void* block, size_t size) noexcept
{
    // Larger objects, and any made while the system had no memory for a new chunk, came from the heap.
    if (block && !plat::CopyArena::Global().Free(block, size))
        std::free(block);
}

void CPersistentObject::SetInitialized()
{
    flags |= kObjectInitialized;
}

void CPersistentObject::Uninit()
{
    if (flags & kObjectInitialized) {
        flags &= ~kObjectInitialized;
    }
}

int32_t CRefPersistentObject::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    int32_t count = --refCount;
    if (count == 0) {
        // Only a live object is taken down; one released before its initialisation is just destroyed.
        if (flags & kObjectInitialized) {
            // Uninit is virtual and has to run before the delete: inside the base destructor the
            // derived overrides could no longer be reached.
            Uninit();
        }
        delete this;
    }
    return count;
}

int32_t ReleaseRef(CRefPersistentObject* object)
{
    return object != nullptr ? object->Release() : 0;
}

CRefObject::~CRefObject() = default;

int32_t CRefObject::Release()
{
    int32_t count = --refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

void* CRefObject::operator new(size_t size) noexcept
{
    return AllocZeroed(size);
}
void CRefObject::operator delete(void* block) noexcept
{
    std::free(block);
}

int32_t CRefStreamable::Release()
{
    int32_t count = --refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

CObjectHolder& CObjectHolder::operator=(CObjectHolder&& other) noexcept
{
    if (this != &other) {
        // The reference moves across with its count unchanged, and the other holder is left empty.
        Adopt(std::exchange(other.object_, nullptr));
    }
    return *this;
}

void CObjectHolder::Set(CRefPersistentObject* object)
{
    // Take the new reference first: releasing the old one may destroy what `object` lives in.
    AddRefTo(object);
    // The field already holds the new object when the old one is released, so teardown code that
    // looks at this holder never finds the dying object. Setting the object already held takes its
    // count from 1 to 2 and back to 1, never through 0.
    ReleaseRef(std::exchange(object_, object));
}

void CObjectHolder::Adopt(CRefPersistentObject* object)
{
    // No reference is added, because the caller's own becomes the holder's. Passing a borrowed
    // pointer would lead to one release too many.
    ReleaseRef(std::exchange(object_, object));
}

CRefHolder& CRefHolder::operator=(CRefHolder&& other) noexcept
{
    if (this != &other) {
        Adopt(std::exchange(other.object_, nullptr));
    }
    return *this;
}

void CRefHolder::Set(CRefObject* object)
{
    AddRefTo(object);
    CRefObject* old = std::exchange(object_, object);
    if (old != nullptr) {
        old->Release();
    }
}

void CRefHolder::Adopt(CRefObject* object)
{
    CRefObject* old = std::exchange(object_, object);
    if (old != nullptr) {
        old->Release();
    }
}

int32_t CRefHolder::Release()
{
    // The field is emptied before the release, so a destructor that comes back to this holder
    // finds nothing to release twice.
    CRefObject* old = std::exchange(object_, nullptr);
    return old != nullptr ? old->Release() : 0;
}

int32_t CHandle::GetId() const
{
    if (record_ == nullptr) {
        return -1;
    }
    int32_t id;
    // Copying the bytes reads the id without requiring the record to be aligned or declared as an
    // integer.
    std::memcpy(&id, record_, sizeof id);
    return id;
}

bool CPersistentObject::Load(CStream& stream)
{
    // The word includes the live bit, so an object saved while live counts as initialised after a
    // successful load, without a call to SetInitialized.
    stream.ReadU32(flags);
    return stream.GetState() == kStreamOk;
}

bool CPersistentObject::Save(CStream& stream)
{
    stream.WriteU32(flags);
    return stream.GetState() == kStreamOk;
}

bool CRefPersistentObject::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream)) {
        return false;
    }
    // The saved count stays in the format but is not taken: a damaged file could make the object die while it
    // is still held, or never. The object keeps the references its holders take (an archive hands each slot
    // its own).
    int32_t savedCount = 0;
    stream.ReadI32(savedCount);
    return stream.GetState() == kStreamOk;
}

bool CRefPersistentObject::Save(CStream& stream)
{
    // The result can be ignored because a stream failure is sticky and shows in the state tested
    // below.
    CPersistentObject::Save(stream);
    stream.WriteI32(refCount);
    return stream.GetState() == kStreamOk;
}

bool CObjectHolder::SaveRefPresence(CStream& stream) const
{
    stream.WriteU8(object_ != nullptr ? 1 : 0);
    if (object_ != nullptr && !object_->Save(stream)) {
        return false;
    }
    return stream.GetState() == kStreamOk;
}

namespace {

bool ReadShorts(CStream& stream, int16_t* values)
{
    for (int i = 0; i < 3; ++i) {
        // The cast keeps the bit pattern: -2 travels as 65534 and comes back as -2.
        uint16_t value = uint16_t(values[i]);
        stream.ReadU16(value);
        values[i] = int16_t(value);
    }
    return stream.GetState() == kStreamOk;
}

} // namespace

bool ReadShort3(CStream& stream, int16_t* values)
{
    return ReadShorts(stream, values);
}
bool ReadShort3b(CStream& stream, int16_t* values)
{
    return ReadShorts(stream, values);
}

bool WriteShort3(CStream& stream, const int16_t* values)
{
    for (int i = 0; i < 3; ++i) {
        stream.WriteU16(uint16_t(values[i]));
    }
    return stream.GetState() == kStreamOk;
}

bool ReadByte3(CStream& stream, uint8_t* values)
{
    for (int i = 0; i < 3; ++i) {
        stream.ReadU8(values[i]);
    }
    return stream.GetState() == kStreamOk;
}

bool WriteByte3(CStream& stream, const uint8_t* values)
{
    for (int i = 0; i < 3; ++i) {
        stream.WriteU8(values[i]);
    }
    return stream.GetState() == kStreamOk;
}

bool ReadGuid(CStream& stream, void* guid)
{
    auto* bytes = static_cast<uint8_t*>(guid);
    for (int i = 0; i < 4; ++i) {
        uint32_t word = 0;
        // The caller's block may have any alignment, so each word is copied in and out, at offsets
        // 0, 4, 8 and 12.
        std::memcpy(&word, bytes + 4 * i, 4);
        stream.ReadU32(word);
        std::memcpy(bytes + 4 * i, &word, 4);
    }
    return stream.GetState() == kStreamOk;
}

bool WriteGuid(CStream& stream, const void* guid)
{
    const auto* bytes = static_cast<const uint8_t*>(guid);
    for (int i = 0; i < 4; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, bytes + 4 * i, 4);
        stream.WriteU32(word);
    }
    return stream.GetState() == kStreamOk;
}
