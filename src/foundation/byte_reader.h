// Little-endian readers and writers over byte blocks. The reader checks every length against what is left and
// stays failed after the first short read, so parsers of outside data test once at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CByteReader
{
public:
    CByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    void Fail() { ok_ = false; }

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    bool ReadBytes(void* out, size_t n);
    bool Skip(size_t n);
    // One length byte, then that many bytes.
    std::string ReadShortString();

private:
    const uint8_t* Take(size_t n);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class CByteWriter
{
public:
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    void WriteU8(uint8_t v) { bytes_.push_back(v); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteBytes(const void* data, size_t n);
    // One length byte, then the text; the caller keeps texts below 256 bytes.
    void WriteShortString(std::string_view text);

private:
    std::vector<uint8_t> bytes_;
};
