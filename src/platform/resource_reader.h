// A bounded little-endian reader over a compiled resource (dialog templates, menus): every read checks what is
// left, so a damaged resource fails its parse instead of reading past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class ResourceReader
{
public:
    ResourceReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ == size_; }
    bool Seek(size_t pos);
    bool Skip(size_t n) { return n <= size_ - pos_ && Seek(pos_ + n); }
    bool AlignDword() { return Seek((pos_ + 3) & ~size_t(3)); }

    bool U16(uint16_t& v);
    bool I16(int16_t& v);
    bool U32(uint32_t& v);
    // A zero-terminated UTF-16 text as Latin-1 bytes (others become '?'); at most `limit` of them are kept, the
    // rest is read past.
    bool Text(std::string& out, size_t limit = 259);
    // A text, or 0xFFFF and an ordinal (the text then empty).
    bool TextOrOrdinal(std::string& text, uint16_t& ordinal, size_t limit = 259);

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace plat
