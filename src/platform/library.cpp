#include "platform/library.h"

#include "platform/gl.h"
#include "platform/glide/glide3.h"
#include "platform/jpeg.h"
#include "platform/socket.h"
#include "platform/text.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

struct LoadedLibrary
{
    LibraryStandIn standIn;
};

namespace {

bool StartGL()
{
    return gl::LoadLibrary();
}

std::vector<LibraryStandIn> BuiltIns()
{
    return {LibraryStandIn{"opengl32.dll", StartGL, gl::GetProcAddress, gl::UnloadLibrary},
            LibraryStandIn{"ijl10.dll", [] { return true; }, jpeg::FindEntryPoint, [] {}},
            LibraryStandIn{"glide3x.dll", [] { return true; }, glide::FindEntryPoint, [] {}},
            // The socket layer and our own date conversion serve every entry point of these two.
            LibraryStandIn{"ws2_32.dll", [] { return true; }, SocketEntryPoint, [] {}},
            LibraryStandIn{"oleaut32.dll", [] { return true; }, SocketEntryPoint, [] {}}};
}

struct StandIns
{
    std::mutex lock;
    std::vector<LibraryStandIn> list = BuiltIns();
};

StandIns& Table()
{
    static StandIns table;
    return table;
}

// The colon counts as a separator too, so "C:ijl10.dll" gives "ijl10.dll". A path that ends in a
// separator gives an empty name, which LoadLibrary turns into a null handle.
std::string BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    }
    return base;
}

} // namespace

void RegisterLibraryStandIn(const LibraryStandIn& standIn)
{
    StandIns& table = Table();
    std::lock_guard guard(table.lock);
    for (LibraryStandIn& existing : table.list) {
        // Replacing in place keeps each name in the table once, which lets removal stop at its
        // first match.
        if (EqualNoCase(existing.name, standIn.name)) {
            existing = standIn;
            return;
        }
    }
    table.list.push_back(standIn);
}

void UnregisterLibraryStandIn(const std::string& name)
{
    StandIns& table = Table();
    std::lock_guard guard(table.lock);
    for (size_t i = 0; i < table.list.size(); ++i) {
        if (EqualNoCase(table.list[i].name, name)) {
            table.list.erase(table.list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ResetLibraryStandIns()
{
    StandIns& table = Table();
    std::lock_guard guard(table.lock);
    table.list = BuiltIns();
}

LibraryHandle LoadLibrary(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    std::string base = BaseName(fileName);
    LibraryStandIn found;
    {
        StandIns& table = Table();
        std::lock_guard guard(table.lock);
        for (const LibraryStandIn& standIn : table.list) {
            if (EqualNoCase(standIn.name, base))
                found = standIn;
        }
    }
    if (found.name.empty() || found.find == nullptr)
        return nullptr;
    // Runs after the lock is released, so a start function may use the table itself without
    // blocking on it. It runs on every load, and stop on every free; loads aren't counted here.
    if (found.start && !found.start())
        return nullptr;
    return new LoadedLibrary{found};
}

void* FindSymbol(LibraryHandle library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return library->standIn.find(UndecorateSymbol(name).c_str());
}

void FreeLibrary(LibraryHandle library)
{
    if (library == nullptr)
        return;
    if (library->standIn.stop)
        library->standIn.stop();
    delete library;
}

std::string UndecorateSymbol(const std::string& name)
{
    // The shortest decorated name has four characters, as in "_a@0".
    if (name.size() < 4 || name[0] != '_')
        return name;
    size_t at = name.rfind('@');
    // Needs at least one character between the underscore and the last @, and at least one after
    // it.
    if (at == std::string::npos || at < 2 || at + 1 == name.size())
        return name;
    for (size_t i = at + 1; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return name;
    }
    // In "_grGlideInit@0" the @ is at 12, so 11 characters are taken from position 1.
    return name.substr(1, at - 1);
}

} // namespace plat
