#include "foundation/archive.h"

#include "foundation/array.h"
#include "foundation/class_registry.h"
#include "foundation/object_base.h"

namespace {

// The inner stream is driven through its raw operations, which CStream keeps protected; a member pointer
// named through a class derived from CStream may reach them on any stream.
struct InnerAccess : CStream
{
    static int32_t Read(CStream& s, void* data, int32_t& length, int64_t offset)
    {
        return (s.*(&InnerAccess::RawRead))(data, length, offset);
    }
    static int32_t Write(CStream& s, const void* data, int32_t& length, int64_t offset)
    {
        return (s.*(&InnerAccess::RawWrite))(data, length, offset);
    }
    static int32_t Flush(CStream& s) { return (s.*(&InnerAccess::RawFlush))(); }
    static uint32_t& Mode(CStream& s) { return s.*(&InnerAccess::mode_); }
    static int32_t& State(CStream& s) { return s.*(&InnerAccess::state_); }
    static int32_t Start(CStream& s) { return s.*(&InnerAccess::start_); }
    static int32_t Limit(CStream& s) { return s.*(&InnerAccess::limit_); }
};

} // namespace

CArchive::CArchive(CStream* inner)
{
    Attach(inner);
}

CArchive::~CArchive()
{
    if (inner_ != nullptr)
        Close();
    ReleaseAbandoned();
}

bool CArchive::Attach(CStream* inner)
{
    inner_ = inner;
    if (inner == nullptr || !Open(inner->GetMode(), InnerAccess::Start(*inner), InnerAccess::Limit(*inner)))
        return false;
    TakeInnerState();
    return true;
}

void CArchive::TakeInnerState()
{
    if (inner_ == nullptr)
        return;
    mode_ = inner_->GetMode();
    state_ = inner_->GetState();
}

bool CArchive::Close()
{
    // Closing a detached archive again changes nothing and has nothing to report.
    if (inner_ == nullptr && mode_ == 0) {
        ReleaseAbandoned();
        return true;
    }
    bool writing = (mode_ & kStreamWrite) != 0;
    bool ok = CStream::Close();
    if (inner_ != nullptr) {
        // A save that failed in the archive's layer must not be completed by the stream beneath: a file
        // stream then drops its temporary file instead of putting it in place.
        if (writing && !ok)
            inner_->SetState(kStreamError);
        // The archive's layer did the compression; the inner stream must not finish one it never ran.
        InnerAccess::Mode(*inner_) &= ~kStreamLevelMask;
        ok = inner_->Close() && ok;
        TakeInnerState();
        delete inner_;
        inner_ = nullptr;
    }
    ReleaseAbandoned();
    return ok;
}

int32_t CArchive::RawRead(void* data, int32_t& length, int64_t offset)
{
    if (inner_ == nullptr) {
        length = 0;
        return kStreamError;
    }
    int32_t result = InnerAccess::Read(*inner_, data, length, offset);
    TakeInnerState();
    return result;
}

int32_t CArchive::RawWrite(const void* data, int32_t& length, int64_t offset)
{
    if (inner_ == nullptr) {
        length = 0;
        return kStreamError;
    }
    int32_t result = InnerAccess::Write(*inner_, data, length, offset);
    TakeInnerState();
    return result;
}

int32_t CArchive::RawFlush()
{
    if (inner_ == nullptr)
        return kStreamError;
    int32_t result = InnerAccess::Flush(*inner_);
    TakeInnerState();
    return result;
}

CArchive& CArchive::WriteObject(CStreamable* object)
{
    if (object == nullptr) {
        WriteU32(0);
        return *this;
    }
    auto found = written_.find(object);
    if (found != written_.end()) {
        WriteU32(found->second);
        return *this;
    }
    uint32_t id = ++nextId_;
    written_.emplace(object, id);
    WriteU32(id);
    // A class that is not registered could never be read back: fail now rather than write a broken file.
    if (!WriteClassId(*this, *object) || !object->Save(*this))
        SetState(kStreamMisuse);
    return *this;
}

CArchive& CArchive::ReadObject(CStreamable*& out, uint32_t kind)
{
    ReadObjectChecked(out, kind, nullptr);
    return *this;
}

void CArchive::ReadObjectChecked(CStreamable*& out, uint32_t kind, TypeCheck check)
{
    out = nullptr;
    uint32_t id = 0;
    ReadU32(id);
    if (!IsUsable() || id == 0)
        return;
    auto fits = [&](CStreamable* object) {
        return (object->GetClassId() & kind) == kind && (check == nullptr || check(object));
    };
    auto found = read_.find(id);
    if (found != read_.end()) {
        if (fits(found->second))
            out = found->second;
        else
            SetState(kStreamMisuse);
        return;
    }
    uint32_t classId = 0;
    ReadU32(classId);
    if (!IsUsable())
        return;
    if (FindClassRecord(classId) == nullptr || (classId & kind) != kind) {
        SetState(kStreamMisuse);
        return;
    }
    CStreamable* object = CreateObjectByClassId(classId);
    if (object == nullptr) {
        SetState(kStreamMisuse);
        return;
    }
    // Entered before its fields load, so references back to it inside a cycle find it.
    read_.emplace(id, object);
    bool loaded = object->Load(*this);
    if (!loaded || !fits(object))
        SetState(kStreamMisuse);
    if (!IsUsable()) {
        abandoned_.push_back(object);
        return;
    }
    out = object;
}

void CArchive::ReleaseAbandoned()
{
    std::vector<CStreamable*> objects;
    objects.swap(abandoned_);
    read_.clear();
    for (CStreamable* object : objects) {
        if (auto* counted = dynamic_cast<CRefPersistentObject*>(object))
            ReleaseRef(counted);
        else if (auto* shared = dynamic_cast<CRefStreamable*>(object))
            shared->Release();
        else
            delete object;
    }
}

// The stream form of counted references in object arrays. The reference an item holds is one of those counted
// in the object's saved count, so reading takes no further one.
void WriteObjectReference(CStream& stream, CRefPersistentObject* object)
{
    if (auto* archive = dynamic_cast<CArchive*>(&stream))
        archive->WriteObject(object);
    else
        stream.SetState(kStreamMisuse);
}

void ReadObjectReference(CStream& stream, CRefPersistentObject*& object)
{
    object = nullptr;
    if (auto* archive = dynamic_cast<CArchive*>(&stream))
        archive->ReadObjectAs(object);
    else
        stream.SetState(kStreamMisuse);
}
