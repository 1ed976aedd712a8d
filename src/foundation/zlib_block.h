// Whole-block zlib helpers for headers, archive directories and the archive packer (level 6, 15-bit window).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

bool ZlibCompressBlock(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level = 6);

// Expands one zlib stream from the start of the input. Fails on corrupt data, on input that ends before the
// stream does, or when the output would pass maxOutput. consumed (optional) receives the stream's byte count.
bool ZlibExpandBlock(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput,
                     size_t* consumed = nullptr);
