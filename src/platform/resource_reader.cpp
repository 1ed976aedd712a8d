/*
 * Decodes integers and texts from little-endian 16-bit units; the wider reads are built on U16,
 * which does their bounds checking. A read that fails after its first unit leaves the position
 * advanced, so a caller that wants to retry must Seek back.
 */
#include "platform/resource_reader.h"

namespace plat {

bool ResourceReader::Seek(size_t pos)
{
    if (pos > size_)
        return false;
    pos_ = pos;
    return true;
}

bool ResourceReader::U16(uint16_t& v)
{
    if (size_ < 2 || pos_ > size_ - 2)
        return false;
    v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
}

bool ResourceReader::I16(int16_t& v)
{
    uint16_t u = 0;
    if (!U16(u))
        return false;
    v = static_cast<int16_t>(u);
    return true;
}

bool ResourceReader::U32(uint32_t& v)
{
    uint16_t lo = 0, hi = 0;
    if (!U16(lo) || !U16(hi))
        return false;
    v = lo | uint32_t(hi) << 16;
    return true;
}

bool ResourceReader::Text(std::string& out, size_t limit)
{
    out.clear();
    for (;;) {
        uint16_t unit = 0;
        if (!U16(unit))
            return false;
        if (unit == 0)
            return true;
        // The limit stops storing, not reading, so the position still ends just past the
        // terminator.
        if (out.size() < limit)
            out += unit < 256 ? static_cast<char>(unit) : '?';
    }
}

bool ResourceReader::TextOrOrdinal(std::string& text, uint16_t& ordinal, size_t limit)
{
    text.clear();
    ordinal = 0;
    const size_t start = pos_;
    uint16_t first = 0;
    if (!U16(first))
        return false;
    if (first == 0xFFFF)
        return U16(ordinal);
    // The first unit belongs to the text, so it is read again; a zero there gives an empty text.
    pos_ = start;
    return Text(text, limit);
}

} // namespace plat
