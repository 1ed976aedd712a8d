// Data-file headers come from every file in the data folders and from received files.
#include "foundation/data_file_header.h"
#include "foundation/guid_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataFileHeader header;
    int32_t offset = -1;
    HeaderProbe probe = ProbeDataFileHeader(data, size, header, offset);
    if (probe == HeaderProbe::Found) {
        if (offset < 4 || size_t(offset) > size)
            std::abort();
        // What was read must encode again to a header that reads the same.
        if (!(header.flags & kFileCompressed)) {
            std::vector<uint8_t> again = EncodeDataFileHeader(header);
            DataFileHeader back;
            int32_t backOffset;
            if (ProbeDataFileHeader(again.data(), again.size(), back, backOffset) != HeaderProbe::Found ||
                back.title != header.title || back.tag != header.tag || back.link != header.link)
                std::abort();
        }
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    plat::Guid guid = StringToGuid(text);
    if (!GuidIsZero(guid) && !(StringToGuid(GuidToString(guid)) == guid))
        std::abort();
    return 0;
}
