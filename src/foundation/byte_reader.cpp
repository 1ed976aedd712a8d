/*
 * Decodes and encodes little-endian integers, raw bytes and length-prefixed strings. Reads all go
 * through Take, whose first failure sticks, so later reads yield zero, empty or false. Writes
 * append to bytes_.
 */
#include "foundation/byte_reader.h"

#include <cstring>

const uint8_t* CByteReader::Take(size_t n)
{
    // Comparing with the bytes left avoids the overflow that pos_ + n could have; a failed take
    // leaves pos_ where it was.
    if (!ok_ || n > size_ - pos_) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

uint8_t CByteReader::ReadU8()
{
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
}

uint16_t CByteReader::ReadU16()
{
    const uint8_t* p = Take(2);
    return p ? uint16_t(p[0] | p[1] << 8) : 0;
}

uint32_t CByteReader::ReadU32()
{
    const uint8_t* p = Take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}

uint64_t CByteReader::ReadU64()
{
    uint64_t lo = ReadU32();
    uint64_t hi = ReadU32();
    // Tests ok_ because the low half may have been read before the high half ran short.
    return ok_ ? lo | hi << 32 : 0;
}

bool CByteReader::ReadBytes(void* out, size_t n)
{
    const uint8_t* p = Take(n);
    if (p && n)
        std::memcpy(out, p, n);
    return p != nullptr;
}

bool CByteReader::Skip(size_t n)
{
    return Take(n) != nullptr;
}

std::string CByteReader::ReadShortString()
{
    size_t n = ReadU8();
    const uint8_t* p = Take(n);
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

void CByteWriter::WriteU16(uint16_t v)
{
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
}

void CByteWriter::WriteU32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(uint8_t(v >> (8 * i)));
}

void CByteWriter::WriteU64(uint64_t v)
{
    WriteU32(uint32_t(v));
    WriteU32(uint32_t(v >> 32));
}

void CByteWriter::WriteBytes(const void* data, size_t n)
{
    auto p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void CByteWriter::WriteShortString(std::string_view text)
{
    // Only the low 8 bits of the length count, so prefix and body agree: 300 bytes of text store
    // 44 and the first 44 bytes.
    size_t n = text.size() & 0xFF;
    WriteU8(uint8_t(n));
    WriteBytes(text.data(), n);
}
