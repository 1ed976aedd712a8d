/*
 * Fills a list with unit scripts for the current selection and posts an order when another one is
 * picked. The init message runs OnInit, which drops dead objects from the view's selection, pairs
 * each scripted object's identity with its kind and lets ChooseScripts decide the rows and the
 * preselection. OnOk uses the chosen row as an index into identities, so rows and identities must
 * keep the same order.
 */
#include "dialogs/change_script_dialog.h"

#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "objects/object_creation.h"
#include "panels/free_area.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kKeyEscape = 27;

CGameView* View()
{
    return GetSessionTables().gameView;
}

// Dead objects leave the front of the selection; the first live one, or none.
CGameObject* FirstLive(CObjectArray& selection)
{
    // The removal changes the view's own selection, not a copy, so later loops over it no longer
    // meet these objects.
    while (selection.GetSize() > 0 && !IsLive(selection[0]))
        RemoveObjectAt(selection, 0);
    return selection.GetSize() > 0 ? AsGameObject(selection[0]) : nullptr;
}

// The script an object runs: a scripted unit's or a platoon's; false for any other object.
bool ScriptIdentityOf(CRefPersistentObject* object, ScriptIdentity& identity)
{
    if (HasClassBits(object, kKindScriptedUnit))
        if (auto* unit = dynamic_cast<CScriptedActive*>(object)) {
            unit->GetScriptGuid(identity.data());
            return true;
        }
    if (HasClassBits(object, kKindPlatoon))
        if (auto* platoon = dynamic_cast<CPlatoon*>(object)) {
            platoon->GetScriptGuid(identity.data());
            return true;
        }
    return false;
}

// The script kind an object may take, by its class as the creation code classifies it.
uint32_t KindFor(CGameObject* object)
{
    bool armed = false, flying = false;
    const uint32_t classId = ClassifyObject(object, armed, flying);
    return ScriptKindForClass(classId, armed, flying);
}

CListBox* ScriptList(CDialog* dialog)
{
    return dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList));
}

} // namespace

// Goes through the objects in turn and appends the scripts of each one's kind that no earlier
// object brought in. With script kinds 1, 2, 1 and one object of kind 1 running the third script,
// listed becomes 0, 2 and initialIndex 1. A second object of kind 1 running the first script turns
// initialIndex into -2, and nothing later changes it back.
ScriptChoice ChooseScripts(const std::vector<UnitScriptFile>& scripts, const std::vector<ScriptedObjectView>& objects)
{
    ScriptChoice choice;
    std::vector<bool> listed(scripts.size(), false);
    ScriptIdentity remembered{};
    int32_t next = 0;
    for (const ScriptedObjectView& object : objects) {
        bool matchedAny = false;
        for (size_t j = 0; j < scripts.size(); ++j) {
            // The match is noted before the kind test, so an object whose script exists under
            // another kind does not count as running an unknown one.
            const bool matches = std::memcmp(scripts[j].identity, object.identity.data(), 16) == 0;
            matchedAny = matchedAny || matches;
            if (object.kind == 0 || scripts[j].kind != object.kind)
                continue;
            if (!listed[j]) {
                listed[j] = true;
                choice.listed.push_back(int32_t(j));
                if (choice.initialIndex != -2 && matches) {
                    if (choice.initialIndex == -1) {
                        // Here next counts rows, not scripts, so this is the position OnInit can
                        // hand to SetCurSel.
                        choice.initialIndex = next;
                        remembered = object.identity;
                    } else {
                        choice.initialIndex = -2;
                    }
                }
                ++next;
            } else if (choice.initialIndex >= 0 && matches && object.identity != remembered) {
                // The script got its row earlier, so only comparing identities shows that this
                // object runs a different one.
                choice.initialIndex = -2;
            }
        }
        // One object running a script that is not among the files is enough to leave the list
        // without a preselection.
        if (!matchedAny)
            choice.initialIndex = -2;
    }
    return choice;
}

int32_t CChangeScriptDialog::Open()
{
    if (!CreateFromTemplate(kChangeScriptTemplate, GetInterfaceScheme(kLookDialog)))
        return 1;
    Run(DialogProc, 0, 1, 0);
    const UiRect& r = GetRect();
    int32_t x = 0, y = 0;
    CenterInFreeArea(r.Width(), r.Height(), x, y);
    MoveBy(x - r.left, y - r.top);
    return 1;
}

void CChangeScriptDialog::OnInit()
{
    identities.clear();
    initialIndex = -1;
    CGameView* view = View();
    if (!view)
        return;
    CObjectArray& selection = view->GetCurrentSelection();
    bool several = false;
    // The title depends only on whether a second live object exists, so the search stops there.
    // After a removal the index stays, so that whatever took the place is checked too.
    if (FirstLive(selection)) {
        for (int32_t i = 1; i < selection.GetSize() && !several;) {
            if (IsLive(selection[i]))
                several = true;
            else
                RemoveObjectAt(selection, i);
        }
    }
    SetItemText(kChangeScriptTitle, Translate(several ? "translateChangeScriptSelectScriptMultiple"
                                                      : "translateChangeScriptSelectScriptSingle"));
    CGameObject* first = FirstLive(selection);
    CWorldPlayer* current = view->GetCurrentPlayer();
    // The title is already set here, so an empty selection or one of another side shows it over an
    // empty list. Only the first live object's side is compared.
    if (!first || !current || SideOf(first) == nullptr || SideOf(first) != current->GetOwner())
        return;
    const std::vector<UnitScriptFile> scripts = ListUnitScripts();
    std::vector<ScriptedObjectView> objects;
    for (int32_t i = 0; i < selection.GetSize();) {
        CRefPersistentObject* object = selection[i];
        if (!IsLive(object)) {
            RemoveObjectAt(selection, i);
            continue;
        }
        ++i;
        ScriptedObjectView entry;
        // Objects that are neither scripted units nor platoons affect neither the rows nor the
        // preselection.
        if (!ScriptIdentityOf(object, entry.identity))
            continue;
        entry.kind = KindFor(AsGameObject(object));
        objects.push_back(entry);
    }
    const ScriptChoice choice = ChooseScripts(scripts, objects);
    CListBox* list = ScriptList(this);
    for (int32_t j : choice.listed) {
        const UnitScriptFile& script = scripts[size_t(j)];
        if (list)
            list->InsertItem(list->GetCount(), script.name.c_str(), 0);
        ScriptIdentity identity;
        std::memcpy(identity.data(), script.identity, 16);
        identities.push_back(identity);
    }
    initialIndex = choice.initialIndex;
    if (list && initialIndex >= 0) {
        list->SetCurSel(initialIndex);
        list->EnsureVisible(initialIndex);
    }
}

void CChangeScriptDialog::OnOk()
{
    const CListBox* list = ScriptList(this);
    const int32_t chosen = list ? list->GetCurSel() : -1;
    // Picking the script that all run already posts nothing; with -1 or -2 as initialIndex no row
    // equals it, so every pick posts an order.
    if (chosen >= 0 && chosen != initialIndex && size_t(chosen) < identities.size())
        if (CGameView* view = View())
            view->PostChangeScriptOrder(identities[size_t(chosen)].data());
    EndDialog(-1);
}

int32_t CChangeScriptDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    // The cast is unchecked, so this procedure may run only on a CChangeScriptDialog.
    auto* self = static_cast<CChangeScriptDialog*>(dialog);
    switch (message) {
    case kMsgInit:
        self->OnInit();
        return 1;
    case kMsgCommand:
        if (wparam == kOk) {
            // A paused network game takes no orders; the dialog waits.
            if (!IsNetworkGamePaused())
                self->OnOk();
        } else if (wparam == kCancel) {
            dialog->EndDialog(-1);
        }
        return 1;
    case kMsgKeyUp:
        if ((lparam & 0xFF) == kKeyEscape) {
            dialog->EndDialog(-1);
            return 1;
        }
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    default:
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    }
}
