// "*.wd" archives: a data-file header tagged WD, the members' stored bytes, a directory (a zlib stream when the
// header is compressed) and a trailer holding the directory's offset. Reading and writing the layout; mounting
// lives in the file system.
#pragma once
#include "foundation/data_file_header.h"
#include "platform/text.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct WdMemberRecord
{
    std::string name;
    uint8_t flags = 0; // data-file header flags
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t spare = 0; // stored, not interpreted
    std::string title;
    uint32_t tag = 0;
    std::optional<plat::Guid> guid;
    std::string link;
};

struct WdDirectory
{
    uint64_t time = 0; // FILETIME: the age of every member
    std::vector<WdMemberRecord> members;
};

// The largest expanded directory accepted: 65535 records of the largest size fit well inside.
constexpr size_t kWdMaxDirectoryBytes = 64u << 20;

// Reads exactly the count records the directory announces; false when any field runs past the bytes.
bool ReadWdDirectory(const uint8_t* data, size_t size, WdDirectory& out);
std::vector<uint8_t> EncodeWdDirectory(const WdDirectory& dir);

// A directory from its stored bytes (from its offset to the end of the file), expanded first when the archive
// is compressed.
bool ReadWdDirectoryBlock(const uint8_t* data, size_t size, bool compressed, WdDirectory& out);
// The directory of a whole archive image: finds the trailer, checks the offset and reads the directory. The
// header flags tell whether it is compressed. dataEnd, when given, gets the directory's offset: members' data
// must lie before it.
bool ExtractWdDirectory(const uint8_t* file, size_t size, bool compressed, WdDirectory& out,
                        uint32_t* dataEnd = nullptr);
// The same for an archive on disk, reading only its trailer and directory.
bool ReadWdDirectoryFile(const std::string& diskPath, bool compressed, WdDirectory& out, uint32_t& dataEnd);

// FILETIME of a moment given as seconds since 1970 and nanoseconds; moments before 1601 give 0 and moments
// after kMaxUnixFileTimeSeconds the greatest FILETIME.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
constexpr int64_t kUnixToFileTimeSeconds = 11644473600LL; // 1601-01-01 to 1970-01-01
constexpr int64_t kMaxUnixFileTimeSeconds = int64_t(UINT64_MAX / 10000000ull) - kUnixToFileTimeSeconds;

// Builds an archive image in memory.
class CWdArchiveBuilder
{
public:
    struct MemberOptions
    {
        bool compress = false; // store the bytes as a zlib stream
        bool copyCompressed = false;
        bool text = false;
    };

    void SetTime(uint64_t fileTime) { time_ = fileTime; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetGuid(const plat::Guid& guid) { guid_ = guid; }
    void SetCompressed(bool compressed) { compressed_ = compressed; }

    // Adds a file's bytes. A file that starts with a data-file header keeps its title, tag and GUID in the
    // record and its data (still compressed, when they were) as the stored bytes. Answers false, with a
    // reason, for a name that is empty, too long or already present, or a damaged header.
    bool AddFile(const std::string& name, const std::vector<uint8_t>& bytes, const MemberOptions& options,
                 std::string* error = nullptr);
    // A member that stands for another virtual name or for ">" + GUID text.
    bool AddLink(const std::string& name, const std::string& target, std::string* error = nullptr);
    // A record as it is; tests use it to make odd archives.
    void AddRecord(const WdMemberRecord& record, const std::vector<uint8_t>& stored);

    size_t size() const { return members_.size(); }
    // The archive image; empty (no archive is) when the header or directory could not be compressed.
    std::vector<uint8_t> Build() const;

private:
    bool CheckName(const std::string& name, std::string* error) const;

    struct Member
    {
        WdMemberRecord record;
        std::vector<uint8_t> stored;
    };
    struct NameLess
    {
        bool operator()(const std::string& a, const std::string& b) const { return plat::LessNoCase(a, b); }
    };
    std::vector<Member> members_;
    std::set<std::string, NameLess> names_; // member names, as the file system compares them
    uint64_t time_ = 0;
    std::string title_;
    std::optional<plat::Guid> guid_;
    bool compressed_ = false;
};
