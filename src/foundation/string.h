// CString: the reference-counted, copy-on-write text value used for every name, path, message and text key.
// A string is one pointer to a shared buffer (count, capacity, length, characters); copies share the buffer and
// a writer first makes it its own. A string may also hold no buffer at all (slots in zeroed memory and slots
// prepared by ConstructStrings); it then reads as the empty text.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CStream;

// The shared buffer. The characters follow the three header words directly; a buffer for capacity n takes
// n + 16 bytes (the header, the characters, the terminator and three spare bytes).
struct CStringBuffer
{
    int32_t refCount;
    int32_t capacity; // characters it can hold, not counting the terminator
    int32_t length;   // characters in use; chars()[length] is always zero

    char* chars() { return reinterpret_cast<char*>(this) + sizeof(CStringBuffer); }
    const char* chars() const { return reinterpret_cast<const char*>(this) + sizeof(CStringBuffer); }
};
static_assert(sizeof(CStringBuffer) == 12);

// The longest text a string may hold; asking for more is a program fault and ends the program.
constexpr int32_t kMaxStringLength = 0x7FFFFF00;

class CString
{
public:
    // Marks a slot that holds no buffer.
    struct NoBufferTag
    {
    };
    static constexpr NoBufferTag kNoBuffer{};
    // The storage behind EmptyString (use that name).
    static const CString emptyString_;

    // Shares EmptyString's buffer.
    CString() : buffer_(emptyString_.buffer_) { AddRef(); }
    explicit constexpr CString(NoBufferTag) : buffer_(nullptr) {}
    CString(const char* text);
    CString(const char* text, int32_t length);
    CString(const CString& other) : buffer_(other.buffer_) { AddRef(); }
    // Leaves `other` without a buffer (it still reads as the empty text).
    CString(CString&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
    ~CString() { Release(); }

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    // Appends `count` characters of `text` by the append rule.
    void Append(const char* text, int32_t count);

    int32_t GetLength() const { return buffer_ != nullptr ? buffer_->length : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    // The zero-terminated text; "" for a slot without buffer.
    const char* c_str() const { return buffer_ != nullptr ? buffer_->chars() : ""; }
    char operator[](int32_t index) const { return c_str()[index]; }

    // The buffer's fields, for code and tests that watch sharing and capacity; 0 without buffer.
    int32_t GetCapacity() const { return buffer_ != nullptr ? buffer_->capacity : 0; }
    int32_t GetRefCount() const { return buffer_ != nullptr ? buffer_->refCount : 0; }
    const CStringBuffer* GetBuffer() const { return buffer_; }

    // Buffer primitives.
    // A new buffer: count 1, capacity n, length n; the caller fills the characters.
    void AllocBuffer(int32_t n);
    // A new buffer of capacity n holding the current text (n >= the current length).
    void GrowBuffer(int32_t n);
    // A new empty buffer of capacity n; the old text is dropped.
    void AllocBeforeWrite(int32_t n);
    // Makes at least n characters writable in an exclusive buffer; with `clear` the first becomes zero. The length
    // stays until ReleaseBuffer.
    char* ReserveBuffer(int32_t n, bool clear);
    // Sets the length to n and terminates the text there; returns n.
    int32_t ReleaseBuffer(int32_t n);
    // Releases the buffer and leaves the slot without one.
    void Release()
    {
        if (buffer_ != nullptr) {
            ReleaseBufferRef(buffer_);
            buffer_ = nullptr;
        }
    }

    // Editing in place.
    void TrimRight();
    void TrimLeft();
    // Returns the text before the first character of `set`; this string keeps the rest, from that character on.
    CString TakeSpanExcluding(const char* set);

    // New strings from parts, each with capacity equal to its length.
    CString Mid(int32_t pos, int32_t count) const;
    CString MidFrom(int32_t pos) const;
    CString Left(int32_t n) const;
    CString Right(int32_t n) const;

    // Index of the first (last) `ch` at an index greater than `after`; -1 when there is none.
    int32_t Find(char ch, int32_t after = -1) const;
    int32_t ReverseFind(char ch, int32_t after = -1) const;

    // printf-style formatting into a new exclusive buffer; returns the number of characters.
    int32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

private:
    explicit constexpr CString(CStringBuffer* buffer) : buffer_(buffer) {}

    void AddRef()
    {
        if (buffer_ != nullptr) {
            ++buffer_->refCount;
        }
    }
    static void ReleaseBufferRef(CStringBuffer* buffer)
    {
        if (--buffer->refCount <= 0) {
            FreeBuffer(buffer);
        }
    }
    static void FreeBuffer(CStringBuffer* buffer);
    static CStringBuffer* NewBuffer(int32_t capacity);
    void MakeExclusive();
    void AssignText(const char* text, int32_t n);

    CStringBuffer* buffer_;
};

// The one empty string; every default-constructed string shares its buffer, which is never freed.
extern const CString& EmptyString;

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);

// New strings: a copy of the left operand with the right one appended by the append rule.
CString ConcatStrings(const CString& a, const CString& b);
CString ConcatStringChars(const CString& a, const char* text);
CString ConcatCharsString(const char* text, const CString& b);
inline CString operator+(const CString& a, const CString& b)
{
    return ConcatStrings(a, b);
}
inline CString operator+(const CString& a, const char* text)
{
    return ConcatStringChars(a, text);
}
inline CString operator+(const char* text, const CString& b)
{
    return ConcatCharsString(text, b);
}

// The folder, a backslash and the filled format; an empty folder gives only the format, an empty format only the
// folder. Returns `out`.
CString& FormatString(CString& out, const char* folder, const char* format, ...) __attribute__((format(printf, 3, 4)));
CString& FormatStringV(CString& out, const char* folder, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Slot helpers for containers that keep strings in raw storage.
void ConstructStrings(CString* slots, int32_t n);
void DestructStrings(CString* slots, int32_t n);
void CopyStrings(CString* destination, const CString* source, int32_t n);

// Text keys become display texts through this hook; the default gives the key itself.
using TranslateHookFunction = void (*)(CString& out, const char* key);
extern TranslateHookFunction TranslateHook;
void SetTranslateHook(TranslateHookFunction function);
void DefaultTranslateHook(CString& out, const char* key);

// The longest string ReadString accepts; a longer stored length marks the data as corrupt.
constexpr uint32_t kMaxStreamStringLength = 16u << 20;

// Stream form: a u32 length, then the characters without terminator. ReadString gives `out` a new exclusive
// buffer; a length beyond what the stream can still deliver (or beyond kMaxStreamStringLength) sets the stream's
// state to 4 and leaves `out` empty without allocating. A short read keeps the bytes that arrived.
CStream& ReadString(CStream& stream, CString& out);
CStream& WriteString(CStream& stream, const CString& text);
