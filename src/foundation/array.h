// One growable array design for every element kind the program keeps in sequence. An array holds items, size,
// capacity and a growth step; all instances share the size-change rule and, where they are saved, the stream form
// (u32 size, u32 growth step, then the items). What an item is, how a new one is made, how one dies and how it is
// streamed is told by an element kind (below); subsystems that own a kind of item declare their kind beside it.
//
// An element kind is a struct with:
//   using Item = ...;
//   static void Construct(Item* items, int32_t n);   // items arrive zero-filled; make them live
//   static void Destroy(Item* items, int32_t n);     // release what they hold
//   static void Assign(Item& to, const Item& from);  // takes the new value's reference before dropping the old one
//   static constexpr bool kHasStreamForm;
// and, with a stream form:
//   static constexpr uint32_t kMinStreamSize;        // fewest stream bytes one item takes (guards loaded counts)
//   static void WriteItem(CStream&, const Item&);
//   static void ReadItem(CStream&, Item&);
// Items move as raw bytes, so every kind must survive a bitwise move (counted pointers and CString do).
#pragma once
#include "foundation/memory.h"
#include "foundation/object_base.h"
#include "foundation/stream.h"
#include "foundation/string.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Loaded sizes and steps above these mark the data as corrupt.
constexpr uint32_t kMaxLoadedArraySize = 1u << 24;
constexpr int32_t kMaxLoadedGrowStep = 1 << 20;

// Ends the program when an array would pass 2^31 items.
[[noreturn]] void ArraySizeFault(int64_t items);

// Plain values and records: new items are zero, nothing to release, no stream form.
template <class T> struct PlainKind
{
    static_assert(std::is_trivially_copyable_v<T>);
    using Item = T;
    static constexpr bool kHasStreamForm = false;
    static void Construct(Item* items, int32_t n)
    {
        std::memset(static_cast<void*>(items), 0, sizeof(Item) * static_cast<size_t>(n));
    }
    static void Destroy(Item*, int32_t) {}
    static void Assign(Item& to, const Item& from) { to = from; }
};

// 32-bit values, streamed as u32.
struct DwordKind : PlainKind<uint32_t>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4;
    static void WriteItem(CStream& stream, const Item& item) { stream.WriteU32(item); }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadU32(item); }
};

// CString slots: new ones hold no buffer; streamed by WriteString / ReadString.
struct StringKind
{
    using Item = CString;
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4;
    static void Construct(Item* items, int32_t n) { ConstructStrings(items, n); }
    static void Destroy(Item* items, int32_t n) { DestructStrings(items, n); }
    static void Assign(Item& to, const Item& from) { to = from; }
    static void WriteItem(CStream& stream, const Item& item) { WriteString(stream, item); }
    static void ReadItem(CStream& stream, Item& item) { ReadString(stream, item); }
};

// Counted references: new slots are none; a slot that dies or is overwritten releases its object. T provides
// AddRef(); Release is how the kind's objects die (CRefObject::Release, the counted-object rule, ...).
template <class T, int32_t (*ReleaseFn)(T*)> struct CountedRefKind
{
    using Item = T*;
    static constexpr bool kHasStreamForm = false;
    static void Construct(Item* items, int32_t n)
    {
        std::memset(static_cast<void*>(items), 0, sizeof(Item) * static_cast<size_t>(n));
    }
    static void Destroy(Item* items, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            if (T* object = items[i]) {
                items[i] = nullptr;
                ReleaseFn(object);
            }
        }
    }
    static void Assign(Item& to, const Item& from)
    {
        T* old = to;
        if (from != nullptr) {
            from->AddRef();
        }
        to = from;
        if (old != nullptr) {
            ReleaseFn(old);
        }
    }
};

// Records built by their class: constructed when made, their destructor when they die, copy-assigned.
template <class T> struct RecordKind
{
    using Item = T;
    static constexpr bool kHasStreamForm = false;
    static void Construct(Item* items, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            new (&items[i]) T();
        }
    }
    static void Destroy(Item* items, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            items[i].~T();
        }
    }
    static void Assign(Item& to, const Item& from) { to = from; }
};

template <class Kind> class CArray : public CStreamable
{
public:
    using Item = typename Kind::Item;

    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() override { SetSize(0); }

    int32_t GetSize() const { return size_; }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetGrowBy() const { return growBy_; }
    bool IsEmpty() const { return size_ == 0; }

    // The address of an item; callers keep index within 0..size - 1.
    Item* GetAt(int32_t index)
    {
        assert(index >= 0 && index < size_);
        return &items_[index];
    }
    const Item* GetAt(int32_t index) const
    {
        assert(index >= 0 && index < size_);
        return &items_[index];
    }
    Item& operator[](int32_t index) { return *GetAt(index); }
    const Item& operator[](int32_t index) const { return *GetAt(index); }
    Item* GetData() { return items_; }
    const Item* GetData() const { return items_; }
    Item* begin() { return items_; }
    Item* end() { return items_ + size_; }
    const Item* begin() const { return items_; }
    const Item* end() const { return items_ + size_; }

    // The size-change primitive of every array: growBy other than -1 becomes the growth step; size 0 with
    // freeWhenEmpty frees the storage; growing past the capacity adds the step (automatic: size / 8 clamped to
    // 4..1024), or enough for newSize.
    void SetSize(int32_t newSize, int32_t growBy = -1, bool freeWhenEmpty = true)
    {
        assert(newSize >= 0);
        if (newSize < 0) {
            newSize = 0;
        }
        if (growBy != -1) {
            growBy_ = growBy;
        }
        if (newSize == 0 && freeWhenEmpty) {
            if (items_ != nullptr) {
                Kind::Destroy(items_, size_);
                FreeArenaArray(items_, size_t(capacity_), sizeof(Item));
            }
            items_ = nullptr;
            size_ = capacity_ = 0;
            return;
        }
        if (items_ == nullptr) {
            if (newSize > 0) {
                items_ = static_cast<Item*>(AllocArenaArray(static_cast<size_t>(newSize), sizeof(Item)));
                Kind::Construct(items_, newSize);
            }
            size_ = capacity_ = newSize;
            return;
        }
        if (newSize <= capacity_) {
            if (newSize > size_) {
                Kind::Construct(items_ + size_, newSize - size_);
            } else if (newSize < size_) {
                Kind::Destroy(items_ + newSize, size_ - newSize);
            }
            size_ = newSize;
            return;
        }
        int64_t step = growBy_ > 0 ? growBy_ : size_ / 8;
        if (growBy_ <= 0) {
            step = step < 4 ? 4 : step > 1024 ? 1024 : step;
        }
        int64_t newCapacity = static_cast<int64_t>(capacity_) + step;
        if (newCapacity < newSize) {
            newCapacity = newSize;
        }
        if (newCapacity > INT32_MAX) {
            ArraySizeFault(newCapacity);
        }
        auto* grown = static_cast<Item*>(AllocArenaArray(static_cast<size_t>(newCapacity), sizeof(Item)));
        std::memcpy(static_cast<void*>(grown), static_cast<const void*>(items_), sizeof(Item) * size_t(size_));
        Kind::Construct(grown + size_, newSize - size_);
        FreeArenaArray(items_, size_t(capacity_), sizeof(Item));
        items_ = grown;
        capacity_ = static_cast<int32_t>(newCapacity);
        size_ = newSize;
    }

    // Stores an item, first growing the array to reach index.
    void SetAtGrow(int32_t index, const Item& item)
    {
        assert(index >= 0);
        if (index >= size_) {
            if (IsOwnItem(item)) {
                Item copy(item); // the item would move when the storage grows
                SetSize(index + 1);
                Kind::Assign(items_[index], copy);
                return;
            }
            SetSize(index + 1);
        }
        Kind::Assign(items_[index], item);
    }

    // Appends an item; returns its index.
    int32_t Add(const Item& item)
    {
        int32_t index = size_;
        SetAtGrow(index, item);
        return index;
    }

    // Inserts an item at index, moving the later items up; an index at or past the size stores it there.
    void InsertAt(int32_t index, const Item& item)
    {
        assert(index >= 0);
        if (index >= size_) {
            SetAtGrow(index, item);
            return;
        }
        Item copy(item);
        SetSize(size_ + 1);
        std::memmove(static_cast<void*>(items_ + index + 1), static_cast<const void*>(items_ + index),
                     sizeof(Item) * static_cast<size_t>(size_ - 1 - index));
        // The freed place still holds a bitwise twin of its neighbour: clear it without releasing anything.
        std::memset(static_cast<void*>(items_ + index), 0, sizeof(Item));
        Kind::Construct(items_ + index, 1);
        Kind::Assign(items_[index], copy);
    }

    // Stream form: u32 size, u32 growth step, then the items. Loading keeps its own step when the stored one is
    // -1. Both answer whether the stream is still in order.
    bool Save(CStream& stream) override
    {
        if constexpr (Kind::kHasStreamForm) {
            stream.WriteU32(static_cast<uint32_t>(size_)).WriteI32(growBy_);
            for (int32_t i = 0; i < size_ && stream.GetState() == kStreamOk; ++i) {
                Kind::WriteItem(stream, items_[i]);
            }
            return stream.GetState() == kStreamOk;
        } else {
            return true;
        }
    }

    bool Load(CStream& stream) override
    {
        if constexpr (Kind::kHasStreamForm) {
            uint32_t size = 0;
            int32_t step = -1;
            stream.ReadU32(size).ReadI32(step);
            if (stream.GetState() != kStreamOk) {
                return false;
            }
            if (step != -1 && (step < 0 || step > kMaxLoadedGrowStep)) {
                stream.SetState(kStreamError); // a step like that would make the first append allocate gigabytes
                return false;
            }
            if (step != -1) {
                growBy_ = step;
            }
            SetSize(0);
            // A corrupt size must not drive billions of appends: it has to fit in what the stream still holds.
            if (!stream.CheckReadCount(size, Kind::kMinStreamSize, kMaxLoadedArraySize)) {
                return false;
            }
            for (uint32_t i = 0; i < size; ++i) {
                SetSize(size_ + 1);
                Kind::ReadItem(stream, items_[size_ - 1]);
                if (stream.GetState() != kStreamOk) {
                    return false;
                }
            }
            return true;
        } else {
            return true;
        }
    }

protected:
    bool IsOwnItem(const Item& item) const { return &item >= items_ && &item < items_ + capacity_; }

    Item* items_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
    int32_t growBy_ = 0;
};

// An array kept in the order of a comparison: less(a, b) is true when a goes before b.
template <class Kind> class CSortedArray : public CArray<Kind>
{
public:
    using Item = typename Kind::Item;
    using Less = bool (*)(const Item& a, const Item& b);

    explicit CSortedArray(Less less) : less_(less) {}

    // The first index whose item does not go before `item`.
    int32_t LowerBound(const Item& item) const
    {
        int32_t lo = 0, hi = this->size_;
        while (lo < hi) {
            int32_t mid = (lo + hi) / 2;
            if (less_(this->items_[mid], item)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // Inserts before the items equal to it; returns the index.
    int32_t InsertSorted(const Item& item)
    {
        int32_t index = LowerBound(item);
        this->InsertAt(index, item);
        return index;
    }

    // Quicksort of items first..last (-1: to the end).
    void Sort(int32_t first = 0, int32_t last = -1)
    {
        if (this->size_ == 0) {
            return;
        }
        if (last < 0 || last >= this->size_) {
            last = this->size_ - 1;
        }
        if (first < 0) {
            first = 0;
        }
        SortRange(first, last);
    }

private:
    void SwapItems(int32_t a, int32_t b)
    {
        alignas(Item) unsigned char temp[sizeof(Item)];
        std::memcpy(temp, static_cast<const void*>(&this->items_[a]), sizeof(Item));
        std::memcpy(static_cast<void*>(&this->items_[a]), static_cast<const void*>(&this->items_[b]), sizeof(Item));
        std::memcpy(static_cast<void*>(&this->items_[b]), temp, sizeof(Item));
    }

    void SortRange(int32_t first, int32_t last)
    {
        // The smaller side recurses and the larger one loops, so the depth stays logarithmic.
        while (first < last) {
            // The pivot is a bitwise copy: no item dies while sorting, so what it refers to stays alive.
            alignas(Item) unsigned char pivotBytes[sizeof(Item)];
            std::memcpy(pivotBytes, static_cast<const void*>(&this->items_[(first + last) / 2]), sizeof(Item));
            const Item& pivot = *std::launder(reinterpret_cast<const Item*>(pivotBytes));
            int32_t i = first, j = last;
            while (i <= j) {
                while (less_(this->items_[i], pivot)) {
                    ++i;
                }
                while (less_(pivot, this->items_[j])) {
                    --j;
                }
                if (i <= j) {
                    SwapItems(i, j);
                    ++i;
                    --j;
                }
            }
            if (j - first < last - i) {
                if (first < j) {
                    SortRange(first, j);
                }
                first = i;
            } else {
                if (i < last) {
                    SortRange(i, last);
                }
                last = j;
            }
        }
    }

    Less less_;
};

template <class T> using CPlainArray = CArray<PlainKind<T>>;
using CDwordArray = CArray<DwordKind>;
using CWordArray = CArray<PlainKind<uint16_t>>;
using CByteArray = CArray<PlainKind<uint8_t>>;

// Strings: splitting, sorting and copying. Saved with the string stream form.
class CStringArray : public CArray<StringKind>
{
public:
    CStringArray() = default;
    CStringArray(const CStringArray& other) : CArray<StringKind>() { *this = other; }
    // Empties this array, then appends a copy of each text in order.
    CStringArray& operator=(const CStringArray& other);

    // Splits text at every separator and inserts the parts in order from index; returns how many were inserted.
    // A null or empty text inserts nothing.
    int32_t AddSplit(int32_t index, const char* text, char separator);
    // Ascending; case-sensitive by unsigned bytes, otherwise with A to Z taken as a to z.
    void Sort(bool caseSensitive);
};

// The string array that saves itself: the saved string list of the interface and the tools.
class CStringList : public CStringArray
{
public:
    CStringList() = default;
    CStringList(const char* text, char separator) { AddSplit(0, text, separator); }
};

// Counted CRefObject references (the child list of every window, among others).
inline int32_t ReleaseRefObject(CRefObject* object)
{
    return object->Release();
}
using CRefArray = CArray<CountedRefKind<CRefObject, ReleaseRefObject>>;

// Counted CRefPersistentObject references, dying by the counted-object rule. Each item is saved as an object
// reference of the object archive (the stream must be a CArchive; any other stream gets state 2). The
// reference a read hands out is the item's own.
void WriteObjectReference(CStream& stream, CRefPersistentObject* object);
void ReadObjectReference(CStream& stream, CRefPersistentObject*& object);

struct ObjectRefKind : CountedRefKind<CRefPersistentObject, ReleaseRef>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4; // an object id
    static void WriteItem(CStream& stream, const Item& item) { WriteObjectReference(stream, item); }
    static void ReadItem(CStream& stream, Item& item)
    {
        CRefPersistentObject* object = nullptr;
        ReadObjectReference(stream, object);
        Destroy(&item, 1);
        item = object;
    }
};
using CObjectArray = CArray<ObjectRefKind>;

// A counted object with a value and a list of words. Copies take their own reference and their own words.
struct CObjectValue
{
    CObjectValue() = default;
    CObjectValue(const CObjectValue& other) { *this = other; }
    CObjectValue& operator=(const CObjectValue& other);
    ~CObjectValue() { ReleaseRef(std::exchange(object, nullptr)); }

    CRefPersistentObject* object = nullptr;
    uint32_t value = 0;
    CDwordArray values;
};

// Saved as the object reference (archive), the u32 value, then the inner array by its own Save; an inner save
// that fails marks the stream as misused.
struct ObjectValueKind : RecordKind<CObjectValue>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4 + 4 + 8; // object id, value, inner size and step
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CObjectValueArray = CArray<ObjectValueKind>;

// An optional owned object array: a presence byte (0 = none), then the array. Answers a new array the caller
// owns, or none when absent or when the presence byte could not be read. A load that fails part way leaves the
// failure in the stream's state.
CObjectArray* LoadOwnedObjectArray(CStream& stream);
