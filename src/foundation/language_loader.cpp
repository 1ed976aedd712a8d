// Loading every "Language\*.lan" of the data through the file system.
#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"

#include <string>

namespace {

// Adapts a CStream to the byte source the loader reads from; it only refers to the stream, which
// must outlive it.
class CStreamLanguageSource : public CLanguageSource
{
public:
    explicit CStreamLanguageSource(CStream& stream) : stream_(stream) {}
    bool Read(void* buffer, size_t size) override
    {
        // The stream is given a signed 32-bit count, so a larger size is refused before the cast
        // could change it.
        if (size > static_cast<size_t>(INT32_MAX))
            return false;
        stream_.Read(buffer, static_cast<int32_t>(size));
        return stream_.GetState() == kStreamOk;
    }

private:
    CStream& stream_;
};

} // namespace

bool LoadLanguageFile(CStream& stream)
{
    CStreamLanguageSource source(stream);
    return LoadLanguageFile(source, TheTranslationMap());
}

bool LoadLanguages()
{
    // Set before the search, so the hook is in place even when no language file is found.
    SetTranslateHook(TranslateFromMapHook);
    CFileSystem& fs = CFileSystem::Global();
    bool result = false;
    std::string name;
    int search = fs.FindFirst("Language\\*.lan", name);
    if (search < 0)
        return false;
    do {
        CArchive archive(CVfsFile::CreateOpenByName(name.c_str(), kStreamRead));
        // IsUsable comes first, so nothing is read from an unusable archive. A failed file does
        // not stop the search.
        result = archive.IsUsable() && LoadLanguageFile(archive);
        if (!result)
            plat::Log("Language file %s is not a language file of this program\n", name.c_str());
        archive.Close();
    } while (fs.FindNext(search, name) == 0);
    fs.FindClose(search);
    return result;
}
