// Unit script files: found in the file system by pattern, told apart by the kind tag of their entry.
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "objects/object_creation.h"
#include "platform/resource.h"

#include <cstring>

namespace {

constexpr uint32_t kScriptsFolderId = 6144;
constexpr uint32_t kUnitScriptPatternId = 6146;

// The kind tag of the file registered for an identity; false when no file has it.
bool FindScriptKind(const uint8_t identity[16], uint32_t& kind)
{
    CFileSystem& files = CFileSystem::Global();
    std::string name;
    CFileEntry entry;
    // The identity leads to a registered name, and the name to the entry with the tag. If either
    // step fails, `kind` stays as it was.
    if (!files.LookupGuid(plat::Guid::FromBytes(identity), name) || !files.FindFile(name, entry))
        return false;
    kind = entry.tag;
    return true;
}

} // namespace

std::vector<UnitScriptFile> ListUnitScripts()
{
    std::vector<UnitScriptFile> files;
    CFileSystem& fs = CFileSystem::Global();
    std::string pattern = plat::LoadString(kScriptsFolderId) + "\\" + plat::LoadString(kUnitScriptPatternId);
    std::string name;
    // A negative handle skips the loop, so `FindClose` runs only for a search that was opened. The
    // loop's one exit closes it.
    for (int handle = fs.FindFirst(pattern, name); handle >= 0;) {
        CFileEntry entry;
        if (fs.FindFile(name, entry)) {
            // Zeroed, so a file without a GUID is listed with sixteen zero bytes as its identity.
            UnitScriptFile file{};
            if (entry.guid)
                entry.guid->ToBytes(file.identity);
            // The title is a translation key; a file without one appears under its file name.
            file.name = entry.title.empty() ? name : std::string(TranslateKey(entry.title.c_str()).c_str());
            file.kind = entry.tag;
            files.push_back(file);
        }
        if (fs.FindNext(handle, name) != 0) {
            fs.FindClose(handle);
            break;
        }
    }
    return files;
}

std::vector<std::array<uint8_t, 16>> ListUnitScriptFiles()
{
    std::vector<std::array<uint8_t, 16>> identities;
    for (const UnitScriptFile& file : ListUnitScripts()) {
        identities.emplace_back();
        std::memcpy(identities.back().data(), file.identity, 16);
    }
    return identities;
}

// Fills `choices` with the scripts of the class's kind, moves the default to the front and returns
// its name. Without a default, or when it is not among the choices, the result is empty and the
// search order stays.
std::string GetUnitScriptChoices(uint32_t classId, bool armed, bool flying, std::vector<UnitScriptFile>& choices)
{
    uint32_t kind = ScriptKindForClass(classId, armed, flying);
    choices.clear();
    for (UnitScriptFile& file : ListUnitScripts())
        if (kind != 0 && file.kind == kind)
            choices.push_back(std::move(file));
    uint8_t fallback[16];
    if (!GetDefaultUnitScript(classId, armed, flying, fallback, true))
        return std::string();
    for (size_t i = 0; i < choices.size(); ++i) {
        if (std::memcmp(choices[i].identity, fallback, 16) != 0)
            continue;
        // Copied before `erase` destroys the element. The others keep their order: with C as
        // default, A, B, C becomes C, A, B.
        UnitScriptFile chosen = choices[i];
        choices.erase(choices.begin() + std::ptrdiff_t(i));
        choices.insert(choices.begin(), chosen);
        return chosen.name;
    }
    return std::string();
}

bool IsScriptKindFor(CGameObject* object, uint32_t kind)
{
    bool armed = false;
    bool flying = false;
    uint32_t classId = ClassifyObject(object, armed, flying);
    // `ClassifyObject` must run first, as it fills both flags used here.
    uint32_t wanted = ScriptKindForClass(classId, armed, flying);
    // A wanted kind of 0 accepts nothing, not even a file whose tag is 0.
    return wanted != 0 && kind == wanted;
}

bool IsUnitScriptFor(CGameObject* object, const uint8_t identity[16])
{
    uint32_t kind = 0;
    return FindScriptKind(identity, kind) && IsScriptKindFor(object, kind);
}
