#include "foundation/object_base.h"

#include "foundation/memory.h"

#include <cstdlib>
#include <cstring>


uint32_t CStreamable::GetClassId() const { return 0; }
bool CStreamable::Load(CStream&) { return true; }
bool CStreamable::Save(CStream&) { return true; }
CStreamable::~CStreamable() = default;

void* CStreamable::operator new(size_t size) noexcept { return AllocZeroed(size); }
void CStreamable::operator delete(void* block) noexcept { std::free(block); }

void CPersistentObject::SetInitialized() { flags |= kObjectInitialized; }

void CPersistentObject::Uninit()
{
    if (flags & kObjectInitialized) {
        flags &= ~kObjectInitialized;
    }
}

int32_t CRefPersistentObject::Release()
{
    int32_t count = --refCount;
    if (count == 0) {
        // Only a live object is taken down; one released before its initialisation is just destroyed.
        if (flags & kObjectInitialized) {
            Uninit();
        }
        delete this;
    }
    return count;
}

int32_t ReleaseRef(CRefPersistentObject* object) { return object != nullptr ? object->Release() : 0; }

CRefObject::~CRefObject() = default;

int32_t CRefObject::Release()
{
    int32_t count = --refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

void* CRefObject::operator new(size_t size) noexcept { return AllocZeroed(size); }
void CRefObject::operator delete(void* block) noexcept { std::free(block); }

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
        Adopt(std::exchange(other.object_, nullptr));
    }
    return *this;
}

void CObjectHolder::Set(CRefPersistentObject* object)
{
    // Take the new reference first: releasing the old one may destroy what `object` lives in.
    AddRefTo(object);
    ReleaseRef(std::exchange(object_, object));
}

void CObjectHolder::Adopt(CRefPersistentObject* object) { ReleaseRef(std::exchange(object_, object)); }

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
    CRefObject* old = std::exchange(object_, nullptr);
    return old != nullptr ? old->Release() : 0;
}

int32_t CHandle::GetId() const
{
    if (record_ == nullptr) {
        return -1;
    }
    int32_t id;
    std::memcpy(&id, record_, sizeof id);
    return id;
}

// Stand-ins until the stream layer is merged: they move nothing and report failure.
bool CPersistentObject::Load(CStream&) { return false; }
bool CPersistentObject::Save(CStream&) { return false; }
bool CRefPersistentObject::Load(CStream&) { return false; }
bool CRefPersistentObject::Save(CStream&) { return false; }
