/*
 * Tells from its header alone whether a saved game can be loaded, and hands back the name to show
 * with the answer: the file's path, or the level at fault.
 */
#include "foundation/archive.h"
#include "foundation/vfs_file.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"

namespace {

constexpr int32_t kLevelFileId = 4865;

} // namespace

int32_t CheckSaveFile(const char* fileName, CString& name)
{
    // An autosave still being written may be this very file, so it is finished before the file is
    // opened.
    FinishPendingSave(true);
    const char* path = fileName != nullptr ? fileName : "";
    auto* file = new CVfsFile;
    if (!file->Open(path, 0x6000 | kStreamRead)) {
        delete file;
        name = path;
        return kSaveHeaderLevelMissing;
    }
    CArchive archive(file);
    SaveHeader header;
    const int32_t result = ReadSaveHeader(archive, header);
    name = path;
    if (result == kSaveHeaderLevelMissing || result == kSaveHeaderOtherLevel) {
        // The header reader tells only what is wrong; the question and the error box name the level.
        for (size_t i = 0; i < header.levelNames.size(); ++i) {
            const char* level = header.levelNames[i].c_str();
            const bool missing = LoadResStringF(kLevelFileId, "", level) == 0;
            const bool changed = !missing && !(LoadResStringV(kLevelFileId, "", level) == header.levelGuids[i]);
            // A damaged header also answers "level missing"; if no listed level fits the answer,
            // the name stays the path.
            if ((result == kSaveHeaderLevelMissing && missing) || (result == kSaveHeaderOtherLevel && changed)) {
                name = level;
                break;
            }
        }
    }
    return result;
}
