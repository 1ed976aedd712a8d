// CArchive: the stream through which object graphs are saved and rebuilt. It sits on another stream that it
// owns, does the buffering and compression itself, and adds object references: an object several others point
// to is written once (id, class id, its fields) and later only by its id, so reading rebuilds the sharing.
//
// Ids are numbers from a counter of the archive (1, 2, 3, ...), never addresses. Reading creates only
// registered classes of the kind the caller expects; anything else fails the archive (state 2), after which
// every reference reads as none.
#pragma once
#include "foundation/stream.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CStreamable;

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
    // Finishes the data, closes and deletes the inner stream. Answers whether both closed cleanly; a detached
    // archive closes again with nothing to report.
    bool Close() override;

    CArchive& WriteObject(CStreamable* object);
    // Reads a reference. `kind` is the class-id mask the field expects (an id of kind K has id & K == K);
    // 0 takes any registered class.
    CArchive& ReadObject(CStreamable*& out, uint32_t kind = 0);
    // The same, and the object must also be a T.
    template <class T> CArchive& ReadObjectAs(T*& out, uint32_t kind = 0)
    {
        CStreamable* object = nullptr;
        ReadObjectChecked(object, kind, [](CStreamable* o) { return dynamic_cast<T*>(o) != nullptr; });
        out = dynamic_cast<T*>(object);
        return *this;
    }

    CStream* GetInner() const { return inner_; }

protected:
    int32_t RawRead(void* data, int32_t& length, int64_t offset) override;
    int32_t RawWrite(const void* data, int32_t& length, int64_t offset) override;
    int32_t RawFlush() override;

private:
    using TypeCheck = bool (*)(CStreamable*);
    void ReadObjectChecked(CStreamable*& out, uint32_t kind, TypeCheck check);
    void TakeInnerState();
    void ReleaseAbandoned();

    CStream* inner_ = nullptr;
    uint32_t nextId_ = 0;
    std::unordered_map<const CStreamable*, uint32_t> written_;
    std::unordered_map<uint32_t, CStreamable*> read_;
    // Objects created while reading that were never handed to a caller (their read failed). They are
    // released when the archive closes, so an object that another one still holds is not freed under it.
    std::vector<CStreamable*> abandoned_;
};
