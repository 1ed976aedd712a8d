// ecolink: the script toolchain's last step and its headers.
//   ecolink link <object.o> <out.eco> <guid> [kind tag]  - an ELF32 i386 object to a module file
//   ecolink sdk <out.h>                                  - the C header scripts include
//   ecolink handlers <out.h>                             - the game's header of handler numbers
#include "platform/guid.h"
#include "script/eco_linker.h"
#include "script/script_sdk.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ecolink link <object.o> <out.eco> <guid> [kind tag]\n"
                         "       ecolink sdk <out.h>\n"
                         "       ecolink handlers <out.h>\n");
    // Status 2 means a malformed command line, a bad GUID or a bad kind tag; file and link
    // failures give 1, so a build can tell them apart.
    return 2;
}

// Written under a temporary name and renamed into place, so a failed write leaves no partial file.
bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, since some platforms refuse to
        // rename a file that is still open. Truncating discards whatever an earlier interrupted
        // run left under the temporary name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.good()) {
            std::fprintf(stderr, "ecolink: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    // With an error code, a failed rename is reported below instead of throwing out of main.
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::fprintf(stderr, "ecolink: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Arguments are checked before the object is opened, and the output is touched only once linking
// has succeeded, so a failed link leaves an earlier module file as it was.
int Link(int argc, char** argv)
{
    // The counts include the program's name and the command: 5 without a kind tag, 6 with one.
    if (argc < 5 || argc > 6)
        return Usage();
    plat::Guid guid;
    if (!plat::Guid::Parse(argv[4], guid)) {
        std::fprintf(stderr, "ecolink: %s is not a GUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)\n", argv[4]);
        return 2;
    }
    uint32_t tag = 0;
    if (argc == 6) {
        char* end = nullptr;
        // Base 0 takes the radix from the prefix: "16" and "0x10" both give 16, but "010" gives 8.
        const unsigned long value = std::strtoul(argv[5], &end, 0);
        // Refuses text without a number, trailing characters as in "12x", and, where unsigned long
        // has 64 bits, values such as 0x100000000 that the cast would cut to 0.
        if (end == argv[5] || *end != 0 || value > 0xFFFFFFFFul) {
            std::fprintf(stderr, "ecolink: %s is not a kind tag\n", argv[5]);
            return 2;
        }
        tag = static_cast<uint32_t>(value);
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ecolink: cannot read %s\n", argv[2]);
        return 1;
    }
    // Stream buffer iterators keep whitespace bytes, which formatted reading would skip. The
    // parentheses round the first argument stop the line from parsing as a function declaration.
    const std::vector<uint8_t> object((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CScriptImage image;
    std::string error;
    if (!LinkEcoFromElf(object.data(), object.size(), image, error)) {
        std::fprintf(stderr, "ecolink: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    uint8_t bytes[16];
    guid.ToBytes(bytes);
    const std::vector<uint8_t> file = MakeEcoFile(image, bytes, tag);
    return WriteWhole(argv[3], file.data(), file.size()) ? 0 : 1;
}

int WriteText(int argc, char** argv, const std::string& text)
{
    if (argc != 3)
        return Usage();
    return WriteWhole(argv[2], text.data(), text.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "link")
        return Link(argc, argv);
    if (command == "sdk")
        return WriteText(argc, argv, WriteScriptSdkHeader());
    if (command == "handlers")
        return WriteText(argc, argv, WriteScriptHandlerHeader());
    return Usage();
}
