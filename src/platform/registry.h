// The settings registry: two hives of keys and typed values, each kept in a text file.
//
//   user hive    (HKEY_CURRENT_USER)   $XDG_CONFIG_HOME/vantrel/user.reg, else ~/.config/vantrel/user.reg
//   machine hive (HKEY_LOCAL_MACHINE)  $VANTREL_MACHINE_REG, else /etc/vantrel/machine.reg
//   VANTREL_HOME, when set, moves both: $VANTREL_HOME/user.reg and $VANTREL_HOME/machine.reg.
//
// Key names are matched ignoring (ASCII) case, and so are value names; both keep the case they were created
// with. Subkeys enumerate in name order ignoring case, values in the order they were first set. Reading a
// setting from the user hive first and the machine hive second is the callers' business.
//
// File format (ASCII, one item a line; the file is rewritten whole, through a temporary name, after every change):
//
//   VANTREL-REGISTRY 1
//   [Software\Maker\Game\Sound]          a key: its path from the hive's root, components joined by '\'
//   "Frequency"=dword:00005622           REG_DWORD, 8 hexadecimal digits
//   "Renderer"=sz:"OpenGL"               REG_SZ whose data is the text plus exactly one terminating zero
//   "Blob"=hex:01,ff,00                  REG_BINARY, bytes in hexadecimal separated by commas (may be empty)
//   "Other"=hex(7):61,00,00              any other kind, or data that doesn't fit the forms above
//
// Every key is listed (empty ones too), parents before children. In quoted texts '\\', '"' and every byte
// outside 0x20..0x7e are escaped ("\\", "\"", "\xHH"); in key lines '%', '\', '[', ']' and every byte outside
// 0x20..0x7e are written %HH. Blank lines and lines starting with ';' are ignored. Anything else makes the
// file corrupt.
//
// A corrupt or unreadable hive file is reported through plat::Log and never overwritten: the file is moved
// aside to <name>.corrupt (or <name>.corrupt.N when that exists) and the hive starts empty. When the file
// cannot be moved aside, the hive stays empty and read-only for the run. A hive path that names something other
// than a regular file (a folder, a FIFO, a device) is reported and left alone: the hive is empty and read-only.
// A hive whose file or folder we cannot write refuses opening keys for writing, as a system hive refuses a user
// without rights. A hive file that is a symbolic link is saved through to the file it names.
//
// Several processes may share a hive: each save takes an exclusive flock on <name>.lock beside the file,
// reads the file as it is then, applies only the changes this process has made since its last save, writes
// it back and takes in what the others saved. Reads between saves see this process's view.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class Hive { CurrentUser, LocalMachine };

// Value kinds, numbered as the values stored in files expect.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

enum class RegAccess { Read, All };

struct RegValue
{
    std::string name;
    uint32_t kind = kRegNone;
    std::vector<uint8_t> data;
};

// One key of the in-memory tree. Children are kept sorted by name ignoring case; nodes never move or die
// while their registry lives, so open keys can point at them.
struct RegNode
{
    std::string name;
    std::vector<std::unique_ptr<RegNode>> children;
    std::vector<RegValue> values;
};

class RegKey;

// Both hives of one settings store. The program uses Registry::Global(); tests make their own.
class Registry
{
public:
    Registry(std::string userPath, std::string machinePath);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The store at the default places (see above), loaded on first use.
    static Registry& Global();
    static std::string DefaultUserPath();
    static std::string DefaultMachinePath();

    const std::string& HivePath(Hive hive) const;
    // False for a hive that couldn't be loaded and couldn't be moved aside, or whose file we may not write.
    bool IsWritable(Hive hive) const;

    // Parses hive text into a key tree (used by the loader and the fuzz target). On failure error names
    // the line and the fault.
    static bool Parse(std::string_view text, RegNode& root, std::string* error);
    static std::string Serialize(const RegNode& root);
    static bool TreesEqual(const RegNode& a, const RegNode& b);

private:
    friend class RegKey;
    struct HiveState;
    bool SaveLocked(Hive hive);
    HiveState& State(Hive hive) { return *hives_[hive == Hive::CurrentUser ? 0 : 1]; }
    const HiveState& State(Hive hive) const { return *hives_[hive == Hive::CurrentUser ? 0 : 1]; }

    mutable std::mutex mutex_;
    std::unique_ptr<HiveState> hives_[2];
};

// An open key. Closes itself; a closed key answers false to everything.
class RegKey
{
public:
    RegKey() = default;
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() = default;

    // Opens an existing key below a hive's root or below an open key; path components are separated by
    // backslashes ("" opens the same key again). Opening with All access needs a writable hive.
    bool Open(Hive hive, std::string_view path, RegAccess access, Registry& registry = Registry::Global());
    bool Open(const RegKey& parent, std::string_view path, RegAccess access);
    // The same, creating missing keys (and saving the hive when it did). Creating needs a writable hive;
    // a key that exists already opens as Open does.
    bool Create(Hive hive, std::string_view path, RegAccess access, Registry& registry = Registry::Global());
    bool Create(const RegKey& parent, std::string_view path, RegAccess access);
    void Close();
    bool IsOpen() const { return node_ != nullptr; }

    // The kind and the size in bytes of a value; false when it doesn't exist.
    bool QueryValueInfo(std::string_view name, uint32_t* kind, uint32_t* size) const;
    bool QueryValue(std::string_view name, uint32_t* kind, std::vector<uint8_t>* data) const;
    // A REG_DWORD of exactly 4 bytes.
    bool QueryDword(std::string_view name, uint32_t& value) const;
    // A REG_SZ or REG_EXPAND_SZ, read up to its first zero byte.
    bool QueryString(std::string_view name, std::string& value) const;

    // Sets (creates or replaces) a value and saves the hive. Needs All access. False when the hive could not
    // be saved; the value then holds for this run only.
    bool SetValue(std::string_view name, uint32_t kind, const void* data, size_t size);
    bool SetDword(std::string_view name, uint32_t value);
    // Stores the text with its terminating zero.
    bool SetString(std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view name);

    bool QueryInfo(uint32_t* subkeyCount, uint32_t* valueCount) const;
    // The index-th subkey or value; false past the end.
    bool EnumSubKey(uint32_t index, std::string& name) const;
    bool EnumValue(uint32_t index, std::string& name, uint32_t* kind = nullptr,
                   std::vector<uint8_t>* data = nullptr) const;

private:
    bool OpenAt(Registry& registry, Hive hive, RegNode* start, std::string_view path, RegAccess access, bool create);
    bool OpenBelow(const RegKey& parent, std::string_view path, RegAccess access, bool create);

    Registry* registry_ = nullptr;
    Hive hive_ = Hive::CurrentUser;
    RegNode* node_ = nullptr;
    RegAccess access_ = RegAccess::Read;
};

} // namespace plat
