#include "foundation/archive.h"

#include "foundation/array.h"
#include "foundation/class_registry.h"
#include "foundation/object_base.h"

#include <algorithm>
#include <utility>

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
    ReleaseCreated(state_ != kStreamOk);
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
        ReleaseCreated(false);
        return true;
    }
    const bool refused = state_ != kStreamOk;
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
    ReleaseCreated(refused);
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

void CArchive::ReserveObjects(std::size_t count)
{
    std::size_t size = 1024;
    while (size < count * 2)
        size *= 2;
    if (size <= written_.size())
        return;
    std::vector<WrittenSlot> old(size);
    old.swap(written_);
    writtenCount_ = 0;
    for (const WrittenSlot& slot : old)
        if (slot.object != nullptr)
            WrittenId(slot.object) = slot.id;
}

uint32_t& CArchive::WrittenId(const CStreamable* object)
{
    if ((writtenCount_ + 1) * 2 > written_.size())
        ReserveObjects(writtenCount_ + 1);
    const std::size_t mask = written_.size() - 1;
    // Multiplying spreads the aligned addresses; the high half of the product is the best mixed.
    const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = std::size_t(mixed >> 32) & mask;; i = (i + 1) & mask) {
        WrittenSlot& slot = written_[i];
        if (slot.object == object)
            return slot.id;
        if (slot.object == nullptr) {
            slot.object = object;
            ++writtenCount_;
            return slot.id;
        }
    }
}

CArchive& CArchive::WriteObject(CStreamable* object)
{
    if (object == nullptr) {
        WriteU32(0);
        return *this;
    }
    uint32_t& id = WrittenId(object);
    if (id != 0) {
        WriteU32(id);
        return *this;
    }
    // Set before the object's fields are written: they may add slots and move the table.
    id = ++nextId_;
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

namespace {

bool IsCounted(CStreamable* object)
{
    return dynamic_cast<CRefPersistentObject*>(object) != nullptr || dynamic_cast<CRefStreamable*>(object) != nullptr;
}

void TakeReference(CStreamable* object)
{
    if (auto* counted = dynamic_cast<CRefPersistentObject*>(object))
        counted->AddRef();
    else if (auto* shared = dynamic_cast<CRefStreamable*>(object))
        shared->AddRef();
}

void DropReference(CStreamable* object)
{
    if (auto* counted = dynamic_cast<CRefPersistentObject*>(object))
        counted->Release();
    else if (auto* shared = dynamic_cast<CRefStreamable*>(object))
        shared->Release();
}

} // namespace

CArchive& CArchive::ReadObjectUncounted(CStreamable*& out, uint32_t kind)
{
    // Read as inside a load: at the top level the archive would let go of its own references at once, and an
    // object this holder does not count could die under it. The archive keeps them until it closes.
    // What it holds has holders of its own, though: once the read went through, the archive lets go of those
    // as after any top-level read, or they would be saved again with the archive's reference in their count.
    const bool topLevel = loadDepth_ == 0;
    const size_t from = created_.size();
    ++loadDepth_;
    ReadObjectChecked(out, kind, nullptr);
    --loadDepth_;
    // The archive still holds its own reference, so this is never the last one.
    if (out != nullptr)
        DropReference(out);
    if (topLevel && out != nullptr && IsUsable())
        LetGoAfterRead(from, out);
    return *this;
}

void CArchive::Adopt(CStreamable* object)
{
    for (Created& entry : created_)
        if (entry.object == object && !entry.counted)
            entry.owned = true;
}

void CArchive::GiveBack(CStreamable* object)
{
    for (Created& entry : created_)
        if (entry.object == object && !entry.counted) {
            entry.owned = false;
            entry.failed = true;
        }
}

bool CArchive::HasObjectsWithoutOwner(uint32_t kind) const
{
    for (const Created& entry : created_)
        if (!entry.counted && !entry.owned && !entry.failed && entry.object != nullptr &&
            (entry.object->GetClassId() & kind) == kind)
            return true;
    return false;
}

CArchive& CArchive::ReadObjectChecked(CStreamable*& out, uint32_t kind, TypeCheck check)
{
    out = nullptr;
    uint32_t id = 0;
    ReadU32(id);
    if (!IsUsable() || id == 0)
        return *this;
    auto fits = [&](CStreamable* object) {
        return (object->GetClassId() & kind) == kind && (check == nullptr || check(object));
    };
    // Every hand-out is the holder's own reference; an object read outside any Load belongs to that caller.
    auto handOut = [&](size_t index) {
        CStreamable* object = created_[index].object;
        TakeReference(object);
        if (loadDepth_ == 0 && !created_[index].counted)
            created_[index].owned = true;
        out = object;
    };
    auto found = read_.find(id);
    if (found != read_.end()) {
        // An object that died once its read was over cannot be named again.
        if (created_[found->second].object != nullptr && fits(created_[found->second].object))
            handOut(found->second);
        else
            SetState(kStreamMisuse);
        return *this;
    }
    uint32_t classId = 0;
    ReadU32(classId);
    if (!IsUsable())
        return *this;
    if (FindClassRecord(classId) == nullptr || (classId & kind) != kind) {
        SetState(kStreamMisuse);
        return *this;
    }
    CStreamable* object = CreateObjectByClassId(classId);
    if (object == nullptr) {
        SetState(kStreamMisuse);
        return *this;
    }
    // Entered before its fields load, so references back to it inside a cycle find it. The reference it was
    // made with is the archive's.
    const size_t index = created_.size();
    created_.push_back(Created{object, IsCounted(object)});
    read_.emplace(id, index);
    ++loadDepth_;
    bool loaded = object->Load(*this);
    --loadDepth_;
    if (!loaded || !fits(object))
        SetState(kStreamMisuse);
    if (!IsUsable()) {
        created_[index].failed = true;
        return *this;
    }
    handOut(index);
    if (loadDepth_ == 0)
        LetGoAfterRead(index, nullptr);
    return *this;
}

void CArchive::LetGoAfterRead(size_t from, const CStreamable* keep)
{
    CheckBackPointers(from);
    // A read that went through has handed every object it made to its holders: the archive's own references
    // go at once, so the holders' counts are the whole count. A counted entry marked owned is one the archive
    // no longer holds; one that died with it cannot be named again.
    for (size_t i = from; i < created_.size(); ++i) {
        Created& entry = created_[i];
        if (!entry.counted || entry.owned || entry.failed || entry.object == nullptr || entry.object == keep)
            continue;
        entry.owned = true;
        auto* counted = dynamic_cast<CRefPersistentObject*>(entry.object);
        auto* shared = dynamic_cast<CRefStreamable*>(entry.object);
        const bool last = (counted && counted->refCount == 1) || (shared && shared->refCount == 1);
        DropReference(entry.object);
        if (last)
            entry.object = nullptr;
    }
}

namespace {

ArchiveReadCheck g_readCheck = nullptr;
ArchiveTakeDown g_takeDown = nullptr;

} // namespace

void SetArchiveReadCheck(ArchiveReadCheck check)
{
    g_readCheck = check;
}

void SetArchiveTakeDown(ArchiveTakeDown takeDown)
{
    g_takeDown = takeDown;
}

void CArchive::CheckBackPointers(size_t from)
{
    if (g_readCheck == nullptr)
        return;
    for (size_t i = from; i < created_.size(); ++i) {
        const Created& entry = created_[i];
        if (entry.counted && !entry.owned && entry.object != nullptr)
            g_readCheck(entry.object);
    }
}

void CArchive::ReleaseCounted()
{
    ReleaseCounted(state_ != kStreamOk);
}

void CArchive::ReleaseCounted(bool refused)
{
    read_.clear();
    loadDepth_ = 0;
    // Every object still held is alive here: back pointers that no holder would clear go first.
    CheckBackPointers(0);
    // A failed object is taken down first, so that what it holds (perhaps itself, through others) is let go;
    // then the archive's reference goes. Later objects first: they were read inside the earlier ones. When the
    // read was refused, every object it made is taken down: they may hold each other in a cycle that the
    // refusal cut off from any holder.
    for (auto entry = created_.rbegin(); entry != created_.rend(); ++entry) {
        if (!entry->counted || entry->owned || entry->object == nullptr)
            continue;
        auto* counted = dynamic_cast<CRefPersistentObject*>(entry->object);
        if ((entry->failed || refused) && counted) {
            counted->AddRef();
            if (g_takeDown)
                g_takeDown(counted);
            else if (counted->IsInitialized())
                counted->Uninit();
            counted->Release();
        }
        DropReference(std::exchange(entry->object, nullptr));
    }
}

void CArchive::ReleaseCreated(bool refused)
{
    ReleaseCounted(refused);
    std::vector<Created> created;
    created.swap(created_);
    // An object not counted that no owner took has no one else to free it when it failed, or when the whole
    // read was refused; one with an owner goes with the owner.
    for (auto entry = created.rbegin(); entry != created.rend(); ++entry)
        if (!entry->counted && !entry->owned && (entry->failed || refused))
            delete entry->object;
}

// The stream form of counted references in object arrays. The reference an item holds is the one reading
// handed out.
void WriteObjectReference(CStream& stream, CRefPersistentObject* object)
{
    if (CArchive* archive = stream.AsArchive())
        archive->WriteObject(object);
    else
        stream.SetState(kStreamMisuse);
}

void ReadObjectReference(CStream& stream, CRefPersistentObject*& object)
{
    object = nullptr;
    if (CArchive* archive = stream.AsArchive())
        archive->ReadObjectAs(object);
    else
        stream.SetState(kStreamMisuse);
}
