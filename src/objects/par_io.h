// Little-endian byte reader and writer for the parameter database file. The reader never reads past its
// buffer: every length and count is checked against the bytes that remain, and the first failure is
// kept with the offset where it happened so the loader can say exactly what is wrong.
#pragma once
#include "foundation/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CParReader
{
public:
    CParReader(const uint8_t* data, size_t size) : m_bytes(data, size) {}

    bool ReadU32(uint32_t& out);
    bool ReadI32(int32_t& out);
    bool ReadU8(uint8_t& out);
    // A text: 32-bit length, then that many bytes without terminator; length 0 gives no text (present false).
    bool ReadText(std::string& out, bool& present);
    // A count that must be non-negative and leave room for count elements of at least minSize bytes each.
    bool ReadCount(int32_t& out, size_t minElementSize, const char* what);

    bool Ok() const { return m_error.empty(); }
    size_t Offset() const { return m_bytes.position(); }
    size_t Remaining() const { return m_bytes.remaining(); }
    const std::string& Error() const { return m_error; }
    void Fail(const std::string& message);

private:
    CByteReader m_bytes;
    std::string m_error;
};

class CParWriter
{
public:
    void WriteU32(uint32_t value) { m_bytes.WriteU32(value); }
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteU8(uint8_t value) { m_bytes.WriteU8(value); }
    // No text (present false) or an empty one is written as length 0.
    void WriteText(const std::string& text, bool present);

    const std::vector<uint8_t>& Bytes() const { return m_bytes.bytes(); }
    std::vector<uint8_t>& Bytes() { return m_bytes.bytes(); }

private:
    CByteWriter m_bytes;
};
