// wdpack: makes and lists "*.wd" archives, the packages the game mounts over its data folders.
#include "foundation/guid_text.h"
#include "foundation/wd_archive.h"
#include "platform/file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Printed on request to stdout and on a missing or unknown command to stderr. Create matches the
// options by hand, so a new option has to be added both here and there.
const char* const kUsage =
    "usage:\n"
    "  wdpack create ARCHIVE.wd [options] INPUT...\n"
    "  wdpack list ARCHIVE.wd\n"
    "\n"
    "Inputs of create:\n"
    "  NAME=FILE          add FILE under the virtual name NAME (\"Textures\\\\a.tex\"; \"/\" becomes \"\\\")\n"
    "  FOLDER             add every file below FOLDER under its path relative to FOLDER\n"
    "  FILE               add FILE under its own file name\n"
    "  --link NAME=TARGET add a link member standing for TARGET (a virtual name, or \">\" + GUID text)\n"
    "\n"
    "Options of create:\n"
    "  --time N           archive time as a FILETIME number (100 ns steps since 1601); newer archives win\n"
    "  --time-unix N      archive time in seconds since 1970 (default: now)\n"
    "  --title TEXT       archive title (at most 255 bytes)\n"
    "  --guid GUID        archive GUID in the form 01234567-89ab-cdef-0123-456789abcdef\n"
    "  --compress         compress the archive header and directory\n"
    "  --compress-members store member data as zlib streams (files that carry a data-file header keep theirs)\n"
    "  --copy-compressed  mark members so that copies of them are stored compressed\n"
    "  --text             mark members as text files\n"
    "\n"
    "A file that starts with a data-file header keeps its title, kind tag and GUID in the archive directory.\n";

// Returns 1 so that callers can report and leave in one statement, "return Fail(...)", and main
// passes that on as the exit code; 2 is kept for a missing or unknown command.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "wdpack: %s\n", message.c_str());
    return 1;
}

// Changes the separators only; letter case and everything else stay as typed, so "Textures/a.tex"
// becomes "Textures\a.tex".
std::string VirtualName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Decimal only, and out is written only on success. "" fails because end stays at text, and "12x"
// fails because end stops at the x.
bool ParseNumber(const char* text, uint64_t& out)
{
    char* end = nullptr;
    // strtoull reports overflow through errno but never clears it, so an old error would make a
    // good number look out of range.
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    // strtoull itself takes "-1" and wraps it to 18446744073709551615, hence the separate test for
    // the sign.
    if (errno || !end || *end || end == text || text[0] == '-')
        return false;
    out = v;
    return true;
}

// Checks only the shape: 36 characters, which are 32 hex digits in groups of 8, 4, 4, 4 and 12
// with dashes at 8, 13, 18 and 23. Either letter case passes, braces do not.
bool ValidGuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // can give for bytes from 0x80 up.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// One file to pack: name is the virtual name inside the archive, path is where its bytes are read
// from on disk.
struct Input
{
    std::string name;
    std::string path;
};

// Every file below a folder, named by its path inside the folder: a linked file is packed under the link's
// own name, whatever it points at. A folder reached twice (links that alias or loop) is entered once. Entries
// that cannot be read (dangling or looping links, no permission) are reported; false when there were any.
bool CollectFolder(const std::string& root, std::vector<Input>& out)
{
    namespace fs = std::filesystem;
    bool ok = true;
    // Device and inode identify a folder whatever path led to it. Only folders are recorded here,
    // so a file reachable through two links is packed under both names.
    std::set<std::pair<uint64_t, uint64_t>> entered;
    // Reporting does not stop the walk, so one run lists every unreadable entry before the caller
    // gives up.
    auto report = [&](const std::string& path, const std::string& why) {
        std::fprintf(stderr, "wdpack: cannot read %s: %s\n", path.c_str(), why.c_str());
        ok = false;
    };
    // Folders still to list: disk path and name inside the root ("" for the root).
    std::vector<std::pair<std::string, std::string>> pending{{root, ""}};
    // An explicit stack takes the place of recursion. The last folder found is listed first, so
    // the order of out means nothing until Create sorts it.
    while (!pending.empty()) {
        auto [folder, inside] = pending.back();
        pending.pop_back();
        plat::FindData self;
        if (!plat::GetFileInfo(folder, self)) {
            report(folder, std::strerror(errno));
            continue;
        }
        // Checked when a folder is taken off the stack, before it is listed, which is what ends a
        // loop of links. A repeat is only mentioned and leaves ok true, so packing goes on.
        if (!entered.emplace(self.device, self.inode).second) {
            std::fprintf(stderr, "wdpack: %s is a folder already packed; not entered twice\n", folder.c_str());
            continue;
        }
        // The error_code overloads keep the iterator from throwing. Names are gathered first, so a
        // listing that breaks off halfway adds none of that folder's entries.
        std::error_code ec;
        std::vector<std::string> names;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        if (ec) {
            report(folder, ec.message());
            continue;
        }
        for (const std::string& name : names) {
            std::string path = folder + "/" + name;
            // The disk path is joined with "/" and the virtual name with "\": "b.tex" in the
            // subfolder "a" of root "data" gives the path "data/a/b.tex" and the name "a\b.tex".
            std::string virtualName = inside.empty() ? name : inside + "\\" + name;
            plat::FindData info;
            if (!plat::GetFileInfo(path, info))
                report(path, std::strerror(errno));
            else if (info.isFolder)
                pending.emplace_back(path, virtualName);
            else
                out.push_back({virtualName, path});
        }
    }
    return ok;
}

// Parses all arguments first, then reads the files, adds the links, builds the image in memory and
// writes it last, so a bad option or unreadable input fails before the output is touched. main has
// removed the program name and the command, so argv[0] is the archive.
int Create(int argc, char** argv)
{
    if (argc < 1)
        return Fail("create needs an archive name (see wdpack --help)");
    std::string output = argv[0];
    CWdArchiveBuilder builder;
    // One set for all files, applied after parsing: --compress-members or --text counts for inputs
    // named before it as well.
    CWdArchiveBuilder::MemberOptions options;
    uint64_t time = FileTimeFromUnix(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count(),
        0);
    std::vector<Input> inputs;
    std::vector<std::pair<std::string, std::string>> links;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, even when it starts
        // with "-". Gives null when the option is the last argument.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)what;
            return argv[++i];
        };
        if (arg == "--time" || arg == "--time-unix") {
            const char* v = value("number");
            uint64_t n;
            if (!v || !ParseNumber(v, n))
                return Fail(arg + " needs a non-negative whole number");
            // Tested before the cast to int64_t below, where a number above 9223372036854775807
            // would turn negative.
            if (arg == "--time-unix" && n > uint64_t(kMaxUnixFileTimeSeconds))
                return Fail("--time-unix " + std::string(v) + " is past the last time an archive can hold (" +
                            std::to_string(kMaxUnixFileTimeSeconds) + ")");
            // Both options set the same variable, so the last one given wins.
            time = arg == "--time" ? n : FileTimeFromUnix(int64_t(n), 0);
        } else if (arg == "--title") {
            const char* v = value("text");
            if (!v || std::strlen(v) > 255)
                return Fail("--title needs a text of at most 255 bytes");
            builder.SetTitle(v);
        } else if (arg == "--guid") {
            const char* v = value("guid");
            // The text has to pass this check before StringToGuid sees it.
            if (!v || !ValidGuidText(v))
                return Fail("--guid needs a GUID like 01234567-89ab-cdef-0123-456789abcdef");
            builder.SetGuid(StringToGuid(v));
        } else if (arg == "--compress") {
            builder.SetCompressed(true);
        } else if (arg == "--compress-members") {
            options.compress = true;
        } else if (arg == "--copy-compressed") {
            options.copyCompressed = true;
        } else if (arg == "--text") {
            options.text = true;
        } else if (arg == "--link") {
            const char* v = value("NAME=TARGET");
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            if (!eq)
                return Fail("--link needs NAME=TARGET");
            // Splits at the first "=", so "A=B=C" links A to "B=C". Only the name has its slashes
            // changed; the target is handed on as typed.
            links.emplace_back(VirtualName(std::string(v, eq)), std::string(eq + 1));
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Comes before the NAME=FILE test, so "-x=y" is refused as an option. A lone "-" gets
            // past and is treated as a file name.
            return Fail("unknown option " + arg + " (see wdpack --help)");
        } else if (size_t eq = arg.find('='); eq != std::string::npos) {
            // "Textures/a.tex=build/a.tex" gives the name "Textures\a.tex" and the path
            // "build/a.tex". Any input with "=" in it is read this way, before the folder test.
            inputs.push_back({VirtualName(arg.substr(0, eq)), arg.substr(eq + 1)});
        } else {
            namespace fs = std::filesystem;
            // With ec a missing path gives false instead of throwing; it is then queued as a file
            // and reported when the read fails.
            std::error_code ec;
            if (fs::is_directory(arg, ec)) {
                std::vector<Input> found;
                if (!CollectFolder(arg, found))
                    return Fail("folder " + arg + " holds entries that cannot be read; nothing written");
                // Directory order is unspecified, so sorting gives the same member order on every
                // run. Only this folder's files are sorted; inputs keep their command-line order
                // among themselves.
                std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
                inputs.insert(inputs.end(), found.begin(), found.end());
            } else {
                inputs.push_back({fs::path(arg).filename().string(), arg});
            }
        }
    }
    if (inputs.empty() && links.empty())
        return Fail("nothing to pack (see wdpack --help)");

    builder.SetTime(time);
    std::string error;
    for (const Input& in : inputs) {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(in.path, bytes))
            return Fail("cannot read " + in.path);
        if (bytes.size() > 0x7FFFFFFFu)
            return Fail(in.path + " is larger than an archive member may be (2 GiB)");
        if (!builder.AddFile(in.name, bytes, options, &error))
            return Fail(error);
    }
    for (auto& [name, target] : links)
        if (!builder.AddLink(name, target, &error))
            return Fail(error);
    std::vector<uint8_t> image = builder.Build();
    // An empty image is how Build signals failure, so it must not reach the write below.
    if (image.empty())
        return Fail("the archive header or directory could not be compressed");
    if (image.size() > 0xFFFFFFFFu)
        return Fail("the archive would pass 4 GiB");
    // A bare file name has no parent and needs no folder. The result of CreateFolder is not looked
    // at: if the folder is still missing, the write fails and reports it.
    std::filesystem::path parent = std::filesystem::path(output).parent_path();
    if (!parent.empty())
        plat::CreateFolder(parent.string());
    if (!plat::WriteWholeFile(output, image.data(), image.size(), &error))
        return Fail("cannot write the archive: " + error);
    std::printf("%s: %zu members, %zu bytes\n", output.c_str(), builder.size(), image.size());
    return 0;
}

int List(int argc, char** argv)
{
    if (argc != 1)
        return Fail("list needs exactly one archive name (see wdpack --help)");
    std::vector<uint8_t> image;
    if (!plat::ReadWholeFile(argv[0], image))
        return Fail(std::string("cannot read ") + argv[0]);
    DataFileHeader header;
    int32_t offset = 0;
    // A readable header is not enough, since other data files carry one too; the tag tells an
    // archive from them.
    if (ProbeDataFileHeader(image.data(), image.size(), header, offset) != HeaderProbe::Found ||
        header.tag != kTagArchive)
        return Fail(std::string(argv[0]) + " is not an archive (no header tagged WD)");
    WdDirectory dir;
    // The compressed flag comes from the header, so the header has to be probed before the
    // directory can be unpacked.
    if (!ExtractWdDirectory(image.data(), image.size(), header.flags & kFileCompressed, dir))
        return Fail(std::string(argv[0]) + ": the directory is damaged");
    std::printf("archive %s\n", argv[0]);
    if (!header.title.empty())
        std::printf("  title    %s\n", header.title.c_str());
    if (header.guid)
        std::printf("  guid     %s\n", GuidToString(*header.guid).c_str());
    std::printf("  flags    0x%02x%s\n", header.flags, (header.flags & kFileCompressed) ? " (compressed)" : "");
    // The raw FILETIME number, in the form that create takes with --time.
    std::printf("  time     %llu\n", static_cast<unsigned long long>(dir.time));
    std::printf("  members  %zu\n", dir.members.size());
    std::printf("flags  offset      length  name\n");
    // The flags say which optional fields a member has, so each is printed only when its bit is
    // set. The GUID is also tested itself because it is dereferenced.
    for (const WdMemberRecord& r : dir.members) {
        std::printf(" 0x%02x %7u %11u  %s", r.flags, r.offset, r.length, r.name.c_str());
        if (r.flags & kFileLink)
            std::printf(" -> %s", r.link.c_str());
        if (r.flags & kFileTitle)
            std::printf("  title \"%s\"", r.title.c_str());
        if (r.flags & kFileTag)
            std::printf("  tag 0x%08x", r.tag);
        if ((r.flags & kFileGuid) && r.guid)
            std::printf("  guid %s", GuidToString(*r.guid).c_str());
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // argc is tested first so that argv[1] is not compared when it is absent. Asking for help is a
    // success on stdout with 0; giving no command is an error on stderr with 2.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string command = argv[1];
    if (command == "create")
        return Create(argc - 2, argv + 2);
    if (command == "list")
        return List(argc - 2, argv + 2);
    std::fprintf(stderr, "wdpack: unknown command \"%s\"\n%s", command.c_str(), kUsage);
    return 2;
}
