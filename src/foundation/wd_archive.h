// "*.wd" archives: a data-file header tagged WD, the members' stored bytes, a directory (a zlib stream when the
// header is compressed) and a trailer holding the directory's offset. Reading and writing the layout; mounting
// lives in the file system.
#pragma once
#include "foundation/data_file_header.h"

#include <cstdint>
#include <optional>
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

// Directory bytes of a whole archive image: finds the trailer, checks the offset and expands a compressed
// directory. The header flags tell whether it is compressed.
bool ExtractWdDirectory(const uint8_t* file, size_t size, bool compressed, WdDirectory& out);

// FILETIME of a moment given as seconds since 1970 and nanoseconds.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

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
    std::vector<uint8_t> Build() const;

private:
    bool CheckName(const std::string& name, std::string* error) const;

    struct Member
    {
        WdMemberRecord record;
        std::vector<uint8_t> stored;
    };
    std::vector<Member> members_;
    uint64_t time_ = 0;
    std::string title_;
    std::optional<plat::Guid> guid_;
    bool compressed_ = false;
};
