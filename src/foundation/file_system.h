// The virtual file system: the program asks for data by virtual name ("Levels\a.lnd") or by a file's GUID and
// learns which real file holds it, where the data start, how long they are and whether they are compressed.
// Plain files of the data folders, files written to the output folder and members of "*.wd" archives are
// registered under one case-insensitive name map; when two files claim a name the newer one wins, and an older
// file with a GUID of its own stays reachable by that GUID under the hidden name ">" + GUID text.
//
// Paths keep the Windows form ("Z:\home\me\data\Textures.wd"); the platform file layer maps them to the disk.
#pragma once
#include "platform/guid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace plat {
class PrefixReader;
class Registry;
struct FilePrefix;
}

// A real file or archive (path and last-write time as a FILETIME), or, for links, the link target.
struct CFileSource
{
    std::string path;
    uint64_t time = 0;
};

// What a name stands for; copied out to callers, so it stays valid while the file system changes.
struct CFileEntry
{
    uint8_t flags = 0;   // data-file header flags; 0 for a file without header
    int32_t offset = 0;  // where the data begin in the real file
    int32_t length = -1; // bytes from the offset; -1 to the end of the real file
    std::string title;
    uint32_t tag = 0;
    std::optional<plat::Guid> guid;
    int32_t source = -1; // index into the source list
};

class CFileSystem
{
public:
    // An empty file system: nothing mounted, no output folder.
    CFileSystem();
    // Reads the output folder and the data path from the registry key (a path from the hive roots, user hive
    // first, then machine hive), mounts every data folder and registers the program's own file. An empty
    // key name mounts nothing.
    CFileSystem(const char* programFile, const char* title, const char* identityGuid, uint32_t tag,
                const char* subkeyName, const char* dataPathValue, const char* outputDirValue,
                plat::Registry* registry = nullptr);
    ~CFileSystem();
    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    // The program's one file system. Until start-up fills it (InitGlobalFileSystem) it is empty.
    static CFileSystem& Global();

    // Lookups (links are followed).
    const char* FindFile(std::string_view name, CFileEntry& entry) const;
    uint64_t GetEntryInfo(std::string_view name) const;
    std::string GetRealPath(std::string_view name) const;
    std::string GetNameByGuid(const plat::Guid& guid) const;
    std::string GetArchiveName(std::string_view name) const;
    bool LookupGuid(const plat::Guid& guid, std::string& name) const;

    // Changes.
    bool DeleteFile(std::string_view name);
    bool CopyFile(std::string_view newName, std::string_view existingName);
    void RemoveEntry(std::string_view name);
    void SetEntry(std::string_view name, const CFileEntry& entry);
    int32_t AddSource(std::string_view path, uint64_t time);

    // Registration of files found on disk.
    void MountFile(std::string_view folder, std::string_view name);
    void ScanFolder(std::string_view folder, std::string_view pattern);
    void ScanFolderLevel(std::string_view folder, std::string_view prefix, std::string_view component,
                         std::string_view rest);

    // Searches by pattern.
    static bool MatchPattern(std::string_view name, std::string_view pattern);
    int FindFirst(std::string_view pattern, std::string& name);
    int FindNext(int handle, std::string& name);
    int FindClose(int handle);
    // A name made from the pattern by filling its "?" characters so that no registered name has it: the count
    // goes on from the greatest name found, wrapping round; empty only when every name it can make is taken.
    std::string MakeUniqueName(std::string_view pattern);

    // Where written files go: empty or ending with a backslash.
    const std::string& GetOutputFolder() const { return outputFolder_; }
    void SetOutputFolder(std::string_view folder);
    // The disk path under the output folder for a virtual name; refuses names that would leave the folder
    // (absolute names, drive letters, "..").
    bool MapOutputName(std::string_view name, std::string& diskPath, std::string* error = nullptr) const;

    const std::vector<CFileSource>& GetSources() const { return sources_; }
    size_t GetEntryCount() const { return count_; }

    // Drops every entry, source and search (tests start over with it).
    void Clear();
    // What the constructor with arguments does, on a cleared object.
    void Init(const char* programFile, const char* title, const char* identityGuid, uint32_t tag,
              const char* subkeyName, const char* dataPathValue, const char* outputDirValue,
              plat::Registry* registry = nullptr);

private:
    struct Node
    {
        std::string name;
        CFileEntry entry;
        uint32_t hash = 0; // of the name, so a walk along a long chain compares few names
    };
    struct Search
    {
        std::string pattern;
        int state = 0; // 1 open, 0 finished, -2 closed
        uint32_t bucket = 0;
        size_t index = 0;
    };
    struct GuidKey
    {
        uint8_t bytes[16];
        bool operator==(const GuidKey& other) const;
    };
    struct GuidHash
    {
        size_t operator()(const GuidKey& key) const;
    };

    static constexpr uint32_t kNameBuckets = 503;
    static GuidKey KeyOf(const plat::Guid& guid);

    Node* FindNode(std::string_view name);
    const Node* FindNode(std::string_view name) const;
    const Node* Resolve(std::string_view name, CFileEntry& entry) const;
    bool RemoveNode(std::string_view name);
    void MapGuid(const plat::Guid& guid, const std::string& name);
    // Unmaps the entry's GUID when it still names `name`.
    void UnmapGuid(const CFileEntry& entry, std::string_view name);
    void RemoveEntriesOfSource(int32_t source);
    int32_t FindSource(std::string_view path) const;
    void DropLastSource();
    // Decides the name a new file of age `age` registers under; false when it is refused.
    bool DecideName(const std::string& name, const CFileEntry& entry, uint64_t age, std::string& chosen);
    void Register(const std::string& name, const CFileEntry& entry);
    // `prefix`, when given, is what a folder scan already read of the file (its open, status and first bytes).
    void MountDiskFile(const std::string& path, const std::string& diskPath, const std::string& name,
                       const uint64_t* knownTime, const plat::FilePrefix* prefix = nullptr);
    void ReadArchive(const std::string& registeredName, const std::string& diskPath, uint64_t fileTime);
    void Scan(const std::string& folder, const std::string& pattern, int depth);
    void ScanLevelAt(const std::string& folder, const std::string& prefix, const std::string& component,
                     const std::string& rest, int depth);
    bool AdvanceSearch(Search& search, std::string& name) const;

    std::vector<std::vector<Node>> buckets_; // chains hold the newest node last and are walked from it
    size_t count_ = 0;
    std::unordered_map<GuidKey, std::string, GuidHash> guids_;
    std::vector<CFileSource> sources_;
    std::unordered_map<std::string, int32_t> sourceIndex_; // lower-cased path -> index
    std::vector<Search> searches_;
    std::string outputFolder_;
    // Folders (device, inode) the scan under way has entered, each with the rest of the pattern it was entered for.
    std::set<std::tuple<uint64_t, uint64_t, std::string>> scannedLevels_;
    // Reads the headers of the files a scan under way finds.
    std::unique_ptr<plat::PrefixReader> prefixReader_;
};

// Builds the global file system from the program's registry settings and resources (start-up calls it once).
void InitGlobalFileSystem();

// The program's own entry: the identity its peers see.
extern const char* const kProgramFileName; // "Vantrel.exe"
extern const char* const kProgramTitle;    // "Vantrel"
extern const char* const kProgramGuidText;
extern const uint32_t kProgramTag;
