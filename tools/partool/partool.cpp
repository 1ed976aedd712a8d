// partool: compiles a parameter database text source into a "*.par" file.
#include "objects/par_database.h"
#include "objects/par_source.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends the file's bytes to the vector without clearing it, so the caller passes an empty one.
// On false it may already hold part of the file.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t buffer[65536];
    size_t n = 0;
    // fread gives 0 both at the end of the file and on an error, so the loop can't tell them
    // apart; ferror does that afterwards, while the file is still open.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Written under a temporary name and renamed into place, so a failed write leaves no partial database.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temp = path + ".partool-tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. The call
    // stands left of the && so that the file is closed even when fwrite fell short.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    // Reached when the write, the close or the rename failed.
    std::remove(temp.c_str());
    return false;
}

void PrintHelp()
{
    std::printf(
        "usage: partool SOURCE -o OUTPUT.par\n"
        "\n"
        "Compiles a parameter database text source into the binary database the game loads\n"
        "(\"Parameters\\VANTREL.par\"). Errors name the source line; nothing is written when there are any.\n"
        "\n"
        "Source statements, one a line ('#' starts a comment, texts in double quotes):\n"
        "  class SIDE CATEGORY                 start a record class\n"
        "  record \"NAME\" | -                   start a type record in it\n"
        "  research INDEX|\"RESEARCH\"...        research indexes of the record\n"
        "  word VALUE...                       record words: number (decimal or 0x hex), class layout\n"
        "                                      name (its class id), \"text\" or none (a text field without text)\n"
        "  research_record \"NAME\"              start a research record, then any of:\n"
        "    word1 N   side N   cost MULTI SINGLE   time MULTI SINGLE   tab N   tree_mesh_view N\n"
        "    video \"TEXT\"|none   tree_mesh \"TEXT\"|none   requires INDEX|\"RESEARCH\"...\n"
        "\n"
        "Options:\n"
        "  -o FILE     the database to write\n"
        "  --help      this text\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string source;
    std::string output;
    // Arguments are taken from left to right: --help ends the run at once unless an earlier
    // argument was already refused, and a repeated -o replaces the previous output name.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "-o")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "partool: -o needs a file name\n");
                return 2;
            }
            // Takes the next argument whatever it looks like; the ++i keeps the loop from reading
            // it again as a source.
            output = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            // A lone "-" doesn't come here, since it has no second character; it is taken as a
            // source name.
            std::fprintf(stderr, "partool: unknown option %s (see --help)\n", argv[i]);
            return 2;
        } else if (source.empty()) {
            source = argv[i];
        } else {
            std::fprintf(stderr, "partool: more than one source given (see --help)\n");
            return 2;
        }
    }
    if (source.empty() || output.empty()) {
        std::fprintf(stderr, "partool: give a source and -o OUTPUT (see --help)\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(source, bytes)) {
        std::fprintf(stderr, "partool: cannot read %s\n", source.c_str());
        return 1;
    }
    CParDatabase database;
    ParSourceResult result;
    // The view points into bytes without copying them, so bytes must stay unchanged during the
    // call.
    bool ok = CompileParSource(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), source,
                               database, result);
    // Warnings are printed whether or not the compile succeeded, and they don't stop the output by
    // themselves: only ok decides.
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "%s (warning)\n", warning.c_str());
    for (const std::string& error : result.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!ok)
        return 1;
    std::vector<uint8_t> par = database.SaveBytes();
    if (!WriteFile(output, par)) {
        std::fprintf(stderr, "partool: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
