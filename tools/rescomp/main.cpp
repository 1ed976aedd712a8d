// rescomp: compiles our resource scripts into a C++ source of byte arrays that the program embeds.
// Usage: rescomp <output.cpp> <script.rc>...
#include "rc_parser.h"
#include "rc_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: rescomp <output.cpp> <script.rc>...\n");
        return 2;
    }
    rescomp::ResourceScript script;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "rescomp: cannot open %s\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!rescomp::ParseScript(argv[i], text.str(), script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::vector<rescomp::BinaryResource> resources;
    if (!rescomp::BuildResources(script, resources, error)) {
        std::fprintf(stderr, "rescomp: %s\n", error.c_str());
        return 1;
    }
    std::string source = rescomp::GenerateSource(resources);
    // Written under a temporary name first so that a failed build never leaves a half source behind.
    std::string temp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out.flush()) {
            std::fprintf(stderr, "rescomp: cannot write %s\n", temp.c_str());
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "rescomp: cannot write %s\n", argv[1]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
