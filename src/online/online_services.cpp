/*
 * Gives out the session's user name and address, and checks that libraries bound at run time offer
 * the functions the client needs. Name and address come straight from the shared session values,
 * so clearing those resets both. For the socket and automation libraries one template loads the
 * file into a handle kept here and looks up a table of names; the addresses found are not stored,
 * only their presence counts. The shell has just a flag behind it.
 */
#include "online/online_services.h"

#include "platform/library.h"

std::string OnlineUserName()
{
    return OnlineSession().userName;
}

uint32_t OnlineLocalAddress()
{
    return OnlineSession().ownAddress;
}

namespace {

bool shellMissing = false;

// The entry points the client binds by name; every one must be found for the library to count as loaded.
constexpr const char* kSocketEntryPoints[] = {
    "accept", "bind", "closesocket", "connect", "ioctlsocket", "getpeername", "getsockname", "getsockopt",
    "htonl", "htons", "inet_addr", "inet_ntoa", "listen", "ntohl", "ntohs", "recv", "recvfrom", "select", "send",
    "sendto", "setsockopt", "shutdown", "socket", "gethostbyaddr", "gethostbyname", "gethostname", "getservbyport",
    "getservbyname", "getprotobynumber", "getprotobyname", "WSAStartup", "WSACleanup", "WSASetLastError",
    "WSAGetLastError", "WSAIsBlocking", "WSAUnhookBlockingHook", "WSASetBlockingHook", "WSACancelBlockingCall",
    "WSAAsyncGetServByName", "WSAAsyncGetServByPort", "WSAAsyncGetProtoByName", "WSAAsyncGetProtoByNumber",
    "WSAAsyncGetHostByName", "WSAAsyncGetHostByAddr", "WSACancelAsyncRequest", "WSAAsyncSelect"};
constexpr const char* kOleAutEntryPoints[] = {"VariantTimeToSystemTime"};

plat::LibraryHandle socketLibrary = nullptr;
plat::LibraryHandle oleAutLibrary = nullptr;

// On a missing name the result is 0 but the handle stays set, so releasing that library is left to
// the caller.
template <size_t N> int32_t LoadTable(const char* fileName, plat::LibraryHandle& handle, const char* const (&names)[N])
{
    // A second load keeps the later library.
    plat::FreeLibrary(handle);
    handle = plat::LoadLibrary(fileName);
    if (!handle)
        return 0;
    for (const char* name : names)
        if (!plat::FindSymbol(handle, name))
            return 0;
    return 1;
}

} // namespace

int32_t LoadSocketEntryPoints(const char* fileName)
{
    return LoadTable(fileName, socketLibrary, kSocketEntryPoints);
}

void FreeSocketEntryPoints()
{
    plat::FreeLibrary(socketLibrary);
    // LoadTable frees whatever the handle holds before loading, so a stale value here would be
    // freed twice.
    socketLibrary = nullptr;
}

int32_t LoadOleAutEntryPoints(const char* fileName)
{
    // Once loaded it stays until the program ends.
    if (oleAutLibrary)
        return 1;
    const int32_t loaded = LoadTable(fileName, oleAutLibrary, kOleAutEntryPoints);
    // An incomplete library must not stay in the handle, or the next call would return early and
    // report it as loaded.
    if (!loaded) {
        plat::FreeLibrary(oleAutLibrary);
        oleAutLibrary = nullptr;
    }
    return loaded;
}

int32_t LoadShellEntryPoints()
{
    return shellMissing ? 0 : 1;
}

void FreeShellEntryPoints() {}

void SetShellEntryPointsMissing(bool missing)
{
    shellMissing = missing;
}
