// Two more interface scheme selections for the options dialog's list: "Interface\Second.int", named by a text
// key in its data-file header, and "Interface\Hidden.int", whose header carries a kind tag, which keeps it out
// of the list. Both select the standard look set.
#include "datakit.h"

#include "foundation/data_file_header.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Selection(const DataFileHeader& header)
{
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    const std::string text = "Standard\r\nCursor\r\nCompass\r\n";
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

bool WriteInterfaceSchemes(const datakit::Context& ctx, std::string& error)
{
    DataFileHeader named;
    named.title = "translateInterfaceSchemeSecond";
    named.flags = MakeHeaderFlags(false, false, named.title, 0, false);
    DataFileHeader hidden;
    hidden.tag = 0x0100534B;
    hidden.flags = MakeHeaderFlags(false, false, "", hidden.tag, false);
    return datakit::WriteDataFile(ctx, "Interface\\Second.int", Selection(named), error) &&
           datakit::WriteDataFile(ctx, "Interface\\Hidden.int", Selection(hidden), error);
}

} // namespace

DATAKIT_STEP("interface schemes", 26, WriteInterfaceSchemes);
