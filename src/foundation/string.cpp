/*
 * Implements a counted, copy-on-write text value together with its formatting, joining and stream
 * forms. Copies share one buffer by raising its count. Edits allocate a new buffer or check for a
 * count of one before changing characters, which keeps the other holders' text intact. Growth
 * takes the new buffer first, copies what must survive and only then drops the old share.
 * Formatting runs a length estimate, prints into a buffer of that size, and prints once more if
 * the real length turns out larger. Empty strings share one static buffer, and a string may also
 * have no buffer, so the editing code handles a null pointer separately.
 */
#include "foundation/string.h"

#include "foundation/memory.h"
#include "foundation/stream.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

// The empty buffer lives in static storage so that strings built by other static initialisers can share it
// whatever the order of initialisation; it is never freed.
struct EmptyStorage
{
    CStringBuffer header;
    char chars[4];
};
// The count starts at 1 on behalf of emptyString_, whose constructor adds no share. Any further
// holder brings it to 2 or more, so the copy-on-write tests never see this buffer as exclusive to
// that holder and never write into it.
EmptyStorage g_emptyStorage = {{1, 0, 0}, {0, 0, 0, 0}};

[[noreturn]] void BadLength(int64_t n)
{
    plat::Log("CString: a text of %lld characters is beyond what a string can hold.\n", static_cast<long long>(n));
    std::abort();
}

// A fixed ASCII set, so the result does not depend on the locale, and bytes above 127 (negative
// where char is signed) are simply not blank.
bool StringIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Null counts as the empty text. The limit is tested while the length is still a size_t, because a
// longer text would no longer fit the int32_t result.
int32_t TextLength(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kMaxStringLength)) {
        BadLength(static_cast<int64_t>(n));
    }
    return static_cast<int32_t>(n);
}

// Upper bound of what a printf-style format produces, one pass over the format; arguments are taken as the
// conversions name them. Sets `complete` false when a conversion is met whose arguments it cannot follow.
int64_t EstimateFormatLength(const char* format, va_list args, bool& complete)
{
    complete = true;
    int64_t total = 0;
    const char* p = format;
    while (*p != 0) {
        if (*p != '%') {
            ++total;
            ++p;
            continue;
        }
        ++p;
        if (*p == '%') {
            ++total;
            ++p;
            continue;
        }
        int64_t extra = 0;
        // Flags may come in any order and number. Only '#' adds room, two characters for a prefix
        // such as 0x; a sign or space is covered by the minimum sizes used further down.
        for (;; ++p) {
            if (*p == '#') {
                extra += 2;
            } else if (*p != ' ' && *p != '+' && *p != '-' && *p != '0') {
                break;
            }
        }
        int64_t width = 0;
        if (*p == '*') {
            int w = va_arg(args, int);
            // Widened before the negation, so that even the smallest int has a positive
            // counterpart. A negative '*' width means left alignment with the same field size.
            width = w < 0 ? -static_cast<int64_t>(w) : w;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') {
                // Capped at each digit, so a long run of digits cannot overflow: "12" goes 1, then
                // 12, while an absurd width stays at kMaxStringLength.
                width = std::min<int64_t>(width * 10 + (*p - '0'), kMaxStringLength);
                ++p;
            }
        }
        int64_t precision = 0;
        bool hasPrecision = false;
        if (*p == '.') {
            hasPrecision = true;
            ++p;
            if (*p == '*') {
                int pr = va_arg(args, int);
                if (pr < 0) {
                    hasPrecision = false; // a negative precision counts as none
                } else {
                    precision = pr;
                }
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    precision = std::min<int64_t>(precision * 10 + (*p - '0'), kMaxStringLength);
                    ++p;
                }
            }
        }
        // Size prefixes: h and l pick the short and long forms; the 64-bit ones only change the argument taken.
        int shortForm = 0, longForm = 0;
        bool wideInt = false, longDouble = false;
        for (;; ++p) {
            if (*p == 'h') {
                ++shortForm;
            } else if (*p == 'l') {
                ++longForm;
            } else if (*p == 'L') {
                longDouble = true;
            } else if (*p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
                wideInt = true;
            } else if (*p != 'F' && *p != 'N') {
                break;
            }
        }
        char conversion = *p;
        // The format ended inside a conversion, as in "50%". Stop here, since stepping past the
        // zero would read beyond the text.
        if (conversion == 0) {
            break;
        }
        ++p;
        auto cut = [&](int64_t v) {
            v = std::max(v, width);
            return hasPrecision && precision < v ? precision : v;
        };
        switch (conversion) {
        case 'c':
        case 'C':
            (void)va_arg(args, int);
            total += cut(2);
            break;
        case 's':
        case 'S': {
            // The capital form is wide unless an h precedes it; the small form is narrow unless an
            // l does. The choice decides which pointer type is taken from the arguments.
            bool wide = conversion == 'S' ? shortForm == 0 : longForm != 0;
            int64_t n = 0;
            if (wide) {
                const wchar_t* w = va_arg(args, const wchar_t*);
                // Six is the length of "(null)", the usual output for a null pointer. With a
                // precision the scan is bounded, because such a text need not be terminated:
                // "%.3s" may point at just three characters.
                n = w == nullptr ? 6 : static_cast<int64_t>(hasPrecision ? wcsnlen(w, precision) : wcslen(w));
            } else {
                const char* s = va_arg(args, const char*);
                n = s == nullptr ? 6 : static_cast<int64_t>(hasPrecision ? strnlen(s, precision) : strlen(s));
            }
            total += cut(std::max<int64_t>(n, 1));
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'G':
        case 'E':
        case 'a':
        case 'A':
            if (longDouble) {
                (void)va_arg(args, long double);
            } else {
                (void)va_arg(args, double);
            }
            // The exponent and hex forms are beyond the estimate; the formatter's own count covers them.
            if (conversion != 'E' && conversion != 'a' && conversion != 'A') {
                // "%8.2f" gives max(8 + 2, 128) = 128. A huge value can still print more digits
                // than that, in which case FormatV formats a second time.
                total += std::max<int64_t>(width + precision, 128);
            }
            break;
        case 'd':
        case 'i':
        case 'o':
        case 'p':
        case 'u':
        case 'x':
        case 'X':
            if (conversion == 'p') {
                (void)va_arg(args, void*);
            } else if (wideInt || longForm >= 2) {
                (void)va_arg(args, long long);
            } else if (longForm == 1) {
                (void)va_arg(args, long);
            } else {
                (void)va_arg(args, int);
            }
            // 32 holds any 64-bit integer, whose longest form is 22 octal digits, plus sign or
            // prefix. Width and precision are added rather than compared, which can only
            // overstate: "%20.15d" reserves 35.
            total += std::max<int64_t>(width + precision, 32);
            break;
        case 'n':
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown conversion: its arguments cannot be followed, so the rest is left to the formatter's count.
            complete = false;
            return total;
        }
        total += extra;
    }
    return total;
}

} // namespace

// constinit fixes the pointer before any dynamic initialiser runs, so a static string in another
// source file can already share the empty buffer.
constinit const CString CString::emptyString_{&g_emptyStorage.header};
constinit const CString& EmptyString = CString::emptyString_;

TranslateHookFunction TranslateHook = DefaultTranslateHook;

// The caller owns the single share it gets. The size is header, characters and four more bytes, so
// capacity 5 takes 12 + 5 + 4 = 21. Callers such as AllocBuffer and GrowBuffer write no terminator
// and rely on the memory arriving zeroed.
CStringBuffer* CString::NewBuffer(int32_t capacity)
{
    if (capacity < 0 || capacity > kMaxStringLength) {
        BadLength(capacity);
    }
    auto* buffer = static_cast<CStringBuffer*>(AllocZeroed(sizeof(CStringBuffer) + static_cast<size_t>(capacity) + 4));
    buffer->refCount = 1;
    buffer->capacity = capacity;
    buffer->length = 0;
    return buffer;
}

void CString::FreeBuffer(CStringBuffer* buffer)
{
    // The count of the static buffer can reach zero too, when emptyString_ is destroyed at exit,
    // and that storage did not come from the heap.
    if (buffer != &g_emptyStorage.header) {
        std::free(buffer);
    }
}

// buffer_ starts as null because AllocBuffer releases whatever the string holds, and an unset
// pointer would be taken for a buffer.
CString::CString(const char* text) : buffer_(nullptr)
{
    int32_t n = TextLength(text);
    if (n == 0) {
        buffer_ = emptyString_.buffer_;
        AddRef();
        return;
    }
    AllocBuffer(n);
    std::memcpy(buffer_->chars(), text, static_cast<size_t>(n));
}

// Takes exactly `length` bytes without looking for a zero, so the caller must have that many
// readable. Zeros inside the range are kept and counted.
CString::CString(const char* text, int32_t length) : buffer_(nullptr)
{
    if (length <= 0 || text == nullptr) {
        buffer_ = emptyString_.buffer_;
        AddRef();
        return;
    }
    AllocBuffer(length);
    std::memcpy(buffer_->chars(), text, static_cast<size_t>(length));
}

CString& CString::operator=(const CString& other)
{
    // Share first, then release: assigning a string to itself must not free the buffer.
    CStringBuffer* old = buffer_;
    buffer_ = other.buffer_;
    AddRef();
    if (old != nullptr) {
        ReleaseBufferRef(old);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // Without this test a self-move would release the buffer and then take the pointer that
    // Release has just cleared, losing the text.
    if (this != &other) {
        Release();
        buffer_ = other.buffer_;
        other.buffer_ = nullptr;
    }
    return *this;
}

CString& CString::operator=(const char* text)
{
    AssignText(text, TextLength(text));
    return *this;
}

// An exclusive buffer with room is overwritten in place and keeps its capacity. A replacement gets
// room for the old length plus the new one: a shared "abc" assigned "hello" ends with capacity 8
// and length 5.
void CString::AssignText(const char* text, int32_t n)
{
    if (buffer_ == nullptr) {
        AllocBuffer(n);
    } else if (buffer_->refCount > 1 || buffer_->capacity < n) {
        // Shared or too small: the source cannot lie in the buffer we drop (it would fit otherwise, or the buffer
        // survives through its other holders).
        AllocBeforeWrite(buffer_->length + n);
    }
    // The source may be part of this very buffer.
    if (n > 0) {
        std::memmove(buffer_->chars(), text, static_cast<size_t>(n));
    }
    buffer_->length = n;
    buffer_->chars()[n] = 0;
}

// Growth is exact, with no slack: "ab" with capacity 2 plus "cd" gives capacity 4, and the next
// append allocates again. Code that appends many small pieces can call ReserveBuffer first.
void CString::Append(const char* text, int32_t n)
{
    if (n <= 0) {
        return;
    }
    // Keep the old buffer alive while the text is copied, in case the text comes from it.
    CString keep(kNoBuffer);
    if (buffer_ == nullptr) {
        GrowBuffer(n);
    } else if (buffer_->refCount > 1 || buffer_->capacity - buffer_->length < n) {
        // Added in 64 bits, since two valid lengths together can exceed an int32_t.
        if (static_cast<int64_t>(buffer_->length) + n > kMaxStringLength) {
            BadLength(static_cast<int64_t>(buffer_->length) + n);
        }
        // This must precede GrowBuffer. The extra share means GrowBuffer lowers the count without
        // freeing, so `text` may point into the old buffer until the copy below is done.
        keep = *this;
        GrowBuffer(buffer_->length + n);
    }
    std::memmove(buffer_->chars() + buffer_->length, text, static_cast<size_t>(n));
    buffer_->length += n;
    buffer_->chars()[buffer_->length] = 0;
}

CString& CString::operator+=(const CString& other)
{
    // Appending a string to itself reads the text that the growth may replace; take a share first.
    CString source(other);
    Append(source.c_str(), source.GetLength());
    return *this;
}

CString& CString::operator+=(const char* text)
{
    Append(text, TextLength(text));
    return *this;
}

// The character is passed with an explicit count, so a zero is appended and counted like any
// other.
CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

// The length is already n while the characters are still unset, so the caller has to fill all n
// before the string is read.
void CString::AllocBuffer(int32_t n)
{
    CStringBuffer* buffer = NewBuffer(n);
    buffer->length = n;
    Release();
    buffer_ = buffer;
}

// Text longer than n is cut to n. MakeExclusive passes the current length, so a private copy made
// that way has no spare capacity even if the shared buffer had some.
void CString::GrowBuffer(int32_t n)
{
    CStringBuffer* buffer = NewBuffer(n);
    if (buffer_ != nullptr) {
        int32_t length = std::min(buffer_->length, n);
        std::memcpy(buffer->chars(), buffer_->chars(), static_cast<size_t>(length));
        buffer->length = length;
        ReleaseBufferRef(buffer_);
    }
    buffer_ = buffer;
}

// Drops the old share without copying. A caller that still needs the old characters must hold its
// own share first, as FormatV does with `keep`.
void CString::AllocBeforeWrite(int32_t n)
{
    CStringBuffer* buffer = NewBuffer(n);
    Release();
    buffer_ = buffer;
}

char* CString::ReserveBuffer(int32_t n, bool clear)
{
    // Never below the current length, otherwise GrowBuffer would cut the text.
    n = std::max(n, GetLength());
    if (buffer_ == nullptr || buffer_->refCount > 1 || buffer_->capacity < n) {
        GrowBuffer(n);
    }
    if (clear) {
        buffer_->chars()[0] = 0;
    }
    return buffer_->chars();
}

// Writes the terminator without checking for other holders, so it belongs after ReserveBuffer,
// which made the buffer exclusive. The length is clamped: with capacity 10, a request for 12 gives
// 10 and -1 gives 0.
int32_t CString::ReleaseBuffer(int32_t n)
{
    if (buffer_ == nullptr) {
        return 0;
    }
    n = std::clamp(n, 0, buffer_->capacity);
    buffer_->length = n;
    buffer_->chars()[n] = 0;
    return n;
}

void CString::MakeExclusive()
{
    if (buffer_ != nullptr && buffer_->refCount > 1) {
        GrowBuffer(buffer_->length);
    }
}

// A shared buffer is copied even when there is nothing to trim. For "ab  " n falls from 4 to 2,
// and an all-blank text ends at 0.
void CString::TrimRight()
{
    if (buffer_ == nullptr) {
        return;
    }
    MakeExclusive();
    int32_t n = buffer_->length;
    while (n > 0 && StringIsBlank(buffer_->chars()[n - 1])) {
        --n;
    }
    buffer_->length = n;
    buffer_->chars()[n] = 0;
}

void CString::TrimLeft()
{
    if (buffer_ == nullptr) {
        return;
    }
    MakeExclusive();
    int32_t skip = 0;
    while (skip < buffer_->length && StringIsBlank(buffer_->chars()[skip])) {
        ++skip;
    }
    if (skip > 0) {
        int32_t rest = buffer_->length - skip;
        // The ranges overlap when the rest is longer than the skipped part, hence memmove: "  abc"
        // moves three characters down by two.
        std::memmove(buffer_->chars(), buffer_->chars() + skip, static_cast<size_t>(rest));
        buffer_->length = rest;
        buffer_->chars()[rest] = 0;
    }
}

CString CString::TakeSpanExcluding(const char* set)
{
    int32_t length = GetLength();
    const char* text = c_str();
    int32_t p = 0;
    // Zero is excluded because strchr would find it at the terminator of `set` and end the span at
    // an embedded zero. A null set matches nothing, so the whole text is taken.
    auto inSet = [set](char c) { return set != nullptr && c != 0 && std::strchr(set, c) != nullptr; };
    while (p < length && !inSet(text[p])) {
        ++p;
    }
    // Copied before the edit below, which may replace or overwrite the characters `text` points
    // to. "a,b" with the set "," returns "a" and leaves ",b"; the caller has to step over the
    // separator, or the next call returns an empty head.
    CString head(text, p);
    if (p > 0) {
        MakeExclusive();
        int32_t rest = buffer_->length - p;
        std::memmove(buffer_->chars(), buffer_->chars() + p, static_cast<size_t>(rest));
        buffer_->length = rest;
        buffer_->chars()[rest] = 0;
    }
    return head;
}

// A negative position becomes 0 without shortening the count, so Mid(-2, 3) gives the first three
// characters. The sum is formed in 64 bits so that a huge count, meaning "to the end", cannot
// overflow: Mid(3, 10) of "hello" gives "lo".
CString CString::Mid(int32_t pos, int32_t count) const
{
    int64_t length = GetLength();
    int64_t p = std::max(pos, 0);
    int64_t c = std::max(count, 0);
    if (p > length) {
        return CString();
    }
    if (p + c > length) {
        c = length - p;
    }
    return CString(c_str() + p, static_cast<int32_t>(c));
}

// Past the end the count turns negative, which Mid treats as zero, so the result is empty.
CString CString::MidFrom(int32_t pos) const
{
    return Mid(pos, GetLength() - std::max(pos, 0));
}

CString CString::Left(int32_t n) const
{
    return CString(c_str(), std::clamp(n, 0, GetLength()));
}

CString CString::Right(int32_t n) const
{
    int32_t length = GetLength();
    n = std::clamp(n, 0, length);
    return CString(c_str() + (length - n), n);
}

// `after` is exclusive, so passing the previous hit finds the next one: for '.' in "a.b.c", Find
// gives 1, then 3 with after = 1, then -1.
int32_t CString::Find(char ch, int32_t after) const
{
    int32_t length = GetLength();
    const char* text = c_str();
    for (int32_t i = std::max(after, -1) + 1; i < length; ++i) {
        if (text[i] == ch) {
            return i;
        }
    }
    return -1;
}

// Here `after` is the lower bound and the scan still starts at the end, so it does not continue
// from an earlier hit.
int32_t CString::ReverseFind(char ch, int32_t after) const
{
    const char* text = c_str();
    int32_t low = std::max(after, -1);
    for (int32_t i = GetLength() - 1; i > low; --i) {
        if (text[i] == ch) {
            return i;
        }
    }
    return -1;
}

int32_t CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t n = FormatV(format, args);
    va_end(args);
    return n;
}

int32_t CString::FormatV(const char* format, va_list args)
{
    if (format == nullptr) {
        *this = EmptyString;
        return 0;
    }
    // The arguments may point into this string's own buffer, which the new buffer replaces.
    CString keep(*this);
    bool complete = true;
    va_list estimateArgs;
    va_copy(estimateArgs, args);
    int64_t estimate = EstimateFormatLength(format, estimateArgs, complete);
    va_end(estimateArgs);

    va_list retryArgs;
    // Formatting consumes `args`, so the second attempt needs its own copy, taken before the first
    // one runs.
    va_copy(retryArgs, args);
    int32_t capacity = static_cast<int32_t>(std::min<int64_t>(estimate, kMaxStringLength));
    AllocBeforeWrite(capacity);
    // The size passed includes the terminator. The result is the length the full text needs even
    // when it was cut, which is what the comparison below relies on. "%d items" with 12 estimates
    // 32 + 6 = 38 and writes 8; the capacity stays 38.
    int written = std::vsnprintf(buffer_->chars(), static_cast<size_t>(capacity) + 1, format, args);
    if (written > capacity) {
        // Beyond the estimate (a conversion it does not cover): format again into a buffer that fits.
        AllocBeforeWrite(written);
        written = std::vsnprintf(buffer_->chars(), static_cast<size_t>(written) + 1, format, retryArgs);
    }
    va_end(retryArgs);
    // A formatting error is reported as a negative count and leaves the empty text.
    if (written < 0) {
        written = 0;
    }
    written = std::min(written, buffer_->capacity);
    buffer_->length = written;
    buffer_->chars()[written] = 0;
    return written;
}

// The length test comes first, so memcmp reads no further than both texts reach. Embedded zeros
// are compared like other characters.
bool operator==(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.GetLength())) == 0;
}

// Null compares equal to the empty text.
bool operator==(const CString& a, const char* b)
{
    const char* text = b != nullptr ? b : "";
    size_t n = std::strlen(text);
    return static_cast<size_t>(a.GetLength()) == n && std::memcmp(a.c_str(), text, n) == 0;
}

// `result` first shares the buffer of `a`; the append then sees a shared buffer and builds a new
// one, leaving `a` as it was. With an empty `b` nothing is copied and the sharing remains.
CString ConcatStrings(const CString& a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString ConcatStringChars(const CString& a, const char* text)
{
    CString result(a);
    result += text;
    return result;
}

CString ConcatCharsString(const char* text, const CString& b)
{
    CString result(text);
    result += b;
    return result;
}

CString& FormatString(CString& out, const char* folder, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatStringV(out, folder, format, args);
    va_end(args);
    return out;
}

// The name is finished before `out` changes, so arguments and folder may point into `out`. Folder
// "data" with "%d.txt" and 7 gives "data\7.txt".
CString& FormatStringV(CString& out, const char* folder, const char* format, va_list args)
{
    // The folder is taken as it stands, never as a format: a '%' in a folder name must not read arguments.
    CString name;
    if (format != nullptr && *format != 0) {
        name.FormatV(format, args);
    }
    bool hasFolder = folder != nullptr && *folder != 0;
    if (hasFolder && !name.IsEmpty()) {
        out = ConcatStrings(ConcatStringChars(CString(folder), "\\"), name);
    } else if (hasFolder) {
        out = folder;
    } else {
        out = name;
    }
    return out;
}

// Builds over raw memory without looking at what is there, so a slot that already holds a buffer
// would lose its share unreleased.
void ConstructStrings(CString* slots, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        new (&slots[i]) CString(CString::kNoBuffer);
    }
}

// Releases instead of destroying, which leaves each slot null: it still reads as empty, and a
// second pass finds nothing to release.
void DestructStrings(CString* slots, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        slots[i].Release();
    }
}

// The destination slots must already be constructed, since assignment releases what they hold. The
// texts are shared, not duplicated.
void CopyStrings(CString* destination, const CString* source, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        destination[i] = source[i];
    }
}

void SetTranslateHook(TranslateHookFunction function)
{
    TranslateHook = function != nullptr ? function : DefaultTranslateHook;
}

void DefaultTranslateHook(CString& out, const char* key)
{
    out = key != nullptr ? key : "";
}

CStream& ReadString(CStream& stream, CString& out)
{
    uint32_t n = 0;
    if (stream.ReadU32(n).GetState() != kStreamOk || !stream.CheckReadCount(n, 1, kMaxStreamStringLength)) {
        out = EmptyString;
        return stream;
    }
    int32_t length = static_cast<int32_t>(n);
    // This gives an exclusive buffer of the full size, so ReserveBuffer below returns it as it is.
    // ReleaseBuffer then sets the length to the count ReadAvailable returned, not to the announced
    // one.
    out.AllocBeforeWrite(length);
    char* chars = out.ReserveBuffer(length, false);
    out.ReleaseBuffer(stream.ReadAvailable(chars, length));
    return stream;
}

// A string without buffer is written as length 0, so it reads back as an ordinary empty string.
CStream& WriteString(CStream& stream, const CString& text)
{
    stream.WriteU32(static_cast<uint32_t>(text.GetLength()));
    return stream.Write(text.c_str(), text.GetLength());
}
