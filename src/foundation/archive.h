// CArchive: the stream through which object graphs are saved and rebuilt. It sits on another stream that it
// owns, does the buffering and compression itself, and adds object references: an object several others point
// to is written once (id, class id, its fields) and later only by its id, so reading rebuilds the sharing.
//
// Ids are numbers from a counter of the archive (1, 2, 3, ...), never addresses. Reading creates only
// registered classes of the kind the caller expects; anything else fails the archive (state 2), after which
// every reference reads as none.
//
// References while reading: the archive holds one reference to each counted object it creates until it closes,
// and every reference it hands out is the holder's own (the saved count is not trusted; a file may name an
// object in more slots than it says). A holder that does not count its reference (a back pointer) reads it
// uncounted. An object that is not counted belongs to the first caller that reads it outside any object's Load,
// or to an owner that adopts it (Adopt). When the archive closes, counted objects that only it still holds
// die, and an object not counted that has no owner is deleted when its load failed or the read was refused.
// Once a read is over (a top-level read going through, or the archive letting go), each counted object it
// made has its back pointers checked while all of them are alive (SetArchiveReadCheck).
#pragma once
#include "foundation/stream.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CRefPersistentObject;
class CStreamable;

// Called by an archive with each counted object it made once the read is over, while every object the read made
// is alive: the objects layer lets go of back pointers (not counted) to holders that do not hold the object,
// which no holder would ever clear. One hook; setting another replaces it.
using ArchiveReadCheck = void (*)(CStreamable* object);
void SetArchiveReadCheck(ArchiveReadCheck check);
// How an archive takes down a counted object whose load failed, or any it made for a refused read, before it
// lets go of it: its Uninit when it is live, by default; the objects layer also has a game object let go of
// everything it points to, so that objects a refusal cut off do not keep each other alive.
using ArchiveTakeDown = void (*)(CRefPersistentObject* object);
void SetArchiveTakeDown(ArchiveTakeDown takeDown);

class CArchive : public CStream
{
public:
    CArchive() = default;
    // Takes ownership of the stream and attaches to it.
    explicit CArchive(CStream* inner);
    ~CArchive() override;

    // Keeps the stream as inner stream and opens the archive's own layer with its mode, start and limit.
    // Write any data-file header through the archive, not the inner stream.
    bool Attach(CStream* inner);
    // Finishes the data, closes and deletes the inner stream, then lets go of what reading created (see above).
    // Answers whether both closed cleanly; a detached archive closes again with nothing to report.
    bool Close() override;

    CArchive& WriteObject(CStreamable* object);
    // Reads a reference. `kind` is the class-id mask the field expects (an id of kind K has id & K == K);
    // 0 takes any registered class.
    CArchive& ReadObject(CStreamable*& out, uint32_t kind = 0);
    // The same, and `check` must also accept the object; one it refuses fails the archive and is not handed
    // out (no reference to let go of).
    using TypeCheck = bool (*)(CStreamable*);
    CArchive& ReadObjectChecked(CStreamable*& out, uint32_t kind, TypeCheck check);
    // The same, and the object must be a T.
    template <class T> CArchive& ReadObjectAs(T*& out, uint32_t kind = 0)
    {
        CStreamable* object = nullptr;
        ReadObjectChecked(object, kind, [](CStreamable* o) { return dynamic_cast<T*>(o) != nullptr; });
        out = dynamic_cast<T*>(object);
        return *this;
    }

    // A reference the holder does not count: the object lives by its counted holders (and, until the archive
    // closes, by the archive).
    CArchive& ReadObjectUncounted(CStreamable*& out, uint32_t kind = 0);
    // An owner that is itself read by the archive takes the object (not counted) it has just read: the owner
    // frees it, so a failed load does not free it twice.
    void Adopt(CStreamable* object);
    // The caller that took an object not counted at the top level refuses it (it is in no table of the
    // caller's): the archive frees it when it closes, with the rest of what a refused read made and no one took.
    void GiveBack(CStreamable* object);
    // Whether an object not counted of the kind (0: any) that reading made, a player's part named by one of its
    // objects before the player for one, still has no owner. A reader that expects an owner for every one
    // refuses the file when one is left: its holders point at an object no one would free.
    bool HasObjectsWithoutOwner(uint32_t kind = 0) const;
    // Lets go of the archive's references to the counted objects it made, taking down those whose load failed
    // (all of them once the archive has failed); Close does it too. A caller that throws away what it loaded
    // calls this first (those objects may still point into what it holds), then takes down its own objects,
    // then closes. Nothing is read after it.
    void ReleaseCounted();

    CStream* GetInner() const { return inner_; }
    // Room for this many objects written before the table of written objects grows, for a writer that knows
    // about how many it writes; and how many it has written.
    void ReserveObjects(std::size_t count);
    std::size_t WrittenObjectCount() const { return writtenCount_; }
    CArchive* AsArchive() override { return this; }

protected:
    int32_t RawRead(void* data, int32_t& length, int64_t offset) override;
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override;
    int32_t RawFlush() override;

private:
    void TakeInnerState();
    // Has every counted object made from `from` on that the archive still holds check its back pointers.
    void CheckBackPointers(size_t from);
    // After a top-level read went through: back pointers checked, the archive's references to what the read
    // made from `from` on let go, but for `keep`, which its reader does not count.
    void LetGoAfterRead(size_t from, const CStreamable* keep);
    void ReleaseCounted(bool refused);
    void ReleaseCreated(bool refused);

    // An object made while reading, with what the archive knows of it.
    struct Created
    {
        CStreamable* object = nullptr;
        bool counted = false; // noted when made: an object not counted may be gone before the archive closes
        bool failed = false;  // its load failed or it was of the wrong kind: never handed out as read
        bool owned = false;   // not counted, and taken by an owner
    };

    CStream* inner_ = nullptr;
    // The id given to an object already written, or a new slot holding 0 for one not yet written. A save of a
    // large game writes tens of thousands of references: an open table of pointers, grown by doubling.
    uint32_t& WrittenId(const CStreamable* object);

    struct WrittenSlot
    {
        const CStreamable* object = nullptr;
        uint32_t id = 0;
    };
    uint32_t nextId_ = 0;
    std::vector<WrittenSlot> written_; // a power of two long, at most half full
    std::size_t writtenCount_ = 0;
    std::unordered_map<uint32_t, std::size_t> read_; // id -> index into created_
    std::vector<Created> created_;
    int32_t loadDepth_ = 0; // objects whose Load is running
};
