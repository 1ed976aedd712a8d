/*
 * Runs the editor's new map, open map and map properties dialogs. Each procedure fills its
 * controls on message 1, reads them on message 0 and finishes on message 2, then passes the
 * message to CDialog::DefaultProc. OK only notes the choice in a pending value and ends the
 * dialog; the closing message queues the command, so a cancelled dialog leaves nothing to queue.
 * The open dialog works on two parallel lists whose rows must stay in step with the list box.
 */
#include "editor/map_dialogs.h"

#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/retile.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "platform/resource.h"
#include "shell/session_console.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "world/minimap.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <optional>

// Entry i of both vectors is the same map, so they are filled, swapped and cleared together.
std::vector<std::string> EditorOpenLevelNames;
std::vector<std::string> EditorOpenFileNames;

namespace {

constexpr int32_t kTerrainFileId = 4356;
constexpr int32_t kMissionPattern = 4868, kLevelPattern = 4869;
constexpr int32_t kIdLevelName = 1131, kIdNewFileName = 1150, kIdFileName = 1132;
constexpr int32_t kIdFirstSurface = 1137, kIdLastSurface = 1144;
constexpr int32_t kIdNormal = 1149, kIdLava = 1147, kIdShipyards = 1371;
constexpr int32_t kIdSeaLevel = 1170;
constexpr int32_t kIdSortByLevel = 1393, kIdSortByFile = 1394, kIdOpenList = 1130;
constexpr int32_t kSizeRadios[] = {1133, 1048, 1134, 1135, 1145};

// The command each dialog leaves on OK; queued when the dialog closes.
std::optional<NewMapRequest> PendingNewMap;
std::optional<std::string> PendingOpenMap;
std::optional<int32_t> PendingSurface;
// Tells a press of Cancel from other ways of closing, which neither queue a surface nor retile.
bool PropertiesCancelled = false;

// Null when the dialog has no such item or it is not a button; the helpers below then read it as
// unchecked and skip setting it.
CButton* DialogButton(CDialog* dialog, int32_t id)
{
    return dynamic_cast<CButton*>(dialog->GetItem(id));
}

bool IsBoxChecked(CDialog* dialog, int32_t id)
{
    const CButton* button = DialogButton(dialog, id);
    return button && button->IsChecked();
}

void Check(CDialog* dialog, int32_t id, bool on)
{
    if (CButton* button = DialogButton(dialog, id))
        button->SetCheck(on ? 1 : 0);
}

std::string DialogItemText(CDialog* dialog, int32_t id)
{
    CString text;
    dialog->GetItemText(id, text);
    return text.c_str();
}

void ShowSeaOnMinimap(CWorld* world)
{
    if (world && GetWorldMapWorld() == world)
        WorldMapRedraw(-1, -1, -1, -1, -1, 1);
}

// The eighth surface is offered only when its terrain file is there.
void EnableEighthSurface(CDialog* dialog)
{
    if (CControl* moon = dialog->GetItem(kIdLastSurface))
        moon->Enable(LoadResStringV(kTerrainFileId, nullptr, "teren8").IsZero() ? 0 : 1);
}

// Clears all eight radios before checking one. The index runs from 0 to 7, so 7 checks id 1144.
void ShowSurface(CDialog* dialog, int32_t index)
{
    for (int32_t id = kIdFirstSurface; id <= kIdLastSurface; ++id)
        Check(dialog, id, false);
    Check(dialog, kIdFirstSurface + index, true);
}

int32_t CheckedSurface(CDialog* dialog)
{
    for (int32_t id = kIdFirstSurface; id <= kIdLastSurface; ++id)
        if (IsBoxChecked(dialog, id))
            return id - kIdFirstSurface;
    return 0;
}

// The land kind the radios show, -1 when neither radio is checked.
int32_t CheckedLandKind(CDialog* dialog)
{
    // Normal land gives 1 with shipyards and 0 without; lava gives 2 whatever the shipyards box
    // shows.
    if (IsBoxChecked(dialog, kIdNormal))
        return IsBoxChecked(dialog, kIdShipyards) ? 1 : 0;
    return IsBoxChecked(dialog, kIdLava) ? 2 : -1;
}

void SetSeaSlider(CDialog* dialog, int32_t maximum, int32_t position)
{
    if (auto* slider = dynamic_cast<CSlider*>(dialog->GetItem(kIdSeaLevel))) {
        slider->SetRange(0, maximum, 0);
        slider->SetPos(position);
    }
}

int32_t SeaSliderPosition(CDialog* dialog)
{
    const auto* slider = dynamic_cast<const CSlider*>(dialog->GetItem(kIdSeaLevel));
    return slider ? slider->GetPos() : 0;
}

// Shipyards only go with normal land.
void OnLandKindClick(CDialog* dialog, int32_t id)
{
    // Choosing lava clears the shipyards box, and checking that box while lava is chosen is taken
    // back at once.
    if (id == kIdLava || (id == kIdShipyards && IsBoxChecked(dialog, kIdLava)))
        Check(dialog, kIdShipyards, false);
}

// A file name the dialog refuses shows the refusal in its box; the dialog stays open.
bool RefuseUnusableName(CDialog* dialog, int32_t id, const std::string& name)
{
    // An empty name is not refused, so OK goes on with it.
    if (name.empty() || EditorMapNameUsable(name))
        return false;
    CString text;
    text.Format("!%s", Translate(kInvalidNameText));
    dialog->SetItemText(id, text.c_str());
    return true;
}

// The text between the prefix and the last ".".
std::string StemOf(const std::string& name, size_t prefix)
{
    // With prefix 5, "Maps\a.b.x" gives "a.b". A dot inside the prefix is no extension, so the
    // rest is then taken whole. A name no longer than the prefix gives an empty stem.
    if (name.size() <= prefix)
        return std::string();
    const size_t dot = name.rfind('.');
    return name.substr(prefix, dot == std::string::npos || dot < prefix ? std::string::npos : dot - prefix);
}

// Calls visit with each name found and the length of the pattern's folder part. That length is
// measured on the pattern, so cutting names with it relies on the search returning them with the
// same folder in front.
template <class Visit> void ForEachFile(int32_t patternId, Visit&& visit)
{
    CFileSystem& fs = CFileSystem::Global();
    const std::string pattern = plat::LoadString(uint32_t(patternId));
    const size_t slash = pattern.rfind('\\');
    const size_t prefix = slash == std::string::npos ? 0 : slash + 1;
    std::string name;
    // A negative handle means nothing was found and must not be closed; FindNext returns 0 as long
    // as it has another name.
    const int search = fs.FindFirst(pattern, name);
    for (bool more = search >= 0; more; more = fs.FindNext(search, name) == 0)
        visit(std::string(name), prefix);
    if (search >= 0)
        fs.FindClose(search);
}

// Appends the map when its mission descriptor reads.
void AddOpenEntry(const std::string& name, const std::string& stem)
{
    CFileEntry entry;
    if (!CFileSystem::Global().FindFile(name, entry) || !entry.guid)
        return;
    MissionInfo info;
    if (!ReadMissionInfo(*entry.guid, info, 0))
        return;
    // Both lists grow only after every check has passed, which keeps them the same length.
    EditorOpenLevelNames.emplace_back(Translate(info.descriptor.name.c_str()));
    EditorOpenFileNames.push_back(stem);
}

// Sorts the entries and rebuilds the box in that order, so a row number serves as an index into
// both lists. The selection moves with its map, not with its row.
void FillOpenList(CDialog* dialog, bool byLevelName)
{
    auto* list = dynamic_cast<CListBox*>(dialog->GetItem(kIdOpenList));
    const int32_t selection = EditorSortOpenList(byLevelName, list ? list->GetCurSel() : -1);
    if (!list)
        return;
    list->ResetContent();
    std::vector<CString> texts;
    for (const std::string& text : byLevelName ? EditorOpenLevelNames : EditorOpenFileNames)
        texts.emplace_back(text.c_str());
    list->AddStrings(texts);
    list->SetCurSel(selection);
}

// Notes the file name of the selected row and closes the dialog. The row is checked first, since
// the box may have no selection or the list may be empty.
void ChooseOpenEntry(CDialog* dialog)
{
    const auto* list = dynamic_cast<const CListBox*>(dialog->GetItem(kIdOpenList));
    const int32_t row = list ? list->GetCurSel() : -1;
    if (row < 0 || size_t(row) >= EditorOpenFileNames.size())
        return;
    PendingOpenMap = EditorOpenFileNames[size_t(row)];
    dialog->EndDialog(-1);
    // The global is emptied before the preview is closed, so code run by its EndDialog no longer
    // finds it there.
    if (CDialog* preview = std::exchange(EditorPreviewWindow, nullptr)) {
        preview->EndDialog(-1);
        preview->Release();
    }
}

} // namespace

// Ids not listed give 64 by 64, including the 0 passed when no size radio is checked.
void EditorNewMapSize(int32_t radio, int32_t& width, int32_t& height)
{
    switch (radio) {
    case 1133:
        width = height = 96;
        break;
    case 1048:
        width = height = 160;
        break;
    case 1134:
        width = 192;
        height = 256;
        break;
    case 1135:
        width = height = 256;
        break;
    case 1145:
        width = 64;
        height = 80;
        break;
    default:
        width = height = 64;
        break;
    }
}

// Keeps the name shorter than the command's block, leaving room for the closing null, and free of
// anything that leads to another folder. Two dots in a row are refused anywhere, so "a..b" fails
// while "a.b" passes.
bool EditorMapNameUsable(const std::string& name)
{
    return name.size() < kOpenMapNameBlock && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Builds the request from the controls on OK and queues it when the dialog closes.
int32_t EditorNewMapDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    switch (message) {
    case 1:
        SetSeaSlider(dialog, 12800, 2048);
        // The last surface used is offered again, clamped because ShowSurface needs an index from
        // 0 to 7.
        ShowSurface(dialog, std::clamp(EditorSurfaceIndex, 0, 7));
        Check(dialog, 1133, true);
        Check(dialog, kIdNormal, true);
        Check(dialog, kIdLava, false);
        Check(dialog, kIdShipyards, true);
        dialog->SetItemText(kIdLevelName, Translate("translateEditorNoname"));
        EnableEighthSurface(dialog);
        PendingNewMap.reset();
        break;
    case 0:
        if (id == 1) {
            const std::string fileName = DialogItemText(dialog, kIdNewFileName);
            // Refusal comes before any editor global is written, so a bad name leaves the current
            // map's names and surface as they were.
            if (RefuseUnusableName(dialog, kIdNewFileName, fileName))
                break;
            NewMapRequest request;
            EditorSurfaceIndex = CheckedSurface(dialog);
            // Surfaces count from 0 but terrain names from 1: index 0 gives "teren1" and index 7
            // "teren8".
            std::snprintf(request.terrainName, sizeof request.terrainName, "teren%d", EditorSurfaceIndex + 1);
            // With neither land radio checked the -1 becomes 0, normal land without shipyards.
            request.landKind = std::max(CheckedLandKind(dialog), 0);
            request.seaLevel = SeaSliderPosition(dialog);
            int32_t checked = 0;
            for (int32_t radio : kSizeRadios)
                if (IsBoxChecked(dialog, radio)) {
                    checked = radio;
                    break;
                }
            EditorNewMapSize(checked, request.width, request.height);
            EditorFileName = fileName;
            EditorLevelName = DialogItemText(dialog, kIdLevelName);
            // A map without a level name goes by its file name.
            if (EditorLevelName.empty())
                EditorLevelName = EditorFileName;
            PendingNewMap = request;
            dialog->EndDialog(-1);
        } else if (id == 2) {
            dialog->EndDialog(-1);
        } else if (id == kIdShipyards || id == kIdLava) {
            OnLandKindClick(dialog, id);
        }
        break;
    case 2:
        if (PendingNewMap)
            EditorQueueNewMap(*PendingNewMap);
        PendingNewMap.reset();
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, id, value);
}

// Missions are read before levels, so where both have the same stem the mission's entry stays.
// Names starting with '!' are listed only in singleplayer mode.
void EditorCollectOpenList()
{
    EditorOpenLevelNames.clear();
    EditorOpenFileNames.clear();
    const bool singleplayer = EditorSingleplayer != 0;
    ForEachFile(kMissionPattern, [&](const std::string& name, size_t prefix) {
        if (!singleplayer && name.size() > prefix && name[prefix] == '!')
            return;
        AddOpenEntry(name, StemOf(name, prefix));
    });
    ForEachFile(kLevelPattern, [&](const std::string& name, size_t prefix) {
        const std::string stem = StemOf(name, prefix);
        // The search sees only entries that were really added, so a mission whose descriptor
        // failed to read does not hide the level of the same name.
        if ((!singleplayer && !stem.empty() && stem[0] == '!') ||
            std::find(EditorOpenFileNames.begin(), EditorOpenFileNames.end(), stem) != EditorOpenFileNames.end())
            return;
        AddOpenEntry(name, stem);
    });
}

// A selection sort that swaps both lists alike and returns the new row of the selected map. Files
// c, a, b with row 0 selected become a, c, b with row 1, then a, b, c with row 2, still on c. A
// selection of -1 matches no row and comes back unchanged.
int32_t EditorSortOpenList(bool byLevelName, int32_t selection)
{
    std::vector<std::string>& keys = byLevelName ? EditorOpenLevelNames : EditorOpenFileNames;
    // The shorter length bounds the sort, so no swap reaches past the end of either list.
    const size_t n = std::min(EditorOpenLevelNames.size(), EditorOpenFileNames.size());
    // std::string compares as unsigned bytes.
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t least = i;
        for (size_t j = i + 1; j < n; ++j)
            if (keys[j] < keys[least])
                least = j;
        if (least == i)
            continue;
        std::swap(EditorOpenLevelNames[i], EditorOpenLevelNames[least]);
        std::swap(EditorOpenFileNames[i], EditorOpenFileNames[least]);
        if (selection == int32_t(i))
            selection = int32_t(least);
        else if (selection == int32_t(least))
            selection = int32_t(i);
    }
    return selection;
}

// Collects the maps when it opens, sorts them again on request and queues the chosen one when it
// closes.
int32_t EditorOpenMapDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    switch (message) {
    case 1:
        PendingOpenMap.reset();
        EditorCollectOpenList();
        // The first order is by file name, which the radio checked next has to match.
        FillOpenList(dialog, false);
        Check(dialog, kIdSortByFile, true);
        break;
    case 0:
        if (id == kIdSortByLevel || id == kIdSortByFile)
            FillOpenList(dialog, id == kIdSortByLevel);
        else if (id == 1 || id == kIdOpenList)
            ChooseOpenEntry(dialog);
        else if (id == 2)
            dialog->EndDialog(-1);
        break;
    case 515:
        if (id == kIdOpenList)
            ChooseOpenEntry(dialog);
        break;
    case 2:
        // A name too long for the command's block was refused when the list was read; this one fits.
        if (PendingOpenMap)
            EditorQueueOpenMap(PendingOpenMap->c_str());
        PendingOpenMap.reset();
        // The lists live only as long as the dialog; the next opening reads the files again.
        EditorOpenLevelNames.clear();
        EditorOpenFileNames.clear();
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, id, value);
}

// Edits the world in place: the sea level follows the slider at once, land kind and names are
// written on OK, and the surface change is queued when the dialog closes. It also opens without an
// edited world and then skips the world's fields.
int32_t EditorPropertiesDialog(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    CWorld* world = EditorEditedWorld();
    switch (message) {
    case 1: {
        SetSeaSlider(dialog, 8190, world ? world->waterLevel : 0);
        const int32_t surface = EditorSurfaceIndexOf(CFileSystem::Global().GetNameByGuid(LoadedTerrainGuid()));
        // A loaded terrain that matches no known surface gives a negative index and is shown as
        // the first.
        EditorSurfaceIndex = std::max(surface, 0);
        ShowSurface(dialog, EditorSurfaceIndex);
        // The same coding as CheckedLandKind: 0 normal, 1 normal with shipyards, 2 lava.
        const int32_t kind = world ? world->descriptor.liquidKind : 0;
        Check(dialog, kIdNormal, kind != 2);
        Check(dialog, kIdLava, kind == 2);
        Check(dialog, kIdShipyards, kind == 1);
        dialog->SetItemText(kIdLevelName, EditorLevelName.c_str());
        dialog->SetItemText(kIdFileName, EditorFileName.c_str());
        EnableEighthSurface(dialog);
        PendingSurface.reset();
        PropertiesCancelled = false;
        break;
    }
    case 276:
        if (id != kIdSeaLevel)
            break;
        // The sea moves while the slider does, also when the dialog is then cancelled.
        if (world) {
            world->waterLevel = value;
            ShowSeaOnMinimap(world);
        }
        // Returns here, so slider moves do not reach DefaultProc.
        return 1;
    case 0:
        if (id == 1) {
            const std::string fileName = DialogItemText(dialog, kIdFileName);
            if (RefuseUnusableName(dialog, kIdFileName, fileName))
                break;
            PendingSurface = CheckedSurface(dialog);
            const int32_t kind = CheckedLandKind(dialog);
            // The test for 0 or more keeps the -1 of unchecked radios from being stored as 255; an
            // unchanged kind needs no redraw.
            if (world && kind >= 0 && kind != world->descriptor.liquidKind) {
                world->descriptor.liquidKind = uint8_t(kind);
                ShowSeaOnMinimap(world);
            }
            EditorLevelName = DialogItemText(dialog, kIdLevelName);
            EditorFileName = fileName;
            if (EditorLevelName.empty())
                EditorLevelName = EditorFileName;
            // Written after the fallback above, so the world also gets the file name when the
            // level name was left empty.
            if (world)
                world->name = EditorLevelName.c_str();
            if (GameInterfaceExists())
                CGameInterface::UpdateWorldName();
            dialog->EndDialog(-1);
        } else if (id == 2) {
            PropertiesCancelled = true;
            dialog->EndDialog(-1);
        } else if (id == kIdShipyards || id == kIdLava) {
            OnLandKindClick(dialog, id);
        }
        break;
    case 2:
        // OK leaves a surface to queue. Cancel instead retiles the whole world, and only if there
        // is one.
        if (PendingSurface)
            EditorQueueCommand(kEditorSetSurface, *PendingSurface);
        else if (PropertiesCancelled && world)
            EditorRetileRect(*world, world->left, world->top, world->right, world->bottom, 0);
        PendingSurface.reset();
        PropertiesCancelled = false;
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, id, value);
}
