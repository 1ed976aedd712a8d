// lantool: writes a language file ("*.lan") from a text file of "key = text" lines.
// Usage: lantool <input.txt> <output.lan>
#include "foundation/language_file.h"
#include "platform/file.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        // The doubled backslashes in this literal print as single ones, so the user sees the
        // escapes the way they are typed in an input file.
        std::fprintf(stderr, "usage: lantool <input.txt> <output.lan>\n"
                             "  input: one \"key = text\" a line; '#' starts a comment line;\n"
                             "  \\n, \\t and \\\\ in texts stand for a line end, a tab and a backslash\n");
        // Exit code 2 means wrong usage; the failures further down return 1.
        return 2;
    }
    std::vector<uint8_t> input;
    if (!plat::ReadWholeFile(argv[1], input)) {
        std::fprintf(stderr, "lantool: cannot read %s\n", argv[1]);
        return 1;
    }
    LanguagePairs pairs;
    std::string error;
    // Parsing finishes before the output path is touched, so a bad input line leaves an earlier
    // output file as it was.
    if (!ParseLanguageText(std::string(input.begin(), input.end()), pairs, error)) {
        std::fprintf(stderr, "lantool: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = WriteLanguageFile(pairs);
    if (!plat::WriteWholeFile(argv[2], bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "lantool: %s\n", error.c_str());
        return 1;
    }
    std::printf("lantool: %zu texts written to %s\n", pairs.size(), argv[2]);
    return 0;
}
