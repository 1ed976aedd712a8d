/*
 * Drops sides without active objects, checks start points, and runs a dialog that changes races
 * and marks sides for deletion. The dialog's procedure builds the rows at the start, writes chosen
 * races straight into the players on OK, and parks the deletion marks in PendingDeletion, which
 * turns into a queued editor command only when the dialog ends. Building and reading both walk the
 * slots in order and number rows past the empty ones, so the player table must stay the same in
 * between.
 */
#include "editor/players_dialog.h"

#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "editor/objects_page.h"
#include "editor/tool_panel.h"
#include "foundation/translation.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/message_box.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr uint32_t kPlayersDialogStyle = 0x10400001;
constexpr uint32_t kPlayersChild = kStylePopup | kStyleVisible;
constexpr uint32_t kPlayersMessageOk = 0;
constexpr int32_t kRowsPerColumn = 8;

// Bit s stands for slot s, so marks on slots 0 and 3 give 9. Empty means the dialog was not
// confirmed, which differs from zero: OK with nothing marked still queues the command with an
// empty mask.
std::optional<uint32_t> PendingDeletion;

int32_t CountPlayers()
{
    int32_t n = 0;
    for (CPlayer* player : GetSessionTables().players)
        n += player ? 1 : 0;
    return n;
}

// Labels take id -1 because nothing looks them up later.
void AddLabel(CDialog* dialog, const char* text, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto* label = new CStatic;
    label->Create(text, kPlayersChild | 12, UiRect{x, y, x + width, y + height}, dialog, -1,
                  GetInterfaceScheme(kLookStatic));
    label->Release();
}

// The creator's reference goes right after Create; the dialog keeps the button, which BuildRows
// and TakeChoices find again by its id.
void AddButton(CDialog* dialog, const char* text, uint32_t style, const UiRect& rect, int32_t id)
{
    auto* button = new CButton;
    button->Create(text, kPlayersChild | style, rect, dialog, id, nullptr);
    button->Release();
}

// A missing item, or one that is no button, counts as unchecked, so TakeChoices then changes
// nothing for it.
bool IsRowChecked(CDialog* dialog, int32_t id)
{
    const auto* button = dynamic_cast<const CButton*>(dialog->GetItem(id));
    return button && button->IsChecked();
}

// Positions come from measured text, so longer translations widen the cells. Header labels and
// rows start from the same x and add the same widths in the same order, which keeps them aligned.
void BuildRows(CDialog* dialog)
{
    UiRect client;
    dialog->GetClientRect(client);
    const char* playerText = Translate("translateEditorPlayer");
    const char* deleteText = Translate("translateEditorDelete");
    const int32_t line = EditorMeasureText("0", kLookStatic).height;
    const int32_t playerWidth = EditorMeasureText(playerText, kLookStatic).width;
    const int32_t raceWidth = EditorMeasureText(Translate("translateRaceAUR"), kLookStatic).width;
    // This text is also the face of a push-like button, hence half its width on top.
    const int32_t deleteWidth = EditorMeasureText(deleteText, kLookStatic).width * 3 / 2;
    const int32_t rowWidth = playerWidth + 3 * raceWidth + deleteWidth;
    const int32_t n = CountPlayers();
    const int32_t columns = n > kRowsPerColumn ? 2 : 1;
    const int32_t freeWidth = std::max(0, client.Width() - columns * rowWidth);
    // With two columns a sixth of the free width goes to each outer edge and the rest between
    // them. For 60 free pixels the margin is 10 and the step is the row width plus 40, leaving 10
    // at the right.
    const int32_t margin = columns == 1 ? freeWidth / 2 : freeWidth / 6;
    const int32_t columnStep = columns == 1 ? 0 : rowWidth + freeWidth - 2 * margin;
    const int32_t rowStep = line * 3 / 2;

    for (int32_t c = 0; c < columns; ++c) {
        int32_t x = client.left + margin + c * columnStep;
        const int32_t y = client.top + line / 2;
        AddLabel(dialog, playerText, x, y, playerWidth, line);
        x += playerWidth;
        for (const char* race : {"translateRaceAUR", "translateRaceKOR", "translateRaceSEL"}) {
            AddLabel(dialog, Translate(race), x, y, raceWidth, line);
            x += raceWidth;
        }
        AddLabel(dialog, deleteText, x, y, deleteWidth, line);
    }
    const auto& players = GetSessionTables().players;
    // Rows count existing players while slots count table places. With players in slots 0 and 5,
    // slot 5 is row 1; its radios are numbered by row but its delete toggle by slot.
    int32_t row = 0;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = players[size_t(slot)];
        if (!player)
            continue;
        const int32_t column = row / kRowsPerColumn;
        int32_t x = client.left + margin + column * columnStep;
        // The added 1 skips the header line. Row 9 falls in the second column with 9 % 8 = 1, two
        // row steps below the header.
        const int32_t y = client.top + line / 2 + rowStep * (1 + row % kRowsPerColumn);
        CString number;
        number.Format("%d", slot);
        AddLabel(dialog, number.c_str(), x, y, playerWidth, line);
        x += playerWidth;
        for (int32_t race = 0; race < 3; ++race) {
            // Automatic radios; the first of a row starts the row's group.
            const uint32_t style = 9 | (race == 0 ? kStyleGroup : 0);
            AddButton(dialog, "", style, UiRect{x, y, x + raceWidth, y + line}, kPlayersFirstRadio + 3 * row + race);
            x += raceWidth;
        }
        AddButton(dialog, deleteText, kButtonStylePushLike | 3 | kStyleGroup, UiRect{x, y, x + deleteWidth, y + line},
                  kPlayersFirstDelete + slot);
        // Races count from 1, so the base is one below kPlayersFirstRadio: race 3 in row 2 gives 3
        // + 1306 + 6 = 1315, the same as 1307 + 6 + 2 above. A race outside 1 to 3 leaves the row
        // without a checked radio.
        if (player->race >= 1 && player->race <= 3)
            if (auto* radio = dynamic_cast<CButton*>(dialog->GetItem(player->race + 1306 + 3 * row)))
                radio->SetCheck(1);
        ++row;
    }
    const char* okText = Translate("translateDialogButtonOK");
    const char* cancelText = Translate("translateDialogButtonCancel");
    const int32_t buttonWidth =
        std::max(EditorMeasureText(okText, kLookStatic).width, EditorMeasureText(cancelText, kLookStatic).width) * 5 /
        4;
    const int32_t buttonHeight = line * 3 / 2;
    const int32_t left = client.left + (client.Width() - 2 * buttonWidth) / 2;
    const int32_t top = client.bottom - buttonHeight - line / 2;
    // The ids 1 and 2 are the ones the dialog procedure tests for OK and Cancel.
    AddButton(dialog, okText, 0x1 | kStyleGroup, UiRect{left, top, left + buttonWidth, top + buttonHeight}, 1);
    AddButton(dialog, cancelText, kStyleGroup,
              UiRect{left + buttonWidth, top, left + 2 * buttonWidth, top + buttonHeight}, 2);
}

// Reads the controls back with the row numbering of BuildRows. Races take effect at once,
// deletions are only noted.
void TakeChoices(CDialog* dialog)
{
    uint32_t deletion = 0;
    int32_t row = 0;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = GetSessionTables().players[size_t(slot)];
        if (!player)
            continue;
        // When no radio of the row is checked, the player keeps its race.
        for (int32_t race = 1; race <= 3; ++race)
            if (IsRowChecked(dialog, race + 1306 + 3 * row))
                player->race = race;
        if (IsRowChecked(dialog, kPlayersFirstDelete + slot))
            deletion |= 1u << slot;
        ++row;
    }
    PendingDeletion = deletion;
}

// The view's current side is slot's; the held object goes, and the cursor object follows the new side.
void MakeCurrent(CEditorView& view, int32_t slot)
{
    CPlayer* player = GetSessionTables().players[size_t(slot)];
    view.SetCurrentPlayer(player ? player->GetWorldPlayer(0) : nullptr);
    EditorCurrentPlayerSlot = slot;
    view.SetHeldObject(nullptr);
    EditorCreateCursorObject(view);
}

// Drops every side without active objects while more than one side exists; player 0 comes back when none is
// left. Answers whether the current side changed.
bool DropEmptySides(CEditorView& view, CWorld& world)
{
    SessionTables& session = GetSessionTables();
    // A lone side stays even without objects, so a new map keeps its player.
    if (CountPlayers() <= 1)
        return false;
    std::array<int32_t, 16> objects{};
    // The upper bounds round up so that objects in a partly covered last sector still count for
    // their side.
    for (int32_t sy = world.top / kSectorSize; sy < (world.bottom + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = world.left / kSectorSize; sx < (world.right + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                CWorldPlayer* part = object->GetPlayer();
                CPlayer* owner = part ? part->GetOwner() : nullptr;
                // Passive objects do not keep a side alive. The index test guards the 16-entry
                // array.
                if (owner && IsKindOf(object->GetClassId(), kKindActive) && owner->index >= 0 && owner->index < 16)
                    ++objects[size_t(owner->index)];
                return true;
            });
    CWorldPlayer* current = view.GetCurrentPlayer();
    CPlayer* currentOwner = current ? current->GetOwner() : nullptr;
    bool changed = false;
    for (int32_t slot = 0; slot < 16; ++slot) {
        CPlayer* player = session.players[size_t(slot)];
        if (!player || objects[size_t(slot)] > 0)
            continue;
        // The slot's marker is cleared while its player still exists.
        view.SetStartMarker(slot, nullptr);
        if (player != currentOwner) {
            DestroyPlayer(player);
            continue;
        }
        // The view lets go of the side before it is destroyed, so it does not keep a pointer to a
        // dead player.
        view.SetCurrentPlayer(nullptr);
        DestroyPlayer(player);
        currentOwner = nullptr;
        changed = true;
        // Only a side with objects may take over; an empty one further on would be destroyed later
        // in this same loop.
        for (int32_t next = 0; next < 16; ++next)
            if (session.players[size_t(next)] && objects[size_t(next)] > 0) {
                MakeCurrent(view, next);
                currentOwner = session.players[size_t(next)];
                break;
            }
    }
    // Reached when no side had an active object, since the loop then destroyed them all.
    if (CountPlayers() == 0) {
        if (CPlayer* player = CreatePlayer(0, 1, 0, 0, 0, "")) {
            // The new side sees the whole map, as the editor's first side does.
            player->UncoverWorld(&world, 0);
            player->UncoverWorld(&world, 1);
            MakeCurrent(view, 0);
        }
        changed = true;
    }
    EditorShareSides();
    return changed;
}

} // namespace

std::string EditorStartPointMessage(const std::string& slots)
{
    std::string text = Translate(kStartPointRequiredText);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, slots);
    else
        text += " " + slots;
    return text;
}

int32_t EditorCheckStartPoints(CEditorView& view, int32_t require)
{
    CWorld* world = EditorEditedWorld();
    // Without a world the check fails only if start points are required.
    if (!world)
        return require ? 0 : 1;
    // Empty sides go even when require is 0. The world map is given the new owner because the one
    // it showed may have been destroyed.
    if (DropEmptySides(view, *world)) {
        CWorldPlayer* part = view.GetCurrentPlayer();
        WorldMapSetPlayer(part ? part->GetOwner() : nullptr);
    }
    if (!require)
        return 1;
    std::string missing;
    for (int32_t slot = 0; slot < 16; ++slot) {
        if (!GetSessionTables().players[size_t(slot)])
            continue;
        int32_t x = 0, y = 0;
        // The repair is tried only where a start point exists; a side without one goes straight
        // into the list.
        if (!world->GetStartPoint(slot, x, y) || !EditorFixStartPoint(view, slot))
            missing += std::to_string(slot) + ",";
    }
    if (missing.empty())
        return 1;
    // Removes the trailing comma: "0,3," becomes "0,3".
    missing.pop_back();
    ShowMessageBox(EditorStartPointMessage(missing).c_str(), kPlayersMessageOk, nullptr, nullptr, nullptr, nullptr, 0);
    return 0;
}

CDialog* EditorOpenPlayersDialog(CEditorView&)
{
    const int32_t n = CountPlayers();
    // The width doubles from nine players on, where BuildRows starts its second column. On a
    // screen 1280 wide, eight players give 200 * 1280 / 640 = 400 pixels.
    const int32_t w = (n < 9 ? 200 : 400) * InterfaceTables.screenWidth / 640;
    const int32_t h = 250 * InterfaceTables.screenHeight / 480;
    auto* dialog = new CDialog(kPlayersDialogStyle, UiRect{0, 0, w, h}, nullptr);
    CDialog* shown = dialog->Run(EditorPlayersDialogProc, n, 1, 0) == 1 ? dialog : nullptr;
    // The caller gets no reference of its own with the returned pointer.
    dialog->Release();
    return shown;
}

int32_t EditorPlayersDialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    switch (message) {
    case 1:
        // Clears what an earlier dialog may have left, so that Cancel cannot queue old marks.
        PendingDeletion.reset();
        BuildRows(dialog);
        break;
    case 0:
        if (id == 1) {
            TakeChoices(dialog);
            dialog->EndDialog(-1);
        } else if (id == 2) {
            dialog->EndDialog(-1);
        }
        break;
    case 2:
        // Deletion waits until the dialog is ending, after TakeChoices has finished with the
        // players. Cancel leaves the value empty and queues nothing.
        if (PendingDeletion)
            EditorQueueCommand(kEditorDeletePlayers, int32_t(*PendingDeletion));
        PendingDeletion.reset();
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, id, value);
}
