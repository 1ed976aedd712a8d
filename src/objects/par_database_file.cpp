#include "objects/par_database.h"

#include "foundation/stream.h"
#include "objects/record_types.h"
#include "platform/log.h"

#include <vector>

namespace {

// Far above any real database; a compressed stream cannot say how long it is, so this bounds what it may
// expand to.
constexpr int64_t kMaxDatabaseBytes = 256 << 20;

} // namespace

bool CParDatabase::Load(CStream& stream)
{
    std::vector<uint8_t> bytes;
    int64_t bound = stream.GetReadBound();
    if (bound > kMaxDatabaseBytes) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    uint8_t chunk[4096];
    while (stream.IsUsable()) {
        int32_t got = stream.ReadAvailable(chunk, int32_t(sizeof chunk));
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (int64_t(bytes.size()) > kMaxDatabaseBytes) {
            stream.SetState(kStreamMisuse);
            return false;
        }
        if (got < int32_t(sizeof chunk))
            break;
    }
    if (stream.GetState() == kStreamError)
        return false;
    std::string error;
    if (!LoadBytes(bytes.data(), bytes.size(), &error)) {
        plat::Log("parameter database: %s", error.c_str());
        stream.SetState(kStreamMisuse);
        return false;
    }
    return true;
}

bool CParDatabase::Save(CStream& stream)
{
    std::vector<uint8_t> bytes = SaveBytes();
    stream.Write(bytes.data(), int32_t(bytes.size()));
    if (!stream.IsUsable())
        stream.SetState(kStreamMisuse);
    return true;
}
