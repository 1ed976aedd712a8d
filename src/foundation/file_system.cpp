/*
 * Keeps a case-insensitive map from file names to the place of their bytes: a whole disk file, a
 * range inside an archive, or a link to another name. Names come in through mounting and scanning,
 * which probe a file's header, let DecideName settle clashes by age and register the winner; a
 * file tagged as an archive then adds its members. Lookups run through Resolve, which follows
 * links to an entry that is not one. Entries refer to sources_ by index, so a single source is
 * only ever taken off the end, and a forgotten file leaves its slot behind.
 */
#include "foundation/file_system.h"
#include "platform/text.h"

#include "foundation/data_file_header.h"
#include "foundation/guid_text.h"
#include "foundation/name_pattern.h"
#include "foundation/wd_archive.h"
#include "foundation/zlib_block.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resource.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

const char* const kProgramFileName = "Vantrel.exe";
const char* const kProgramTitle = "Vantrel";
// Network games compare it as the program's stamp: a new version takes a new GUID along with its tag, so that
// builds that differ never meet in one game.
const char* const kProgramGuidText = "6d1f3c2a-8b47-4e0d-9a35-b2c7e41f0a58";
const uint32_t kProgramTag = 0x01004556; // letters VE, version 0x0100

namespace {

// The network thread mounts received files while the main thread searches and looks up: every public operation
// holds this (they call each other, hence recursive). One for all file systems: only tests make more than one.
std::recursive_mutex& FileSystemLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

namespace {

// Links may point at links; a chain longer than this is taken for a loop.
constexpr int kMaxLinkDepth = 16;
// Folder scans stop descending here, so a folder link that loops cannot recurse for ever.
constexpr int kMaxScanDepth = 32;
// Files of one folder whose headers are read together, ahead of their registration.
constexpr size_t kScanReadAhead = 256;

char FileSystemLower(char c)
{
    return plat::AsciiLower(c);
}

uint32_t HashName(std::string_view text)
{
    // Case is folded before hashing so that names EqualNoCase takes as equal share a bucket: "ab"
    // and "AB" both give 97 * 33 + 98 = 3299. Bytes from 0x80 up count as negative and wrap modulo
    // 2^32.
    uint32_t h = 0;
    for (char c : text)
        h = h * 33 + uint32_t(int32_t(static_cast<signed char>(FileSystemLower(c))));
    return h;
}

using plat::EqualNoCase;
using plat::LowerCopy;

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // An empty folder adds no separator, so the name comes back unchanged instead of turning into
    // a rooted path.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return path;
}

// Names that registration takes from outside (written files, copies, received files) must stay below the
// folder they are registered from.
bool IsContainedName(std::string_view name)
{
    if (name.empty() || plat::IsAbsoluteName(name) || name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        // Only a whole part counts: "a\..\b" is refused, "a..b" passes.
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The first bytes of an open file, as many as the header probe looks at. The size the open saw bounds the read,
// so a short file costs one read rather than a second one that finds its end.
bool ReadPrefix(plat::File& file, const plat::FindData& info, std::vector<uint8_t>& bytes)
{
    // A 100-byte file asks for 100 bytes and a 10000-byte one for 4096. A reported size of 0 is
    // not relied on: the full prefix is asked for.
    bytes.resize(info.size > 0 && info.size < kHeaderProbeBytes ? size_t(info.size) : kHeaderProbeBytes);
    int64_t n = file.Read(bytes.data(), bytes.size());
    if (n < 0)
        return false;
    bytes.resize(size_t(n));
    return true;
}

bool ReadAt(plat::File& file, int64_t offset, void* data, size_t size)
{
    if (file.Seek(offset, plat::SeekFrom::Begin) != offset)
        return false;
    auto p = static_cast<uint8_t*>(data);
    // One Read may return less than was asked for, so it is repeated; a file that ends before size
    // bytes have arrived is a failure.
    while (size > 0) {
        int64_t n = file.Read(p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Counts a text up by one; a carry past the first character is dropped ("999" becomes "000"). False when a
// character cannot be raised.
bool CountUpWrapping(std::string& text)
{
    // For an empty text all_of holds, so a pattern without "?" does not fail here; MakeUniqueName
    // ends that case by comparing with its first text.
    return CountUpText(text) || std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

std::string ParentFolder(const std::string& diskPath)
{
    size_t slash = diskPath.rfind('/');
    return slash == std::string::npos ? std::string() : diskPath.substr(0, slash);
}

} // namespace

bool CFileSystem::GuidKey::operator==(const GuidKey& other) const
{
    return std::memcmp(bytes, other.bytes, 16) == 0;
}

size_t CFileSystem::GuidHash::operator()(const GuidKey& key) const
{
    uint32_t h = 0;
    for (uint8_t b : key.bytes)
        h = h * 33 + b;
    return h;
}

CFileSystem::GuidKey CFileSystem::KeyOf(const plat::Guid& guid)
{
    GuidKey key;
    GuidToBytes(guid, key.bytes);
    return key;
}

CFileSystem::CFileSystem()
{
    // FindNode indexes this table without checking its size, so it must have its full length
    // before the first lookup. The other constructor delegates here for that reason.
    buckets_.resize(kNameBuckets);
}

CFileSystem::CFileSystem(const char* programFile, const char* title, const char* identityGuid, uint32_t tag,
                         const char* subkeyName, const char* dataPathValue, const char* outputDirValue,
                         plat::Registry* registry)
    : CFileSystem()
{
    Init(programFile, title, identityGuid, tag, subkeyName, dataPathValue, outputDirValue, registry);
}

CFileSystem::~CFileSystem() = default;

CFileSystem& CFileSystem::Global()
{
    static CFileSystem fileSystem;
    return fileSystem;
}

void CFileSystem::Clear()
{
    std::lock_guard guard(FileSystemLock());
    // Assigned rather than cleared, to keep the number of buckets that lookups rely on.
    buckets_.assign(kNameBuckets, {});
    count_ = 0;
    guids_.clear();
    sources_.clear();
    sourceIndex_.clear();
    searches_.clear();
    outputFolder_.clear();
}

void CFileSystem::Init(const char* programFile, const char* title, const char* identityGuid, uint32_t tag,
                       const char* subkeyName, const char* dataPathValue, const char* outputDirValue,
                       plat::Registry* registry)
{
    std::lock_guard guard(FileSystemLock());
    if (subkeyName && *subkeyName) {
        plat::Registry& reg = registry ? *registry : plat::Registry::Global();
        plat::RegKey user, machine;
        user.Open(plat::Hive::CurrentUser, subkeyName, plat::RegAccess::Read, reg);
        machine.Open(plat::Hive::LocalMachine, subkeyName, plat::RegAccess::Read, reg);
        // The user's value goes before the machine's. A null value name, or one found in neither
        // place, leaves the text empty.
        auto read = [&](const char* value, std::string& out) {
            out.clear();
            return value && (user.QueryString(value, out) || machine.QueryString(value, out));
        };
        std::string text;
        read(outputDirValue, text);
        SetOutputFolder(text);
        if (read(dataPathValue, text)) {
            size_t start = 0;
            while (start <= text.size()) {
                size_t end = text.find(';', start);
                if (end == std::string::npos)
                    end = text.size();
                std::string item = text.substr(start, end - start);
                // Moved on before the checks below, because their continue statements would
                // otherwise meet the same item for ever.
                start = end + 1;
                size_t slash = item.find('/');
                if (slash == std::string::npos)
                    continue;
                std::string folder = item.substr(0, slash);
                std::string pattern = item.substr(slash + 1);
                bool absolute = (folder.size() >= 2 && folder[1] == ':') || folder.rfind("\\\\", 0) == 0;
                if (folder.find_first_of("*?<>") != std::string::npos || !absolute) {
                    plat::Log("file system: data path item \"%s\" skipped (the folder must be absolute)", item.c_str());
                    continue;
                }
                std::replace(pattern.begin(), pattern.end(), '/', '\\');
                ScanFolder(folder, pattern);
            }
        }
    }
    if (programFile && *programFile) {
        CFileEntry entry;
        entry.title = title ? title : "";
        entry.tag = tag;
        entry.guid = StringToGuid(identityGuid ? identityGuid : "");
        // This is the index that AddSource hands out below, so nothing in between may add a
        // source.
        entry.source = int32_t(sources_.size());
        // Set directly, past DecideName, so the program's entry replaces a scanned file of the
        // same name whatever its age.
        SetEntry(programFile, entry);
        MapGuid(*entry.guid, programFile);
        std::string module = plat::ProgramPath();
        std::replace(module.begin(), module.end(), '/', '\\');
        // With time 0 the program is the oldest holder of its name: a file of that name mounted
        // afterwards with a later time takes it over.
        AddSource("Z:" + module, 0);
    }
}

void InitGlobalFileSystem()
{
    std::string key = plat::LoadString(7936) + "\\" + plat::LoadString(7939);
    std::string dataPath = plat::LoadString(7952);
    std::string outputDir = plat::LoadString(7953);
    CFileSystem& fs = CFileSystem::Global();
    // Init only adds to what is there, so a repeated call has to empty the map first.
    fs.Clear();
    fs.Init(kProgramFileName, kProgramTitle, kProgramGuidText, kProgramTag, key.c_str(), dataPath.c_str(),
            outputDir.c_str());
}

void CFileSystem::SetOutputFolder(std::string_view folder)
{
    std::lock_guard guard(FileSystemLock());
    outputFolder_ = folder;
    // An empty folder must stay empty, as MapOutputName takes that to mean the current folder.
    if (!outputFolder_.empty() && outputFolder_.back() != '\\')
        outputFolder_ += '\\';
}

bool CFileSystem::MapOutputName(std::string_view name, std::string& diskPath, std::string* error) const
{
    std::lock_guard guard(FileSystemLock());
    std::string root = ".";
    if (!outputFolder_.empty() && !plat::MapPath(outputFolder_, root, error))
        return false;
    if (!IsContainedName(name)) {
        if (error)
            *error = "\"" + std::string(name) + "\" would leave the output folder";
        return false;
    }
    return plat::MapRelativePath(root, name, diskPath, error);
}

// ---- the name map

CFileSystem::Node* CFileSystem::FindNode(std::string_view name)
{
    // The stored hash is compared before the text, which spares most string comparisons within a
    // chain. The node returned may be used only until its chain changes.
    const uint32_t hash = HashName(name);
    for (Node& node : buckets_[hash % kNameBuckets])
        if (node.hash == hash && EqualNoCase(node.name, name))
            return &node;
    return nullptr;
}

const CFileSystem::Node* CFileSystem::FindNode(std::string_view name) const
{
    return const_cast<CFileSystem*>(this)->FindNode(name);
}

void CFileSystem::SetEntry(std::string_view name, const CFileEntry& entry)
{
    std::lock_guard guard(FileSystemLock());
    if (Node* node = FindNode(name)) {
        // The node keeps its place and the spelling it was first registered with. guids_ is not
        // touched here; Register and DecideName see to that.
        node->entry = entry;
        return;
    }
    const uint32_t hash = HashName(name);
    // Appended: a chain is walked newest first from its end, so a new name moves no older one.
    buckets_[hash % kNameBuckets].push_back(Node{std::string(name), entry, hash});
    ++count_;
}

bool CFileSystem::RemoveNode(std::string_view name)
{
    const uint32_t hash = HashName(name);
    auto& chain = buckets_[hash % kNameBuckets];
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if (it->hash == hash && EqualNoCase(it->name, name)) {
            // Destroys the node, so a caller that still needs its name or entry copies them first.
            // The GUID mapping is left to the caller.
            chain.erase(it);
            --count_;
            return true;
        }
    }
    return false;
}

void CFileSystem::MapGuid(const plat::Guid& guid, const std::string& name)
{
    // The last file mapped wins when two carry the same GUID.
    guids_[KeyOf(guid)] = name;
}

void CFileSystem::UnmapGuid(const CFileEntry& entry, std::string_view name)
{
    if (!entry.guid)
        return;
    // A GUID that now names another file stays mapped to it.
    auto g = guids_.find(KeyOf(*entry.guid));
    if (g != guids_.end() && EqualNoCase(g->second, name))
        guids_.erase(g);
}

bool CFileSystem::LookupGuid(const plat::Guid& guid, std::string& name) const
{
    std::lock_guard guard(FileSystemLock());
    auto it = guids_.find(KeyOf(guid));
    if (it == guids_.end())
        return false;
    name = it->second;
    return true;
}

std::string CFileSystem::GetNameByGuid(const plat::Guid& guid) const
{
    std::lock_guard guard(FileSystemLock());
    std::string name;
    LookupGuid(guid, name);
    return name;
}

int32_t CFileSystem::FindSource(std::string_view path) const
{
    auto it = sourceIndex_.find(LowerCopy(path));
    return it == sourceIndex_.end() ? -1 : it->second;
}

int32_t CFileSystem::AddSource(std::string_view path, uint64_t time)
{
    std::lock_guard guard(FileSystemLock());
    int32_t index = int32_t(sources_.size());
    sources_.push_back({std::string(path), time});
    // A path that is already known keeps its first index, because emplace does not overwrite.
    sourceIndex_.emplace(LowerCopy(path), index);
    return index;
}

void CFileSystem::DropLastSource()
{
    // Takes back an AddSource made just before, and may be called only while no entry uses the
    // last index.
    if (sources_.empty())
        return;
    auto it = sourceIndex_.find(LowerCopy(sources_.back().path));
    // The path may have been listed earlier under a lower index; that mapping has to survive.
    if (it != sourceIndex_.end() && it->second == int32_t(sources_.size() - 1))
        sourceIndex_.erase(it);
    sources_.pop_back();
}

// ---- lookups

const CFileSystem::Node* CFileSystem::Resolve(std::string_view name, CFileEntry& entry) const
{
    // Follows links from name to name. The entry is overwritten at each hop, so after a failure it
    // may hold a link passed on the way; FindFile therefore resolves into a local one and copies
    // it only on success.
    std::string current(name);
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const Node* node = FindNode(current);
        if (!node)
            return nullptr;
        entry = node->entry;
        if (entry.source < 0 || size_t(entry.source) >= sources_.size())
            return nullptr;
        if (!(entry.flags & kFileLink))
            return node;
        const std::string& target = sources_[size_t(entry.source)].path;
        // A target of ">" and a GUID text is looked up by GUID, so the link still finds its file
        // after DecideName has moved that file to a hidden name. Other targets are taken as file
        // names.
        if (!target.empty() && target[0] == '>') {
            std::string mapped;
            if (!LookupGuid(StringToGuid(std::string_view(target).substr(1)), mapped))
                return nullptr;
            current = mapped;
        } else {
            current = target;
        }
    }
    return nullptr;
}

const char* CFileSystem::FindFile(std::string_view name, CFileEntry& entry) const
{
    std::lock_guard guard(FileSystemLock());
    CFileEntry found;
    if (!Resolve(name, found))
        return nullptr;
    entry = found;
    // This points into sources_, so use or copy it before the sources change again.
    return sources_[size_t(found.source)].path.c_str();
}

uint64_t CFileSystem::GetEntryInfo(std::string_view name) const
{
    std::lock_guard guard(FileSystemLock());
    CFileEntry entry;
    // 0 stands for a name that is not found, but the program's own entry answers 0 as well.
    return Resolve(name, entry) ? sources_[size_t(entry.source)].time : 0;
}

std::string CFileSystem::GetRealPath(std::string_view name) const
{
    std::lock_guard guard(FileSystemLock());
    CFileEntry entry;
    const char* path = FindFile(name, entry);
    // A length of -1 marks a whole file. A member has no path of its own, and the path found is
    // its archive's, so the answer is empty.
    return path && entry.length == -1 ? std::string(path) : std::string();
}

std::string CFileSystem::GetArchiveName(std::string_view name) const
{
    std::lock_guard guard(FileSystemLock());
    CFileEntry entry;
    if (!FindFile(name, entry) || entry.length == -1)
        return {};
    // Members share the source index of their archive, whose own entry is the one with length -1.
    // Finding it walks the whole map, so this is not a call for tight loops.
    for (const auto& chain : buckets_)
        for (auto node = chain.rbegin(); node != chain.rend(); ++node)
            if (node->entry.source == entry.source && node->entry.length == -1)
                return node->name;
    return {};
}

// ---- changes

void CFileSystem::RemoveEntriesOfSource(int32_t source)
{
    // The source keeps its slot in sources_: removing it would shift the indexes that other
    // entries hold.
    for (auto& chain : buckets_) {
        for (auto it = chain.begin(); it != chain.end();) {
            if (it->entry.source == source) {
                // Must come before the erase, which destroys the entry and name it reads.
                UnmapGuid(it->entry, it->name);
                it = chain.erase(it);
                --count_;
            } else {
                ++it;
            }
        }
    }
}

void CFileSystem::RemoveEntry(std::string_view name)
{
    std::lock_guard guard(FileSystemLock());
    const Node* node = FindNode(name);
    if (!node)
        return;
    // Only an archive's own entry stands for its members: a member or a link that merely carries the archive
    // tag is one file, and its source is shared with files that must stay.
    const CFileEntry& entry = node->entry;
    if (entry.tag == kTagArchive && entry.length == -1 && !(entry.flags & kFileLink)) {
        // The index goes by value, which matters because entry refers into a node that this call
        // erases.
        RemoveEntriesOfSource(entry.source);
        return;
    }
    // The GUID goes first, while the node still exists.
    UnmapGuid(node->entry, node->name);
    RemoveNode(name);
}

bool CFileSystem::DeleteFile(std::string_view name)
{
    std::lock_guard guard(FileSystemLock());
    const Node* node = FindNode(name);
    if (!node)
        return false;
    // A link is only unregistered: deleting it must not delete the file it points at.
    const CFileEntry& entry = node->entry;
    // Only a whole file is deleted from the disk. A member just loses its name, and its archive
    // stays as it was.
    if (!(entry.flags & kFileLink) && entry.length == -1 && entry.source >= 0 &&
        size_t(entry.source) < sources_.size()) {
        std::string disk;
        if (plat::MapPath(sources_[size_t(entry.source)].path, disk))
            plat::DeleteFile(disk);
    }
    RemoveEntry(name);
    // True says that the name was registered; the outcome of the disk deletion is not reported.
    return true;
}

bool CFileSystem::CopyFile(std::string_view newName, std::string_view existingName)
{
    std::lock_guard guard(FileSystemLock());
    CFileEntry entry;
    const char* path = FindFile(existingName, entry);
    if (!path)
        return false;
    std::string dest, error, source;
    if (!MapOutputName(newName, dest, &error)) {
        plat::Log("file system: copy refused: %s", error.c_str());
        return false;
    }
    if (!plat::MapPath(path, source))
        return false;
    plat::CreateFolder(ParentFolder(dest));
    if (entry.length == -1) {
        if (!plat::CopyFile(source, dest, false))
            return false;
        // The copy is registered like any mounted file, so an entry with the same or a later time
        // can still keep the name although the copy succeeded.
        MountFile(outputFolder_, newName);
        return true;
    }

    // An archive member: the copy gets a data-file header whenever the member has a title, tag, GUID or
    // compressed data, so that it reads back as the member did.
    plat::File file;
    std::vector<uint8_t> stored(size_t(entry.length));
    if (!file.Open(source, plat::OpenMode::Read) || !ReadAt(file, entry.offset, stored.data(), stored.size()))
        return false;
    file.Close();
    DataFileHeader header;
    // The link bit is dropped because the copy holds the data itself, and the compression bits
    // because they are settled below.
    header.flags = entry.flags & (kFileText | kFileTitle | kFileTag | kFileGuid);
    header.title = entry.title;
    header.tag = entry.tag;
    header.guid = entry.guid;
    std::vector<uint8_t> data;
    bool compressed = entry.flags & (kFileCompressed | kFileCopyCompressed);
    if (compressed) {
        header.flags |= kFileCompressed;
        // The header becomes a zlib stream of its own, apart from the data, since the probe finds
        // the start of the data where that stream ends.
        std::vector<uint8_t> plain = EncodeDataFileHeader(header);
        if (!ZlibCompressBlock(plain.data(), plain.size(), data))
            return false;
        // Bytes stored compressed are already a zlib stream and are appended as they are; packing
        // them again would give back compressed data on reading. Members marked only
        // copy-compressed are stored plain and packed now.
        if (entry.flags & kFileCompressed) {
            data.insert(data.end(), stored.begin(), stored.end());
        } else {
            std::vector<uint8_t> packed;
            if (!ZlibCompressBlock(stored.data(), stored.size(), packed))
                return false;
            data.insert(data.end(), packed.begin(), packed.end());
        }
    } else {
        if (header.flags)
            data = EncodeDataFileHeader(header);
        data.insert(data.end(), stored.begin(), stored.end());
    }
    if (!plat::WriteWholeFile(dest, data.data(), data.size()))
        return false;
    MountFile(outputFolder_, newName);
    return true;
}

// ---- registration

bool CFileSystem::DecideName(const std::string& name, const CFileEntry& entry, uint64_t age, std::string& chosen)
{
    // Chooses the name under which the caller must then register the entry, and clears that name
    // first. If a file of time 100 holds the name and one of time 200 arrives, the newcomer gets
    // it; the old file moves to ">" and its GUID if both have GUIDs and these differ, and is
    // forgotten otherwise. False means that nothing was changed.
    Node* held = FindNode(name);
    if (!held) {
        chosen = name;
        return true;
    }
    // Copied, because held is destroyed by RemoveNode below while the old entry is still needed.
    CFileEntry old = held->entry;
    uint64_t oldAge = old.source >= 0 && size_t(old.source) < sources_.size() ? sources_[size_t(old.source)].time : 0;
    bool distinctGuids = old.guid && entry.guid && !(*old.guid == *entry.guid);
    // Equal times leave the name with its holder, so among files of the same age the first one
    // mounted wins.
    if (oldAge < age) {
        std::string heldName = held->name;
        RemoveNode(heldName);
        if (distinctGuids) {
            std::string hidden = ">" + GuidToString(*old.guid);
            SetEntry(hidden, old);
            // Points the GUID at the hidden name, so lookups by GUID and links that use it still
            // reach the displaced file.
            MapGuid(*old.guid, hidden);
        } else {
            UnmapGuid(old, heldName);
        }
        chosen = name;
        return true;
    }
    if (!distinctGuids)
        return false;
    std::string hidden = ">" + GuidToString(*entry.guid);
    // The loser with a GUID of its own stays reachable under the hidden name. If that is taken
    // too, the later time wins again and a tie keeps the holder.
    if (const Node* h = FindNode(hidden)) {
        const CFileEntry& e = h->entry;
        uint64_t hiddenAge = e.source >= 0 && size_t(e.source) < sources_.size() ? sources_[size_t(e.source)].time : 0;
        if (hiddenAge >= age)
            return false;
        UnmapGuid(e, hidden);
        RemoveNode(hidden);
    }
    chosen = hidden;
    return true;
}

void CFileSystem::Register(const std::string& name, const CFileEntry& entry)
{
    SetEntry(name, entry);
    // Follows the entry, and takes the GUID over from another file that carried it.
    if (entry.guid)
        MapGuid(*entry.guid, name);
}

void CFileSystem::MountFile(std::string_view folder, std::string_view name)
{
    std::lock_guard guard(FileSystemLock());
    if (!IsContainedName(name)) {
        plat::Log("file system: \"%.*s\" refused: names must stay inside their folder", int(name.size()), name.data());
        return;
    }
    std::string path = JoinPath(folder, name);
    std::string disk;
    if (!plat::MapPath(path, disk))
        return;
    // The name is registered without its folder: "a.dat" mounted from "C:\Data" is found as
    // "a.dat".
    MountDiskFile(path, disk, std::string(name), nullptr);
}

void CFileSystem::MountDiskFile(const std::string& path, const std::string& diskPath, const std::string& name,
                                const uint64_t* knownTime, const plat::FilePrefix* prefix)
{
    // The open tells the write time too: a mount of thousands of files pays for each system call.
    plat::FilePrefix own;
    // Without a prefix read ahead by a scan the file is read here. The result is kept in own,
    // which has to live as long as prefix points at it.
    if (!prefix) {
        plat::File file;
        own.opened = file.Open(diskPath, plat::OpenMode::Read, own.info);
        own.read = own.opened && ReadPrefix(file, own.info, own.bytes);
        prefix = &own;
    }
    const plat::FindData& opened = prefix->info;
    uint64_t time;
    if (knownTime) {
        time = *knownTime;
    } else if (prefix->opened) {
        time = FileTimeFromUnix(opened.writeTime, opened.writeTimeNs);
    } else {
        // The file exists but could not be opened, or is gone. In the second case the return comes
        // before anything is forgotten, so its earlier entries stay.
        plat::FindData info;
        if (!plat::GetFileInfo(diskPath, info) || info.isFolder)
            return;
        time = FileTimeFromUnix(info.writeTime, info.writeTimeNs);
    }

    // Mounting a file again first forgets what it registered before, and takes its new time.
    int32_t previous = FindSource(path);
    if (previous >= 0) {
        // For an archive this takes its members along, as they share its source; the links it
        // listed have sources of their own.
        RemoveEntriesOfSource(previous);
        sources_[size_t(previous)].time = time;
    }

    // Four bytes are needed for the magic and flags, so a shorter file is not registered at all.
    // What it had registered earlier is already gone by now.
    if (!prefix->opened || !prefix->read || prefix->bytes.size() < 4)
        return;
    DataFileHeader header;
    int32_t offset = 0;
    if (ProbeDataFileHeader(prefix->bytes.data(), prefix->bytes.size(), header, offset) == HeaderProbe::Refused)
        return;
    CFileEntry entry;
    entry.flags = header.flags;
    entry.offset = offset;
    entry.title = header.title;
    entry.tag = header.tag;
    entry.guid = header.guid;

    // For a link the source path is the target's name rather than a disk path; Resolve reads it
    // from there.
    const std::string& sourcePath = (header.flags & kFileLink) ? header.link : path;
    // A plain file is its own source, looked up above.
    int32_t source = (header.flags & kFileLink) ? FindSource(sourcePath) : previous;
    bool appended = source < 0;
    if (appended)
        source = AddSource(sourcePath, time);
    entry.source = source;

    std::string chosen;
    // The age compared is that of the source. A link whose target is already listed as a source
    // therefore competes with that source's time, not with the time of its own file.
    if (!DecideName(name, entry, sources_[size_t(source)].time, chosen)) {
        // Only a source added by this call may be dropped; an older one can be in use by other
        // entries.
        if (appended)
            DropLastSource();
        return;
    }
    Register(chosen, entry);
    // Comes after registration, because ReadArchive looks the archive up by the chosen name, which
    // may be a hidden one.
    if (entry.tag == kTagArchive && !(entry.flags & kFileLink))
        ReadArchive(chosen, diskPath, time);
}

void CFileSystem::ReadArchive(const std::string& registeredName, const std::string& diskPath, uint64_t fileTime)
{
    const Node* self = FindNode(registeredName);
    if (!self)
        return;
    // Both values are copied now, since registering members can change the chain that self points
    // into.
    const int32_t archiveSource = self->entry.source;
    const bool compressed = self->entry.flags & kFileCompressed;

    // The whole directory is read and checked before any member is registered, so a damaged archive displaces
    // nothing: no older file loses its name to a member listed before the damage, and none of its link members
    // is registered either (reading record by record would leave both behind).
    WdDirectory dir;
    uint32_t d = 0;
    if (!ReadWdDirectoryFile(diskPath, compressed, dir, d)) {
        plat::Log("file system: archive \"%s\" has a damaged directory and is not used", diskPath.c_str());
        RemoveEntry(registeredName);
        return;
    }

    // From here on the members compete with the time in the directory, while the archive's own
    // name was decided by its file time. It must be set before the loop, where DecideName is given
    // it.
    sources_[size_t(archiveSource)].time = dir.time;
    for (const WdMemberRecord& r : dir.members) {
        CFileEntry entry;
        entry.flags = r.flags;
        entry.title = r.title;
        entry.tag = r.tag;
        entry.guid = r.guid;
        bool appended = false;
        if (r.flags & kFileLink) {
            entry.offset = 0;
            // 0 rather than -1, so the link is not taken for a whole file.
            entry.length = 0;
            entry.source = FindSource(r.link);
            if (entry.source < 0) {
                entry.source = AddSource(r.link, fileTime);
                appended = true;
            }
        } else {
            // The sum is made in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in
            // 32 bits and pass. The other two tests keep the casts to int32_t below in range.
            if (uint64_t(r.offset) + r.length > d || r.offset > uint32_t(INT32_MAX) || r.length > uint32_t(INT32_MAX)) {
                plat::Log("file system: archive \"%s\": member \"%s\" lies outside the archive data; skipped",
                          diskPath.c_str(), r.name.c_str());
                continue;
            }
            entry.offset = int32_t(r.offset);
            entry.length = int32_t(r.length);
            entry.source = archiveSource;
        }
        std::string chosen;
        if (!DecideName(r.name, entry, sources_[size_t(entry.source)].time, chosen)) {
            if (appended)
                DropLastSource();
            continue;
        }
        // Members are only registered: one that is tagged as an archive is not read in turn.
        Register(chosen, entry);
    }
}

void CFileSystem::ScanFolder(std::string_view folder, std::string_view pattern)
{
    std::lock_guard guard(FileSystemLock());
    scannedLevels_.clear();
    std::string disk;
    plat::FindData root;
    // Records the start folder in the form that rest takes when a ">" descends: for ">.dat" both
    // are "\>.dat". A folder link leading back to the start is then not entered again.
    if (plat::MapPath(folder, disk) && plat::GetFileInfo(disk, root) && root.isFolder)
        scannedLevels_.emplace(root.device, root.inode, "\\" + std::string(pattern));
    Scan(std::string(folder), std::string(pattern), 0);
    scannedLevels_.clear();
    prefixReader_.reset();
}

void CFileSystem::Scan(const std::string& folder, const std::string& pattern, int depth)
{
    // Without a wildcard the pattern names one file, which is mounted directly and needs no folder
    // listing.
    size_t wild = pattern.find_first_of("*?>");
    if (wild == std::string::npos) {
        MountFile(folder, pattern);
        return;
    }
    if (depth >= kMaxScanDepth)
        return;
    // "maps\a*\x?.dat" is cut into prefix "maps\", component "a*" and rest "\x?.dat". The
    // component is matched in the folder that prefix leads to, and rest is carried into each
    // subfolder entered.
    size_t cut = pattern.find('\\', wild);
    std::string rest = cut == std::string::npos ? std::string() : pattern.substr(cut);
    std::string head = pattern.substr(0, cut);
    size_t lastSlash = head.rfind('\\');
    std::string prefix = lastSlash == std::string::npos ? std::string() : head.substr(0, lastSlash + 1);
    std::string component = head.substr(prefix.size());
    // A ">" matches within this level, or a whole name here and then goes on in the subfolders.
    for (size_t pos = component.find('>'); pos != std::string::npos; pos = component.find('>', pos + 1)) {
        ScanLevelAt(folder, prefix, component.substr(0, pos) + "*", "\\>" + component.substr(pos + 1) + rest, depth);
        component[pos] = '*';
    }
    ScanLevelAt(folder, prefix, component, rest, depth);
}

void CFileSystem::ScanFolderLevel(std::string_view folder, std::string_view prefix, std::string_view component,
                                  std::string_view rest)
{
    std::lock_guard guard(FileSystemLock());
    scannedLevels_.clear();
    ScanLevelAt(std::string(folder), std::string(prefix), std::string(component), std::string(rest), 0);
    scannedLevels_.clear();
    prefixReader_.reset();
}

void CFileSystem::ScanLevelAt(const std::string& folder, const std::string& prefix, const std::string& component,
                              const std::string& rest, int depth)
{
    std::string level = prefix.empty() ? folder : JoinPath(folder, prefix);
    std::string disk;
    if (!plat::MapPath(level, disk))
        return;
    std::vector<plat::FindData> found;
    if (!plat::ScanFolder(disk, "*", found, plat::ScanDetail::FilesUnread))
        return;
    // The files found are read by name in the folder, a batch ahead of their registration (which keeps its order);
    // where the folder cannot be held open, one by one by their whole paths.
    plat::Folder opened;
    opened.Open(disk);
    if (!disk.empty() && disk.back() != '/')
        disk += '/';
    // Real entries go first, so a folder that a link aliases is registered under its own name.
    std::stable_partition(found.begin(), found.end(), [](const plat::FindData& f) { return !f.isLink; });
    // Must choose the same files as the loop below, because the prefixes read ahead are handed out
    // by position and not by name.
    const auto mountsAsFile = [&](const plat::FindData& f) {
        return rest.empty() && !f.isFolder && MatchNamePattern(f.name, component);
    };
    std::vector<std::string> batch;
    std::vector<plat::FilePrefix> read;
    size_t nextRead = 0; // the next of `read` to use
    for (size_t i = 0; i < found.size(); ++i) {
        const plat::FindData& f = found[i];
        if (!MatchNamePattern(f.name, component))
            continue;
        if (rest.empty()) {
            if (f.isFolder)
                continue;
            const plat::FilePrefix* leading = nullptr;
            if (opened.IsOpen()) {
                // The file at i qualifies, so a new batch holds at least one name. 600 matching
                // files are read as 256, 256 and 88.
                if (nextRead == read.size()) {
                    batch.clear();
                    for (size_t j = i; j < found.size() && batch.size() < kScanReadAhead; ++j)
                        if (mountsAsFile(found[j]))
                            batch.push_back(found[j].name);
                    if (!prefixReader_)
                        prefixReader_ = std::make_unique<plat::PrefixReader>(kHeaderProbeBytes);
                    prefixReader_->Read(opened, batch, read);
                    nextRead = 0;
                }
                leading = &read[nextRead++];
            }
            uint64_t time = FileTimeFromUnix(f.writeTime, f.writeTimeNs);
            // Where the listing did not bring the file's status, a null time makes MountDiskFile
            // find it out itself.
            MountDiskFile(JoinPath(folder, prefix + f.name), disk + f.name, prefix + f.name,
                          f.statusKnown ? &time : nullptr, leading);
        } else if (f.isFolder && scannedLevels_.emplace(f.device, f.inode, rest).second) {
            // Folder links can reach one folder by many names, or loop back up: a folder is entered once for
            // each rest of the pattern, under the first name it was reached by.
            Scan(folder, prefix + f.name + rest, depth + 1);
        }
    }
}

// ---- searches

bool CFileSystem::MatchPattern(std::string_view name, std::string_view pattern)
{
    return MatchNamePattern(name, pattern);
}

bool CFileSystem::AdvanceSearch(Search& search, std::string& name) const
{
    while (search.bucket < kNameBuckets) {
        const auto& chain = buckets_[search.bucket];
        // Compared with the chain as it is now, since names may have been added or removed between
        // two calls.
        if (search.index >= chain.size()) {
            ++search.bucket;
            search.index = 0;
            continue;
        }
        // Counts from the end, newest first: in a chain of three, index 0 reads element 2. As the
        // search keeps a position and no pointer, changes in between leave nothing dangling, but a
        // name added to a half-walked chain shifts the count and can make a name turn up twice.
        const Node& node = chain[chain.size() - 1 - search.index++];
        if (MatchNamePattern(node.name, search.pattern)) {
            name = node.name;
            return true;
        }
    }
    search.state = 0;
    return false;
}

int CFileSystem::FindFirst(std::string_view pattern, std::string& name)
{
    std::lock_guard guard(FileSystemLock());
    size_t handle = 0;
    // State -2 marks a free slot, 0 a finished search and 1 a running one. The lowest free slot is
    // reused.
    while (handle < searches_.size() && searches_[handle].state != -2)
        ++handle;
    if (handle == searches_.size())
        searches_.emplace_back();
    Search& s = searches_[handle];
    s.pattern = pattern;
    s.state = count_ == 0 ? 0 : 1;
    s.bucket = 0;
    s.index = 0;
    if (FindNext(int(handle), name) == 0)
        return int(handle);
    // With no match the slot is given back at once, so a caller that receives -1 has nothing to
    // close.
    FindClose(int(handle));
    return -1;
}

int CFileSystem::FindNext(int handle, std::string& name)
{
    std::lock_guard guard(FileSystemLock());
    if (handle < 0 || size_t(handle) >= searches_.size() || searches_[size_t(handle)].state == -2)
        return -2;
    Search& s = searches_[size_t(handle)];
    // -1 means no more names, and the handle still has to be closed; -2 means that it is not an
    // open handle.
    if (s.state == 0)
        return -1;
    return AdvanceSearch(s, name) ? 0 : -1;
}

int CFileSystem::FindClose(int handle)
{
    std::lock_guard guard(FileSystemLock());
    if (handle < 0 || size_t(handle) >= searches_.size() || searches_[size_t(handle)].state == -2)
        return -2;
    searches_[size_t(handle)].state = -2;
    // Only free slots at the end are removed, as a handle is an index. With 0, 1 and 2 open,
    // closing 1 keeps all three slots; closing 2 then leaves one.
    while (!searches_.empty() && searches_.back().state == -2)
        searches_.pop_back();
    // -1 is the answer for a successful close.
    return -1;
}

std::string CFileSystem::MakeUniqueName(std::string_view pattern)
{
    std::lock_guard guard(FileSystemLock());
    std::vector<size_t> marks;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '?')
            marks.push_back(i);

    bool any = false;
    std::string greatest;
    std::string name;
    int handle = FindFirst(pattern, name);
    if (handle >= 0) {
        do {
            std::string text;
            for (size_t pos : marks)
                if (pos < name.size())
                    text += name[pos];
            // A text that starts with "!" does not take part in the count. In this do loop
            // continue goes on to the FindNext condition, so the search still advances.
            if (text.size() != marks.size() || (!text.empty() && text[0] == '!'))
                continue;
            if (!any || StringLess(greatest, text))
                greatest = text;
            any = true;
        } while (FindNext(handle, name) == 0);
        FindClose(handle);
    }

    // The count-up starts after the greatest name found; when that name is taken anyway (the count wrapped round,
    // or a name without "!" sorts above the rest) it goes on, wrapping, until a free name turns up or it is back
    // where it began.
    std::string text(marks.size(), '0');
    if (any) {
        text = greatest;
        if (!CountUpWrapping(text)) {
            plat::Log("file system: no unique name is left for \"%.*s\"", int(pattern.size()), pattern.data());
            return {};
        }
    }
    const std::string first = text;
    std::string result(pattern);
    for (;;) {
        for (size_t i = 0; i < marks.size(); ++i)
            result[marks[i]] = text[i];
        // The name is free but not reserved: until it is registered, another call with the same
        // pattern returns it again.
        if (!FindNode(result))
            return result;
        // Being back at the first text means that the whole cycle was tried. Without this test a
        // wrapping count would run for ever.
        if (!CountUpWrapping(text) || text == first)
            break;
    }
    plat::Log("file system: no unique name is left for \"%.*s\"", int(pattern.size()), pattern.data());
    return {};
}
