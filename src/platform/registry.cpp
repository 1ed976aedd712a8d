/*
 * Keeps two trees of keys and values in memory, one for each hive, and mirrors each in a text file
 * of lines. The constructor parses the files into the trees; RegKey objects then hold bare
 * pointers to nodes, so live nodes are added but not removed. A change goes into the tree and onto
 * the hive's pending list, and SaveLocked at once replays that list on a fresh read of the file,
 * writes the result and merges it back into the tree. The registry's mutex guards trees and
 * pending lists between threads, a lock file guards the hive between processes.
 */
#include "platform/registry.h"
#include "platform/text.h"

#include "platform/file.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace plat {

namespace {

// Has to be the first line that is neither blank nor a ';' comment, or Parse refuses the whole
// file.
constexpr std::string_view kHeader = "VANTREL-REGISTRY 1";

// A binary search, which works only while children stay sorted by LessNoCase; AddChild inserts at
// the sorted place to keep them so. Case is ignored, so "video" finds "Video".
RegNode* FindChild(const RegNode& node, std::string_view name)
{
    auto it =
        std::lower_bound(node.children.begin(), node.children.end(), name,
                         [](const std::unique_ptr<RegNode>& c, std::string_view n) { return LessNoCase(c->name, n); });
    return (it != node.children.end() && EqualNoCase((*it)->name, name)) ? it->get() : nullptr;
}

// Look with FindChild first: a name that is already there would be inserted a second time. The
// returned pointer stays good when later inserts shift the vector, because each node sits in its
// own unique_ptr.
RegNode* AddChild(RegNode& node, std::string_view name)
{
    auto it =
        std::lower_bound(node.children.begin(), node.children.end(), name,
                         [](const std::unique_ptr<RegNode>& c, std::string_view n) { return LessNoCase(c->name, n); });
    auto child = std::make_unique<RegNode>();
    child->name = name;
    return node.children.insert(it, std::move(child))->get();
}

// A linear scan, since values keep the order they were added in. The result points into the vector
// and is good only until a value is added or erased.
RegValue* FindValue(RegNode& node, std::string_view name)
{
    for (RegValue& v : node.values)
        if (EqualNoCase(v.name, name))
            return &v;
    return nullptr;
}

// Splits a key path at backslashes. Empty components are refused, except that the whole path may be empty.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts)
{
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A leading, trailing or doubled backslash ends up here. For "A\" the second round starts
        // at 2, the length of the path, which substr allows and answers with an empty part.
        if (part.empty())
            return false;
        parts.push_back(part);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// ---- Writing ----

const char kHex[] = "0123456789abcdef";

// Escapes the bytes that would upset a key line: control and non-ASCII bytes, the escape sign
// itself, the separator and the brackets. A backslash inside one name becomes %5c, so ReadKeyPath
// does not split the name there.
void AppendKeyComponent(std::string& out, std::string_view name)
{
    for (char ch : name) {
        // Without the cast a byte from 0x80 up could be negative, and c >> 4 would index before
        // the start of kHex.
        unsigned char c = (unsigned char)ch;
        if (c < 0x20 || c > 0x7e || c == '%' || c == '\\' || c == '[' || c == ']') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

// Quotes and backslashes get a backslash in front, and bytes outside printable ASCII become \x and
// two digits. A newline is written \x0a, so a value never runs over two lines, which Parse depends
// on.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        unsigned char c = (unsigned char)ch;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c > 0x7e) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// A readable form is chosen only where reading it back gives the same kind and bytes. All else,
// such as a kRegDword of three bytes, takes the hex form, which can carry every kind and length.
void AppendValue(std::string& out, const RegValue& v)
{
    AppendQuoted(out, v.name);
    out += '=';
    const std::vector<uint8_t>& d = v.data;
    if (v.kind == kRegDword && d.size() == 4) {
        // The low byte is stored first: the bytes 10 27 00 00 are written as dword:00002710.
        uint32_t x = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", x);
        out += buf;
    } else if (v.kind == kRegSz && !d.empty() && d.back() == 0 && std::find(d.begin(), d.end() - 1, 0) == d.end() - 1) {
        // Here the data ends in a zero and holds no other, so the zero can be left out and
        // ReadValue puts it back. A string without its zero, or with one in the middle, goes out
        // as hex with its kind.
        out += "sz:";
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
    } else {
        // Binary data gets the short prefix; another kind is named in decimal, so kind 7 with the
        // bytes 61 and 00 becomes hex(7):61,00.
        out += v.kind == kRegBinary ? std::string("hex:") : "hex(" + std::to_string(v.kind) + "):";
        for (size_t i = 0; i < d.size(); ++i) {
            if (i)
                out += ',';
            out += kHex[d[i] >> 4];
            out += kHex[d[i] & 15];
        }
    }
    out += '\n';
}

void AppendNode(std::string& out, const RegNode& node, const std::string& path, bool isRoot)
{
    // The root gets its "[]" line only when it has values of its own. Every other node gets a line
    // even when it is empty, or a key without values would be lost at the next load.
    if (!isRoot || !node.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegValue& v : node.values)
            AppendValue(out, v);
    }
    for (const auto& child : node.children) {
        std::string childPath = path;
        // The root's path is empty; a separator after it would give "\Name", which ReadKeyPath
        // refuses as an empty key name.
        if (!isRoot)
            childPath += '\\';
        AppendKeyComponent(childPath, child->name);
        AppendNode(out, *child, childPath, false);
    }
}

// ---- Reading ----

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Callers test for -1 before they shift a digit into place.
    return -1;
}

// Reads a quoted text at pos; pos ends after the closing quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out, const char*& why)
{
    out.clear();
    if (pos >= line.size() || line[pos] != '"') {
        why = "expected '\"'";
        return false;
    }
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end of the line has nothing to escape, so the text counts as not
        // closed.
        if (pos >= line.size())
            break;
        char e = line[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 <= line.size() && HexDigit(line[pos]) >= 0 && HexDigit(line[pos + 1]) >= 0) {
            // The two digits make one byte: \x41 gives 4 << 4 | 1, which is 0x41, the letter A.
            out += char(HexDigit(line[pos]) << 4 | HexDigit(line[pos + 1]));
            pos += 2;
        } else {
            why = "bad escape in a quoted text";
            return false;
        }
    }
    why = "quoted text not closed";
    return false;
}

// Undoes AppendKeyComponent over a whole path. An empty text gives no parts and so names the root.
// Decoded characters are not looked at again, so "a%5cb" stays one name with a backslash in it.
bool ReadKeyPath(std::string_view text, std::vector<std::string>& parts, const char*& why)
{
    parts.clear();
    if (text.empty())
        return true;
    std::string current;
    // The index runs one past the last character, so that the final component is closed by the
    // same branch as the others.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\') {
            if (current.empty()) {
                why = "empty key name";
                return false;
            }
            parts.push_back(std::move(current));
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // component is gathered.
            current.clear();
        } else if (text[i] == '%') {
            // Both digits have to lie inside the text: in "ab%4" the sign is at 2 and the size is
            // 4, so 2 + 2 >= 4 refuses it before the missing digit is read.
            if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) {
                why = "bad %-escape in a key name";
                return false;
            }
            current += char(HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2]));
            i += 2;
        } else if (text[i] == '[' || text[i] == ']') {
            why = "bracket inside a key name";
            return false;
        } else {
            current += text[i];
        }
    }
    return true;
}

// Takes pairs of digits with one comma between them: "0a,ff" gives two bytes and an empty text
// gives none. A trailing comma fails, because the loop then wants another pair.
bool ReadHexBytes(std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.empty())
        return true;
    size_t pos = 0;
    for (;;) {
        if (pos + 2 > text.size() || HexDigit(text[pos]) < 0 || HexDigit(text[pos + 1]) < 0)
            return false;
        out.push_back(uint8_t(HexDigit(text[pos]) << 4 | HexDigit(text[pos + 1])));
        pos += 2;
        if (pos == text.size())
            return true;
        if (text[pos] != ',')
            return false;
        ++pos;
    }
}

// Reads one line as AppendValue writes it and picks the form by the prefix after the '='. On
// false, why says what is wrong and v may be half filled, so the caller has to drop it.
bool ReadValue(std::string_view line, RegValue& v, const char*& why)
{
    size_t pos = 0;
    if (!ReadQuoted(line, pos, v.name, why))
        return false;
    if (pos >= line.size() || line[pos] != '=') {
        why = "expected '=' after the value name";
        return false;
    }
    std::string_view rest = line.substr(pos + 1);
    if (rest.starts_with("dword:")) {
        std::string_view digits = rest.substr(6);
        uint32_t x = 0;
        // Exactly eight digits fill the 32 bits, so the shifts below push none out.
        if (digits.size() != 8) {
            why = "a dword needs 8 hexadecimal digits";
            return false;
        }
        for (char c : digits) {
            if (HexDigit(c) < 0) {
                why = "a dword needs 8 hexadecimal digits";
                return false;
            }
            x = x << 4 | uint32_t(HexDigit(c));
        }
        v.kind = kRegDword;
        // The bytes go in low first, the order in which AppendValue and QueryDword put them
        // together again.
        v.data = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
        return true;
    }
    if (rest.starts_with("sz:")) {
        std::string text;
        // Starts behind the three characters of "sz:". After ReadQuoted it must stand at the end
        // of the line, or something follows the closing quote.
        size_t p = 3;
        if (!ReadQuoted(rest, p, text, why))
            return false;
        if (p != rest.size()) {
            why = "text after the value";
            return false;
        }
        v.kind = kRegSz;
        v.data.assign(text.begin(), text.end());
        // The file leaves out the terminating zero but stored strings carry it; without it the
        // next save would fall back to the hex form.
        v.data.push_back(0);
        return true;
    }
    std::string_view bytes;
    if (rest.starts_with("hex:")) {
        v.kind = kRegBinary;
        bytes = rest.substr(4);
    } else if (rest.starts_with("hex(")) {
        size_t close = rest.find("):");
        // Without a closing "):" the number is taken as empty and refused just below, so close is
        // not used as a position while it is npos.
        std::string_view number = rest.substr(4, close == std::string_view::npos ? 0 : close - 4);
        if (number.empty() || number.size() > 10 ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            why = "bad value kind";
            return false;
        }
        // Ten digits cannot overflow 64 bits but may exceed 32: 4294967296 passes the length test
        // and is refused by the next one.
        uint64_t kind = std::strtoull(std::string(number).c_str(), nullptr, 10);
        if (kind > 0xffffffffu) {
            why = "bad value kind";
            return false;
        }
        v.kind = uint32_t(kind);
        bytes = rest.substr(close + 2);
    } else {
        why = "unknown value form";
        return false;
    }
    if (!ReadHexBytes(bytes, v.data)) {
        why = "bad hexadecimal bytes";
        return false;
    }
    return true;
}

// An exact comparison, position by position. Unlike the lookups it minds the case of names, and
// the same values in another order count as different.
bool NodesEqual(const RegNode& a, const RegNode& b)
{
    if (a.name != b.name || a.children.size() != b.children.size() || a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const RegValue &x = a.values[i], &y = b.values[i];
        if (x.name != y.name || x.kind != y.kind || x.data != y.data)
            return false;
    }
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!NodesEqual(*a.children[i], *b.children[i]))
            return false;
    return true;
}

// Works on the text alone: "a/b.reg" gives "a", "/b.reg" gives "/" and "b.reg" gives ".". Both "/"
// and "." give themselves back, so a climb through folders has to stop at them, as CanWriteAt
// does.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether we could write the file at path by the temporary-and-rename route: the folder must be writable,
// or, when it doesn't exist yet, the nearest folder above it that does.
bool CanWriteAt(const std::string& linkPath)
{
    std::string path;
    if (!ResolveWriteTarget(linkPath, path))
        return false;
    std::string folder = FolderOf(path);
    // One look at each folder: another process may make the missing folders at any moment, and a folder seen
    // missing by one call and present by the next must not pass for something else in the way.
    for (;;) {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false; // something that is not a folder is in the way
            // Making a file in a folder takes both write and search permission. The file itself
            // may be absent, but one that is there and refuses writing counts as not writable,
            // even where a rename could replace it.
            return access(folder.c_str(), W_OK | X_OK) == 0 && (access(path.c_str(), W_OK) == 0 || errno == ENOENT);
        }
        if (errno != ENOENT || folder == "/" || folder == ".")
            return false;
        // One level up and look again: for /a/b/user.reg with only /a present, /a/b is missing and
        // the permissions of /a decide.
        folder = FolderOf(folder);
    }
}

// Holds an exclusive flock on a file beside the hive while a save reads, merges and writes it, so two
// processes saving at once take turns instead of writing over each other's values. The hive itself can't
// carry the lock: every save replaces its file.
class HiveLock
{
public:
    explicit HiveLock(const std::string& hivePath)
    {
        // The lock is placed by the resolved path, so two paths that resolve to one target share
        // one lock. When that fails, the path as given has to serve.
        std::string target;
        if (!ResolveWriteTarget(hivePath, target))
            target = hivePath;
        path_ = target + ".lock";
        do
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            return;
        // Waits for as long as another process holds the lock, and starts again when a signal
        // breaks the wait. SaveLocked runs with the registry's mutex held, so this process's other
        // threads wait as well.
        int rc;
        do
            rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            // Makes Held() false and keeps the destructor from closing the descriptor a second
            // time.
            fd_ = -1;
        }
    }
    ~HiveLock()
    {
        // The lock file stays on the disk. Were it deleted, one process could hold a lock on the
        // deleted file while another creates and locks a new one.
        if (fd_ >= 0)
            ::close(fd_); // drops the lock
    }
    // A copy would close the same descriptor, and with it drop the lock while the other object
    // still counts on it.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// A deep copy, since nodes held by unique_ptr cannot be copied by assignment. Children arrive in
// the same order, so the result is sorted as FindChild needs it.
void CopyTree(const RegNode& from, RegNode& to)
{
    to.name = from.name;
    to.values = from.values;
    to.children.clear();
    for (const auto& child : from.children) {
        to.children.push_back(std::make_unique<RegNode>());
        CopyTree(*child, *to.children.back());
    }
}

// The key path of every node, for carrying changes from one tree to another.
void CollectPaths(const RegNode& node, std::vector<std::string>& path,
                  std::map<const RegNode*, std::vector<std::string>>& out)
{
    out[&node] = path;
    for (const auto& child : node.children) {
        // One vector serves the whole walk as a stack: the name is pushed for the way down and
        // popped on the way back, and each node gets its own copy.
        path.push_back(child->name);
        CollectPaths(*child, path, out);
        path.pop_back();
    }
}

// Walks down by name and adds what is missing; an empty path gives the root itself. A key that
// exists in another case is used as it is and keeps its spelling.
RegNode& MakePath(RegNode& root, const std::vector<std::string>& path)
{
    RegNode* node = &root;
    for (const std::string& part : path) {
        RegNode* child = FindChild(*node, part);
        node = child ? child : AddChild(*node, part);
    }
    return *node;
}

// Makes the live tree show what was saved. Nodes are only ever added, never replaced, because open keys
// point at them.
void MergeSaved(const RegNode& saved, RegNode& live)
{
    // Taken over whole, so values that other processes added appear and values they deleted go.
    // Pointers to a RegValue of this node are void afterwards, while pointers to the node stay
    // good.
    live.values = saved.values;
    for (const auto& child : saved.children) {
        RegNode* mine = FindChild(live, child->name);
        MergeSaved(*child, mine ? *mine : *AddChild(live, child->name));
    }
}

// A variable that is set but empty counts as not set.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

} // namespace

// What one hive consists of: its file, its live tree and the changes not yet on the disk. The root
// lies inside the struct, so a key opened with an empty path points into it and depends on the
// struct staying where it is.
struct Registry::HiveState
{
    // One change this process made and has not yet saved; a save applies these to what is on disk then.
    struct Change
    {
        enum Kind { CreateKey, SetValue, DeleteValue } kind;
        // Points into the live tree, so it cannot be used on a tree read from the file; SaveLocked
        // translates it into a path of names.
        const RegNode* node;
        RegValue value; // the value set, or only the name of the value deleted
    };

    std::string path;
    RegNode root;
    bool readOnly = false; // couldn't be loaded and couldn't be moved aside, or isn't a regular file
    // Kept in the order the changes were made, and replayed in it: setting a value and then
    // deleting it ends differently the other way round.
    std::vector<Change> pending;
};

// ---- Registry ----

bool Registry::Parse(std::string_view text, RegNode& root, std::string* error)
{
    // Whatever the tree held is lost even if parsing fails. The failure path clears it once more,
    // so no half-read tree is left behind.
    root.children.clear();
    root.values.clear();
    size_t lineNo = 0;
    size_t pos = 0;
    bool sawHeader = false;
    RegNode* current = nullptr;
    // Holds only keys that had a line of their own. [A\B] also makes A on the way, yet a later [A]
    // line is still accepted.
    std::set<const RegNode*> listed;
    // Folded names of the current key's values, so a key with many values parses in linear time.
    std::unordered_set<std::string> valueNames;
    std::vector<std::string> parts;
    const char* why = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A last line without a newline is read like the others; pos then goes to the end and
        // stops the loop.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        // Takes off the \r of Windows line ends too. Keys and quoted texts end in a bracket or
        // quote, so blanks inside them are not touched.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        // Comments are skipped and not kept in the tree, so the next save writes the file without
        // them.
        if (line.empty() || line[0] == ';')
            continue;
        if (!sawHeader) {
            if (line != kHeader) {
                why = "missing header line";
                break;
            }
            sawHeader = true;
            continue;
        }
        if (line[0] == '[') {
            // A line of just "[" fails the first test, so size() - 2 is not reached with a size of
            // 1, where it would wrap round. "[]" gives an empty path and means the root.
            if (line.back() != ']' || !ReadKeyPath(line.substr(1, line.size() - 2), parts, why)) {
                // ReadKeyPath gives its own reason; why is still null when only the closing
                // bracket is missing.
                why = why ? why : "bad key line";
                break;
            }
            RegNode* node = &root;
            for (const std::string& part : parts) {
                RegNode* child = FindChild(*node, part);
                node = child ? child : AddChild(*node, part);
            }
            if (!listed.insert(node).second) {
                why = "key listed twice";
                break;
            }
            current = node;
            // A key can be listed only once, so the names of the previous one are not needed
            // again.
            valueNames.clear();
            continue;
        }
        if (line[0] == '"') {
            if (!current) {
                why = "value before the first key";
                break;
            }
            RegValue value;
            if (!ReadValue(line, value, why))
                break;
            // "Width" and "width" clash here, as they must: FindValue ignores case and would reach
            // only the first of them.
            if (!valueNames.insert(LowerCopy(value.name)).second) {
                why = "value listed twice";
                break;
            }
            current->values.push_back(std::move(value));
            continue;
        }
        why = "unknown line";
        break;
    }
    // An empty file, or one with nothing but comments, never reaches the header test in the loop.
    // It counts as damaged too, not as an empty hive.
    if (!why && !sawHeader)
        why = "missing header line";
    if (!why)
        return true;
    if (error)
        *error = "line " + std::to_string(lineNo) + ": " + why;
    root.children.clear();
    root.values.clear();
    return false;
}

// Keys come out sorted and values in the order they are held, so a tree that has not changed gives
// the same text each time.
std::string Registry::Serialize(const RegNode& root)
{
    std::string out(kHeader);
    out += '\n';
    AppendNode(out, root, std::string(), true);
    return out;
}

bool Registry::TreesEqual(const RegNode& a, const RegNode& b)
{
    return NodesEqual(a, b);
}

// Loads the user's hive as 0 and the machine's as 1. Trouble with one does not stop the other: the
// hive just stays empty, and readOnly marks the cases in which its file must not be written.
Registry::Registry(std::string userPath, std::string machinePath)
{
    std::string paths[2] = {std::move(userPath), std::move(machinePath)};
    for (int i = 0; i < 2; ++i) {
        hives_[i] = std::make_unique<HiveState>();
        HiveState& hive = *hives_[i];
        hive.path = std::move(paths[i]);
        struct stat st;
        if (::stat(hive.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            // Reading a FIFO would wait for a writer for ever, and no save could replace a folder.
            Log("registry: %s is not a regular file; its settings are not used and nothing is saved there",
                hive.path.c_str());
            hive.readOnly = true;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(hive.path, bytes)) {
            // A missing file is the ordinary first run: the hive starts empty and can be saved. A
            // file that is there but cannot be read makes the hive read-only, or a save would
            // replace contents nobody has seen.
            if (errno != ENOENT && FileExists(hive.path)) {
                Log("registry: cannot read %s (%s); its settings are not used and it is left as it is",
                    hive.path.c_str(), std::strerror(errno));
                hive.readOnly = true;
            }
            continue;
        }
        std::string error;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (Parse(text, hive.root, &error))
            continue;
        // Keep the bad file for whoever wants to mend it; never write over it.
        std::string aside = hive.path + ".corrupt";
        // Tries .corrupt, then .corrupt.1 up to .corrupt.999, so that earlier bad files are kept.
        // If all are taken, the last name tried still exists and the test below gives up the move.
        for (int n = 1; FileExists(aside) && n < 1000; ++n)
            aside = hive.path + ".corrupt." + std::to_string(n);
        if (!FileExists(aside) && RenameFile(hive.path, aside)) {
            Log("registry: %s is corrupt (%s); it was moved to %s and a new one is started", hive.path.c_str(),
                error.c_str(), aside.c_str());
        } else {
            Log("registry: %s is corrupt (%s) and cannot be moved aside; its settings are not used and nothing "
                "is saved there in this run",
                hive.path.c_str(), error.c_str());
            hive.readOnly = true;
        }
    }
}

// Defined here because the hives are held by unique_ptr, which can delete a HiveState only where
// the struct is complete.
Registry::~Registry() = default;

// VANTREL_HOME goes before everything else, then XDG_CONFIG_HOME, then .config in the home folder,
// which comes from HOME or, failing that, from the user's password entry.
std::string Registry::DefaultUserPath()
{
    if (const char* home = std::getenv("VANTREL_HOME"); home && *home)
        return std::string(home) + "/user.reg";
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    // A relative path is passed over, since it would mean another folder whenever the working
    // folder changes.
    if (config.empty() || config[0] != '/') {
        std::string userHome = EnvOr("HOME", "");
        if (userHome.empty())
            if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
                userHome = pw->pw_dir;
        config = userHome + "/.config";
    }
    return config + "/vantrel/user.reg";
}

// VANTREL_HOME moves both hives together; VANTREL_MACHINE_REG moves this one alone and counts only
// when the first is unset or empty.
std::string Registry::DefaultMachinePath()
{
    if (const char* home = std::getenv("VANTREL_HOME"); home && *home)
        return std::string(home) + "/machine.reg";
    return EnvOr("VANTREL_MACHINE_REG", "/etc/vantrel/machine.reg");
}

// Built at the first call, which C++ makes safe between threads. The environment is read then, so
// variables changed later have no effect.
Registry& Registry::Global()
{
    // Never destroyed, so keys held by other static objects stay valid through the exit handlers.
    static auto* registry = new Registry(DefaultUserPath(), DefaultMachinePath());
    return *registry;
}

// Takes no lock: the path is set in the constructor and not changed after it.
const std::string& Registry::HivePath(Hive hive) const
{
    return State(hive).path;
}

// Asks the disk at each call, so the answer holds for that moment only and a later save can still
// fail.
bool Registry::IsWritable(Hive hive) const
{
    std::lock_guard lock(mutex_);
    const HiveState& state = State(hive);
    return !state.readOnly && CanWriteAt(state.path);
}

// The caller has to hold the registry's mutex. On false the pending changes are kept, so a later
// save of the same hive tries them again.
bool Registry::SaveLocked(Hive hive)
{
    HiveState& state = State(hive);
    if (state.readOnly)
        return false;
    std::string folder = FolderOf(state.path);
    // Comes before the lock, because the lock file is created beside the hive and needs its
    // folder.
    if (!CreateFolder(folder)) {
        Log("registry: cannot save %s (%s)", state.path.c_str(), std::strerror(errno));
        return false;
    }
    HiveLock lock(state.path);
    if (!lock.Held()) {
        Log("registry: cannot save %s: cannot lock %s (%s)", state.path.c_str(), lock.Path().c_str(),
            std::strerror(errno));
        return false;
    }

    // Another process may have saved since we read the file: start from what is there now and apply only
    // this process's changes, so neither loses the other's values.
    RegNode saved;
    std::vector<uint8_t> bytes;
    std::string error;
    if (ReadWholeFile(state.path, bytes)) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!Parse(text, saved, &error)) {
            Log("registry: %s was damaged by another writer (%s); this run's settings replace it", state.path.c_str(),
                error.c_str());
            // The live tree already has the pending changes in it; replaying them below gives the
            // same values once more.
            CopyTree(state.root, saved);
        }
    } else if (errno != ENOENT) {
        Log("registry: cannot read %s before saving (%s); this run's settings replace it", state.path.c_str(),
            std::strerror(errno));
        CopyTree(state.root, saved);
    }
    std::map<const RegNode*, std::vector<std::string>> paths;
    std::vector<std::string> path;
    // Pending changes point at live nodes, while the tree in saved has nodes of its own. The path
    // of names is what leads from one to the other.
    CollectPaths(state.root, path, paths);
    for (const HiveState::Change& change : state.pending) {
        auto where = paths.find(change.node);
        if (where == paths.end())
            continue;
        // This alone carries out a CreateKey, which is why no branch below asks for that kind. A
        // set or a delete likewise brings back its key if the file no longer has it.
        RegNode& node = MakePath(saved, where->second);
        if (change.kind == HiveState::Change::SetValue) {
            if (RegValue* v = FindValue(node, change.value.name))
                *v = change.value;
            else
                node.values.push_back(change.value);
        } else if (change.kind == HiveState::Change::DeleteValue) {
            std::erase_if(node.values, [&](const RegValue& v) { return EqualNoCase(v.name, change.value.name); });
        }
    }

    std::string text = Serialize(saved);
    if (!WriteWholeFile(state.path, text.data(), text.size(), &error)) {
        Log("registry: cannot save %s", error.c_str());
        return false; // the changes stay pending and go with the next save
    }
    state.pending.clear();
    // Queries read only the live tree, so what other processes saved becomes visible here, with
    // the next save of this one, and not before.
    MergeSaved(saved, state.root);
    return true;
}

// ---- RegKey ----

RegKey::RegKey(RegKey&& other) noexcept
    : registry_(other.registry_), hive_(other.hive_), node_(other.node_), access_(other.access_)
{
    // Leaves the source closed, so two keys do not come to share a node through a move.
    other.Close();
}

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    registry_ = other.registry_;
    hive_ = other.hive_;
    node_ = other.node_;
    access_ = other.access_;
    // When a key is moved onto itself, closing the source would close the key that was to be kept.
    if (this != &other)
        other.Close();
    return *this;
}

// Nodes belong to the registry's tree, so nothing is freed here. Changes need no flush either, as
// each one is saved when it is made.
void RegKey::Close()
{
    registry_ = nullptr;
    node_ = nullptr;
}

bool RegKey::OpenAt(Registry& registry, Hive hive, RegNode* start, std::string_view path, RegAccess access, bool create)
{
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(path, parts))
        return false;
    std::lock_guard lock(registry.mutex_);
    Registry::HiveState& state = registry.State(hive);
    // A path is relative to start when the caller opens below another key, and to the hive's root
    // otherwise. The callers close this key first, so each return of false leaves it closed.
    RegNode* node = start ? start : &state.root;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        RegNode* child = FindChild(*node, parts[i]);
        if (!child)
            break;
        node = child;
    }
    bool writable = !state.readOnly && CanWriteAt(state.path);
    if (i < parts.size()) {
        if (!create || !writable)
            return false;
        // The walk stopped at the first missing part. With only A present, A\B\C leaves node at A
        // and i at 1, so B and C are added.
        for (; i < parts.size(); ++i)
            node = AddChild(*node, parts[i]);
        // One change for the deepest key is enough, since MakePath also makes the keys above it.
        state.pending.push_back({Registry::HiveState::Change::CreateKey, node, {}});
        if (!registry.SaveLocked(hive))
            return false;
    }
    // Reading is allowed on a hive that cannot be written, full access is not. SetValue and
    // DeleteValue later look only at the access stored here.
    if (access == RegAccess::All && !writable)
        return false;
    registry_ = &registry;
    hive_ = hive;
    node_ = node;
    access_ = access;
    return true;
}

bool RegKey::Open(Hive hive, std::string_view path, RegAccess access, Registry& registry)
{
    Close();
    return OpenAt(registry, hive, nullptr, path, access, false);
}

bool RegKey::Open(const RegKey& parent, std::string_view path, RegAccess access)
{
    return OpenBelow(parent, path, access, false);
}

bool RegKey::Create(Hive hive, std::string_view path, RegAccess access, Registry& registry)
{
    Close();
    return OpenAt(registry, hive, nullptr, path, access, true);
}

bool RegKey::Create(const RegKey& parent, std::string_view path, RegAccess access)
{
    return OpenBelow(parent, path, access, true);
}

// The parent may be this very key, so its place is taken before this key closes.
bool RegKey::OpenBelow(const RegKey& parent, std::string_view path, RegAccess access, bool create)
{
    if (!parent.IsOpen()) {
        // A failed open leaves this key closed, whatever it was open on before.
        Close();
        return false;
    }
    Registry& registry = *parent.registry_;
    Hive hive = parent.hive_;
    RegNode* start = parent.node_;
    Close();
    return OpenAt(registry, hive, start, path, access, create);
}

// The size is in bytes as stored and includes a string's terminating zero: "abc" set through
// SetString gives 4.
bool RegKey::QueryValueInfo(std::string_view name, uint32_t* kind, uint32_t* size) const
{
    if (!node_)
        return false;
    std::lock_guard lock(registry_->mutex_);
    const RegValue* v = FindValue(*node_, name);
    if (!v)
        return false;
    if (kind)
        *kind = v->kind;
    if (size)
        *size = uint32_t(v->data.size());
    return true;
}

bool RegKey::QueryValue(std::string_view name, uint32_t* kind, std::vector<uint8_t>* data) const
{
    if (!node_)
        return false;
    std::lock_guard lock(registry_->mutex_);
    const RegValue* v = FindValue(*node_, name);
    if (!v)
        return false;
    if (kind)
        *kind = v->kind;
    // Copied while the mutex is held, because a save from another thread may replace the node's
    // values as soon as it is released.
    if (data)
        *data = v->data;
    return true;
}

bool RegKey::QueryDword(std::string_view name, uint32_t& value) const
{
    uint32_t kind = 0;
    std::vector<uint8_t> d;
    // Kind and length both have to fit. The caller's value is untouched on false, so it can hold a
    // default beforehand.
    if (!QueryValue(name, &kind, &d) || kind != kRegDword || d.size() != 4)
        return false;
    value = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    return true;
}

bool RegKey::QueryString(std::string_view name, std::string& value) const
{
    uint32_t kind = 0;
    std::vector<uint8_t> d;
    if (!QueryValue(name, &kind, &d) || (kind != kRegSz && kind != kRegExpandSz))
        return false;
    // The text ends at the first zero, or at the end of the data if there is none: the bytes 61 62
    // 00 63 give "ab".
    auto zero = std::find(d.begin(), d.end(), 0);
    value.assign(d.begin(), zero);
    return true;
}

// The live value changes first, then the save follows. If the save fails the result is false, but
// the tree keeps the new value and the change waits for the next save.
bool RegKey::SetValue(std::string_view name, uint32_t kind, const void* data, size_t size)
{
    if (!node_ || access_ != RegAccess::All || size > 0xffffffffu)
        return false;
    std::lock_guard lock(registry_->mutex_);
    RegValue* v = FindValue(*node_, name);
    if (!v) {
        node_->values.push_back(RegValue{std::string(name), kind, {}});
        v = &node_->values.back();
    }
    v->kind = kind;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    v->data.assign(bytes, bytes + size);
    // Has to be queued before the save, whose merge replaces the node's values and leaves v
    // pointing at nothing. The copy carries the name as the tree spells it, not as the caller did.
    registry_->State(hive_).pending.push_back({Registry::HiveState::Change::SetValue, node_, *v});
    return registry_->SaveLocked(hive_);
}

bool RegKey::SetDword(std::string_view name, uint32_t value)
{
    // Split by shifts, so the stored order does not depend on the processor's own.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return SetValue(name, kRegDword, bytes, 4);
}

bool RegKey::SetString(std::string_view name, std::string_view value)
{
    // A string_view need not be followed by a zero, so the text is copied to have room for one.
    std::string data(value);
    data += '\0';
    return SetValue(name, kRegSz, data.data(), data.size());
}

bool RegKey::DeleteValue(std::string_view name)
{
    if (!node_ || access_ != RegAccess::All)
        return false;
    std::lock_guard lock(registry_->mutex_);
    auto& values = node_->values;
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return EqualNoCase(v.name, name); });
    // Judged by the live tree: a value that another process has saved since the last merge is not
    // seen here.
    if (it == values.end())
        return false;
    // The name is copied out before the erase destroys it. A deletion needs nothing but the name,
    // so kind and data stay empty.
    RegValue gone{it->name, kRegNone, {}};
    values.erase(it);
    registry_->State(hive_).pending.push_back({Registry::HiveState::Change::DeleteValue, node_, std::move(gone)});
    return registry_->SaveLocked(hive_);
}

// Counts direct children only, not the keys below them.
bool RegKey::QueryInfo(uint32_t* subkeyCount, uint32_t* valueCount) const
{
    if (!node_)
        return false;
    std::lock_guard lock(registry_->mutex_);
    if (subkeyCount)
        *subkeyCount = uint32_t(node_->children.size());
    if (valueCount)
        *valueCount = uint32_t(node_->values.size());
    return true;
}

// Keys come in sorted order. The mutex covers a single call, so a key added between two calls can
// push others up by one, and a loop over rising indexes then sees a name twice.
bool RegKey::EnumSubKey(uint32_t index, std::string& name) const
{
    if (!node_)
        return false;
    std::lock_guard lock(registry_->mutex_);
    if (index >= node_->children.size())
        return false;
    name = node_->children[index]->name;
    return true;
}

// Values come in the order they are held, not sorted. Deleting the one at index 2 moves the next
// from 3 to 2, so a loop that deletes and then goes on to 3 passes over it.
bool RegKey::EnumValue(uint32_t index, std::string& name, uint32_t* kind, std::vector<uint8_t>* data) const
{
    if (!node_)
        return false;
    std::lock_guard lock(registry_->mutex_);
    if (index >= node_->values.size())
        return false;
    const RegValue& v = node_->values[index];
    name = v.name;
    if (kind)
        *kind = v.kind;
    if (data)
        *data = v.data;
    return true;
}

} // namespace plat
