/*
 * Wraps zlib for whole blocks held in memory. Compression makes one deflate call into a buffer
 * sized for the worst case, while expansion inflates in 4096-byte pieces because the final size is
 * unknown.
 */
#include "foundation/zlib_block.h"

#include <zlib.h>

bool ZlibCompressBlock(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound leaves room for the whole stream, so a single call with Z_FINISH can reach
    // Z_STREAM_END.
    out.resize(deflateBound(&z, uLong(size)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool ZlibExpandBlock(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput, size_t* consumed)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        size_t produced = sizeof chunk - z.avail_out;
        // Checked before the append, so out never passes maxOutput: with 5000 allowed, a first
        // piece of 4096 stays and a second of 1000 is dropped.
        if (out.size() + produced > maxOutput) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_OK && produced == 0 && z.avail_in == 0)
            rc = Z_BUF_ERROR;
    }
    if (consumed)
        *consumed = z.total_in;
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}
