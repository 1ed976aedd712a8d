/*
 * Runs two dialogs of the campaign, a small button and the full-screen mission choice, which share
 * one static DialogState and the MissionDialogFlags word. Update drives both: while
 * kMissionDialogWanted is clear it lets ShowButton offer a button, and when ButtonProc ends a
 * choosing button it sets that flag, so the next Update creates the dialog served by MainProc.
 * Timer messages turn the globe towards the selected mission. When the full-screen dialog ends,
 * MainProc clears its flags, passes a chosen mission to SetStartMission and undoes its own pause,
 * which makes the button possible again.
 */
#include "gameview/mission_dialog.h"

#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "scene/mesh.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

uint32_t MissionDialogFlags = 0;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kTiltLimit = kPi / 4.0f;
// Radians per unit of drag: 600 units make half a turn.
constexpr float kDragStep = kPi / 600.0f;
// The largest step TurnStep gives is pi / 10, about 0.31, which is less than the 0.5 wide window
// around a target, so a running turn cannot jump across it.
constexpr float kSnap = 0.25f;
constexpr uint32_t kMainStyle = 0x10400801u;
constexpr uint32_t kButtonStyle = 0x10400101u;
constexpr int32_t kButtonLook = 62;
constexpr int32_t kButtonSide = 64;
constexpr int32_t kMissionDialogAnswerYes = 6;
constexpr uint32_t kMissionDialogYesNo = 4;
constexpr int32_t kEscape = 27;

float earthZ = 2.8f;
float sphereZ = 2.8f;

// Registration happens as a side effect of initialising this constant; the second variable is
// registered only if the first one succeeded.
const bool missionDialogRegistered = CConsoleEntry::InitFloatVar("MissionDialog.EarthZ", &earthZ).SetRange(0, 50).Register() &&
                        CConsoleEntry::InitFloatVar("MissionDialog.SphereZ", &sphereZ).SetRange(0, 50).Register();

struct DialogState
{
    // Set by ShowButton once the dialog runs, released by ButtonProc when it ends; non-null means
    // a button is on screen.
    CDialog* button = nullptr; // counted
    // True when the button offers the mission choice, false when it offers to end the mission.
    bool choosing = false;
    int32_t blink = 0;
    uint32_t blinkPhase = 0;
    float yaw = 0, yawWrapped = 0, tilt = 0;
    float pinAngle = 0, pinSecondAngle = 0;
    float pinTarget = 0, pinSecondTarget = 0, yawTarget = 0, tiltTarget = 0;
    float pinStep = 0, pinSecondStep = 0, yawStep = 0, tiltStep = 0;
    int32_t lastX = 0, lastY = 0;
    // Receives the message box's answer by address; -1 until there is one.
    int32_t endAnswer = -1;
    int32_t chosen = -1;
    int32_t selected = -1; // table index of the selected mission
};

DialogState& S()
{
    // Static storage keeps the address of endAnswer valid after ButtonProc has returned.
    static DialogState state;
    return state;
}

// Brings an angle into one positive turn. fmod keeps the sign, so -pi / 2 stays negative at first
// and becomes 3 pi / 2 by the added turn.
float Wrap(float a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// A mission is listed when the low four bits of its state are zero and it is both enabled and
// visible; the campaign's allMissions switch overrides all three conditions.
bool IsListed(const MissionRecord& m, bool all)
{
    return all || ((m.state & 0xF) == 0 && (m.state & kMissionEnabled) && (m.state & kMissionVisible));
}

// The campaign lets the player choose, and the world says the mission may end.
bool ChoiceAllowed()
{
    return GetCampaignState().missionChoiceOffered != 0;
}

bool EndAllowed()
{
    const CWorld* world = GetSessionTables().worlds[0];
    return world && world->missionScript && (world->missionScript->missionFlags & CMissionScript::kEndMissionButton);
}

CListBox* List(CDialog* dialog)
{
    return dialog ? dynamic_cast<CListBox*>(dialog->GetItem(kMissionList)) : nullptr;
}

// Steps of a tenth of the way; the longitude the short way round.
float TurnStep(float from, float to)
{
    // From 10 to 350 degrees the wrapped difference is 340, above 180, so it becomes -20 and the
    // step -2 degrees; from 350 to 10 it is 20 and the step 2.
    float d = Wrap(to - from);
    if (d > kPi)
        d -= kTwoPi;
    return d / 10.0f;
}

void ShowDescription(CDialog* dialog, int32_t mission)
{
    auto* text = dialog ? dynamic_cast<CListBox*>(dialog->GetItem(kMissionDescription)) : nullptr;
    const MissionRecord* record = FindMission(mission);
    if (!text)
        return;
    // Cleared before the record is checked, so an unknown mission leaves an empty box and not the
    // previous text.
    text->ResetContent();
    if (!record)
        return;
    std::string all = record->description.c_str();
    size_t at = 0;
    // The list box takes one item per line. The test includes at == size, so a text that ends in a
    // newline gets a last empty item, and an empty description gets one empty item.
    while (at <= all.size()) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        text->InsertItem(text->GetCount(), line.c_str(), 0);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// Makes a mission the selected one and starts the turn towards it; GlobeStep carries out the
// movement. An unknown index leaves the old selection alone.
void Select(CDialog* dialog, int32_t mission)
{
    DialogState& s = S();
    const MissionRecord* record = FindMission(mission);
    if (!record)
        return;
    s.selected = mission;
    // The globe turns to bring the mission to the front.
    s.yawTarget = Wrap(kTwoPi - float(record->longitude) * kPi / 180.0f);
    // Latitudes beyond 45 degrees are reached only as far as the tilt limit: 60 degrees north
    // gives a target of 45.
    s.tiltTarget = std::clamp(float(record->latitude) * kPi / 180.0f, -kTiltLimit, kTiltLimit);
    // Steps are fixed here from the present angles, a tenth of the way each, and are not
    // recalculated during the movement.
    s.yawStep = TurnStep(s.yaw, s.yawTarget);
    s.tiltStep = (s.tiltTarget - s.tilt) / 10.0f;
    MissionDialogFlags |= kMissionDialogTurning | kMissionDialogTilting | kMissionDialogBlinking;
    // Update counts this up to 12 and then clears the blinking flag.
    s.blink = 1;
    ShowDescription(dialog, mission);
}

// One animation step towards its target; it ends within 0.25 rad of it.
bool Animate(float& angle, float target, float step, bool wrap)
{
    // With angle 0, target 1 and step 0.1, the eighth call reaches 0.8, finds 0.2 left, sets the
    // angle to exactly 1 and returns false.
    angle += step;
    if (wrap)
        angle = Wrap(angle);
    float d = std::fabs(target - angle);
    // Across the zero point the plain difference is too large: 6.2 and 0.1 are 6.1 apart one way
    // but only about 0.18 the other.
    if (wrap)
        d = std::min(d, kTwoPi - d);
    // A zero step would never arrive, so it counts as finished at once.
    if (d <= kSnap || step == 0.0f) {
        angle = target;
        return false;
    }
    return true;
}

// One timer step of the full-screen dialog: spins the glow, applies a drag, advances running
// turns, then gives the resulting angles to the models.
void GlobeStep(CDialog* dialog)
{
    DialogState& s = S();
    if (auto* glow = dynamic_cast<CAnimButton*>(dialog->GetItem(kMissionGlow))) {
        float x = 0, y = 0, z = 0;
        glow->GetRotation(x, y, z);
        glow->SetAngles(Wrap(x - 0.005f), y, z);
    }
    // The pointer position is divided by 8 before it is compared with the control's rectangle, and
    // drag distances are in the same units.
    const int32_t mx = MouseX / 8, my = MouseY / 8;
    const CControl* globe = dialog->GetItem(kMissionGlobe);
    if ((InputFlags & 0x02) && globe && globe->GetRect().left <= mx && mx < globe->GetRect().right &&
        globe->GetRect().top <= my && my < globe->GetRect().bottom)
        MissionDialog::DragGlobe(mx - s.lastX, my - s.lastY);
    if ((MissionDialogFlags & kMissionDialogTurning) && !Animate(s.yaw, s.yawTarget, s.yawStep, true))
        MissionDialogFlags &= ~kMissionDialogTurning;
    if ((MissionDialogFlags & kMissionDialogTilting) && !Animate(s.tilt, s.tiltTarget, s.tiltStep, false))
        MissionDialogFlags &= ~kMissionDialogTilting;
    // Dragging can leave yaw outside one turn, so the models and GlobeYaw get the wrapped copy.
    s.yawWrapped = Wrap(s.yaw);
    // Globe and star sphere get the same angles, so the background turns with the globe.
    for (int32_t id : {kMissionGlobe, kMissionStarSphere})
        if (auto* model = dynamic_cast<CAnimButton*>(dialog->GetItem(id)))
            model->SetAngles(s.yawWrapped, kPi / 2.0f - s.tilt, 0);
    // Stored on every step, also without a drag, so a drag that begins later measures only the
    // movement since the last step.
    s.lastX = mx;
    s.lastY = my;
}

CMesh* Mesh(const char* name)
{
    return CMesh::Get(name);
}

// Missions whose low state bits are 1 to 3 have their own pin even when they are not listed;
// others get the ordinary pin if listed and none (nullptr) if not.
const char* PinModel(const MissionRecord& m, bool all)
{
    switch (m.state & 0xF) {
    case 1:
        return "NEXMISSION5";
    case 2:
        return "NEXMISSION3";
    case 3:
        return "NEXMISSION4";
    default:
        return IsListed(m, all) ? "NEXMISSION1" : nullptr;
    }
}

// Creates a model button as a child of the dialog and returns it, or nullptr when creation fails.
// The caller gets no reference of its own and must not release the result.
CAnimButton* AddModel(CDialog* dialog, int32_t id, uint32_t style, const UiRect& r, const char* model, float distance)
{
    auto* button = new CAnimButton;
    if (!button->Create(style, r, dialog, id, GetInterfaceScheme(kLookAnimButton))) {
        button->Release();
        return nullptr;
    }
    // Only the first slot is given a model; any remaining ones are null, which the release loop
    // has to skip.
    CMesh* models[kAnimModelCount] = {Mesh(model)};
    ModelViewValues view;
    view.c = distance;
    button->SetImages(models, view);
    for (CMesh* mesh : models)
        if (mesh)
            mesh->Release();
    // From here the button depends on the reference the dialog holds.
    button->Release();
    return button;
}

void BuildMainControls(CDialog* dialog)
{
    const CampaignState& campaign = GetCampaignState();
    const bool all = campaign.allMissions != 0;
    const UiRect screen = dialog->GetRect();
    const int32_t w = screen.Width(), h = screen.Height();
    const float size = float(w) * 1.2f * 0.0015625f;
    // The width enters twice, here and through size, so the side grows with its square: about 320
    // at a width of 640 and about 500 at 800.
    const int32_t side = int32_t(float(w) * 0.0020833334f * 240.0f * size / 1.2f);
    const UiRect globeRect{w / 20, h / 10, w / 20 + side, h / 10 + side};
    if (auto* sphere = AddModel(dialog, kMissionStarSphere, 0x90004000u, screen, "NEXSPACE1", sphereZ))
        sphere->SetAngles(0, -0.3f, 0);
    char name[32];
    std::snprintf(name, sizeof name, "NEXEARTH%d", 1);
    if (CAnimButton* globe = AddModel(dialog, kMissionGlobe, 0x90000000u, globeRect, name, earthZ)) {
        // The frame number is the index in the mission table, which lets MainProc turn a hit pin
        // straight back into a mission.
        for (size_t i = 0; i < campaign.missions.size(); ++i) {
            const char* pin = PinModel(campaign.missions[i], all);
            if (!pin)
                continue;
            CMesh* mesh = Mesh(pin);
            // The same conversion as in Select, so turning the globe to a mission's yaw matches
            // its pin; latitude is not limited here.
            const float values[6] = {kTwoPi - float(campaign.missions[i].longitude) * kPi / 180.0f,
                                     float(campaign.missions[i].latitude) * kPi / 180.0f,
                                     0,
                                     0,
                                     0,
                                     0};
            globe->AddFrame(uint32_t(i), mesh, values);
            if (mesh)
                mesh->Release();
        }
    }
    std::snprintf(name, sizeof name, "NEXGLOW%d", 1);
    // The glow covers the globe's rectangle, and its command is the one MainProc uses to look for
    // a clicked pin.
    AddModel(dialog, kMissionGlow, 0x90006000u, globeRect, name, earthZ - 0.2f);

    const int32_t right = w - w / 20, left = w / 2 + w / 40;
    auto* title = new CStatic;
    title->Create(Translate("translateChooseMission"), 0x90000000u, UiRect{left, h / 20, right, h / 20 + 20}, dialog,
                  -1, GetInterfaceScheme(kLookStatic));
    title->Release();
    auto* description = new CListBox;
    description->Create(0x90004C44u, UiRect{left, h / 20 + 24, right, h / 2 - 8}, dialog, kMissionDescription, nullptr);
    description->Release();
    auto* list = new CListBox;
    list->Create(0x90000400u, UiRect{left, h / 2, right, h - h / 5}, dialog, kMissionList, nullptr);
    // Rows follow ListedMissions exactly, since MainProc uses that function to translate a row
    // number back into a mission.
    for (int32_t index : MissionDialog::ListedMissions()) {
        const MissionRecord& m = campaign.missions[size_t(index)];
        CString title = GetMissionScriptTitle(m);
        // A mission whose script gives no title is shown by its level name.
        list->InsertItem(list->GetCount(), title.IsEmpty() ? m.levelName.c_str() : title.c_str(), 0);
    }
    list->Release();
    auto* difficulty = new CComboBox;
    difficulty->Create(0x90000003u, UiRect{left, h - h / 5 + 8, right, h - h / 5 + 28}, dialog, kMissionDifficulty,
                       nullptr);
    if (CListBox* choices = difficulty->List())
        for (const char* key : {"translateAIPLayerEasy", "translateAIPlayerMedium", "translateAIPlayerHard"})
            choices->InsertItem(choices->GetCount(), Translate(key), 0);
    // The row number is the difficulty level itself, so a stored level outside 0 to 2 is brought
    // to the nearest row: 5 selects row 2.
    difficulty->SetCurSel(std::clamp(campaign.aiLevel, 0, 2));
    difficulty->Release();
    const int32_t buttonTop = h - h / 10;
    auto* ok = new CButton;
    ok->Create("OK", 0x90000000u, UiRect{left, buttonTop, left + 100, buttonTop + 25}, dialog, kMissionOk,
               GetInterfaceScheme(kLookButton));
    ok->Release();
    auto* cancel = new CButton;
    cancel->Create(Translate("translateDialogButtonCancel"), 0x90000000u,
                   UiRect{right - 100, buttonTop, right, buttonTop + 25}, dialog, kMissionCancel,
                   GetInterfaceScheme(kLookButton));
    cancel->Release();
}

void EndButtonDialog(int32_t result)
{
    if (CDialog* button = S().button)
        button->EndDialog(result);
}

} // namespace

namespace MissionDialog {

// Built anew on each call from the current states. With missions 0, 2 and 5 listed the result is
// {0, 2, 5}, so row 1 means mission 2.
std::vector<int32_t> ListedMissions()
{
    const CampaignState& campaign = GetCampaignState();
    std::vector<int32_t> out;
    for (size_t i = 0; i < campaign.missions.size(); ++i)
        if (IsListed(campaign.missions[i], campaign.allMissions != 0))
            out.push_back(int32_t(i));
    return out;
}

// Adds the movement to the angles directly: a dx of 60 turns the globe by pi / 10, or 18 degrees.
// Tilt stops at 45 degrees either way, while yaw may run on.
void DragGlobe(int32_t dx, int32_t dy)
{
    DialogState& s = S();
    s.yaw += float(dx) * kDragStep;
    s.tilt = std::clamp(s.tilt + float(dy) * kDragStep, -kTiltLimit, kTiltLimit);
    s.yawWrapped = Wrap(s.yaw);
}

float GlobeYaw()
{
    return S().yawWrapped;
}

float GlobeTilt()
{
    return S().tilt;
}

int32_t ChosenMission()
{
    return S().chosen;
}

CDialog* ButtonDialog()
{
    return S().button;
}

// With both flags clear, ButtonProc closes an open button on its next timer message, and
// ShowButton is free to offer one again.
void ClearButtonFlags()
{
    MissionDialogFlags &= ~(kMissionDialogChoose | kMissionDialogEnd);
}

// Offers at most one button at a time, the choice before the end of the mission. A flag whose
// condition no longer holds is cleared first, even with a button open, because ButtonProc's timer
// watches the flags to withdraw it.
void ShowButton()
{
    DialogState& s = S();
    if (!ChoiceAllowed())
        MissionDialogFlags &= ~kMissionDialogChoose;
    if (!EndAllowed())
        MissionDialogFlags &= ~kMissionDialogEnd;
    if (s.button)
        return;
    const bool choose = ChoiceAllowed() && !(MissionDialogFlags & kMissionDialogChoose);
    const bool end = !choose && EndAllowed() && !(MissionDialogFlags & kMissionDialogEnd);
    if (!choose && !end)
        return;
    // Set before the dialog is made, so a failed creation is not repeated every frame while the
    // flag stays set.
    MissionDialogFlags |= choose ? kMissionDialogChoose : kMissionDialogEnd;
    // Must precede Run, because ButtonProc picks the button's model by it on initialisation.
    s.choosing = choose;
    // Above the interface bar at the right end (the left with the compass flipped over).
    const GameInterfaceData& d = InterfaceData();
    const UiRect bar = d.layout.bar;
    // A bar starting at 500 puts the button at 436, just above it; a bar at the very top of the
    // screen has no room above, so the button goes below.
    const int32_t top = bar.top > 0 ? bar.top - kButtonSide : bar.bottom;
    const bool flipped = (InterfaceFlags & kIfCompass) == 0;
    const int32_t left = flipped ? 0 : d.width - kButtonSide;
    auto* dialog = new CDialog;
    if (!dialog->Create(kButtonStyle, UiRect{left, top, left + kButtonSide, top + kButtonSide},
                        GetInterfaceScheme(kButtonLook)) ||
        dialog->Run(ButtonProc, 0, 0, 0) != 1) {
        dialog->Release();
        return;
    }
    // The reference from new passes to the state here.
    s.button = dialog;
}

// Closes the open button when it is not to be kept or is of the other kind than the one asked for.
void Relayout(int32_t keep, int32_t choose)
{
    DialogState& s = S();
    if (!s.button)
        return;
    if (!keep || (choose != 0) != s.choosing) {
        // Cleared before the dialog ends: ButtonProc ends the mission only while kMissionDialogEnd
        // is set, so removing an end button here does not end the mission.
        ClearButtonFlags();
        EndButtonDialog(-1);
    }
}

// Returns 1 only in a campaign while the full-screen dialog is wanted; while just the button is
// offered the result is 0.
int32_t Update()
{
    if (GetSessionTables().gameMode != kModeCampaign)
        return 0;
    DialogState& s = S();
    if (!(MissionDialogFlags & kMissionDialogWanted)) {
        ShowButton();
        return 0;
    }
    if (!(MissionDialogFlags & kMissionDialogOpened)) {
        auto* dialog = new CDialog;
        const GameInterfaceData& d = InterfaceData();
        if (dialog->Create(kMainStyle, UiRect{0, 0, d.width, d.height}, GetInterfaceScheme(kLookStatic)))
            dialog->Run(MainProc, 0, 1, 1);
        dialog->Release();
        // Set even if creation failed, so the attempt is not repeated every frame.
        MissionDialogFlags |= kMissionDialogOpened;
    }
    if (MissionDialogFlags & kMissionDialogBlinking) {
        if (++s.blink > 12) {
            s.blink = 0;
            MissionDialogFlags &= ~kMissionDialogBlinking;
        }
        // Copies the count into all four bytes, 3 giving 0x03030303; at no more than 12 it never
        // carries into the next byte.
        s.blinkPhase = uint32_t(s.blink) * 0x01010101u;
    }
    return 1;
}

int32_t ButtonProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    DialogState& s = S();
    switch (message) {
    case kMsgInit: {
        const UiRect r = dialog->GetRect();
        AddModel(dialog, 0, 0x90000000u, r, "NEXSTART", 0);
        if (auto* action = AddModel(dialog, kMissionButton, 0x90006000u, r, s.choosing ? "NEXSTARTG" : "NEXEND", 0))
            action->SetRotation(0.1f, 0, 0);
        break;
    }
    case kMsgCommand:
        if (first != kMissionButton)
            break;
        if (s.choosing) {
            dialog->EndDialog(-1);
        } else {
            // Resets an earlier answer, which the timer could otherwise take for the new one.
            s.endAnswer = -1;
            const CGameView* view = GetSessionTables().gameView;
            CString question(Translate("translateEndMissionQuestion"));
            if (view)
                view->FormatEndMissionQuestion(question);
            ShowMessageBox(question.c_str(), kMissionDialogYesNo, nullptr, &s.endAnswer, nullptr, nullptr, 0);
        }
        return 1;
    case kMsgTimer:
        // The answer is picked up here and not at the command, and is reset so that it counts
        // once.
        if (!s.choosing && s.endAnswer == kMissionDialogAnswerYes) {
            s.endAnswer = -1;
            // The end flag is still set on this path, so kMsgEnded goes on to end the mission.
            dialog->EndDialog(-1);
        } else if (!(MissionDialogFlags & (kMissionDialogChoose | kMissionDialogEnd))) {
            dialog->EndDialog(-1);
        }
        break;
    case kMsgEnded:
        if (s.choosing) {
            MissionDialogFlags &= ~kMissionDialogChoose;
            MissionDialogFlags |= kMissionDialogWanted;
        } else if (MissionDialogFlags & kMissionDialogEnd) {
            // An end button withdrawn with its flag already cleared skips this branch.
            MissionDialogFlags &= ~kMissionDialogEnd;
            // The mission as it ended stays loadable: the campaign's end-of-mission save of that mission.
            if (const int32_t mission = GetCampaignState().currentMission; mission >= 0)
                SaveEndOfMission(mission);
            RequestEndMission();
        }
        s.blink = 0;
        s.blinkPhase = 0;
        // The pointer is emptied before the release, so the state never refers to a button already
        // given up.
        if (CDialog* held = std::exchange(s.button, nullptr))
            held->Release();
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}

int32_t MainProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    DialogState& s = S();
    switch (message) {
    case kMsgInit:
        s.chosen = -1;
        s.selected = -1;
        BuildMainControls(dialog);
        // Pauses only a running game and notes that it did, so closing the dialog does not resume
        // a game that was paused before.
        if (!IsGamePaused()) {
            SetGamePaused(1);
            MissionDialogFlags |= kMissionDialogPausedGame;
        }
        MissionDialogFlags |= kMissionDialogWanted;
        break;
    case kMsgCommand:
        if (first == kMissionOk) {
            const CListBox* list = List(dialog);
            // A disabled or missing list counts as no selection; chosen then stays -1 and no start
            // mission is set.
            const int32_t n = list && !(list->GetState() & kControlDisabled) ? list->GetCurSel() : -1;
            const std::vector<int32_t> listed = ListedMissions();
            if (n >= 0 && size_t(n) < listed.size())
                s.chosen = listed[size_t(n)];
            auto* difficulty = dynamic_cast<CComboBox*>(dialog->GetItem(kMissionDifficulty));
            if (difficulty && !(difficulty->GetState() & kControlDisabled) && difficulty->List()) {
                const int32_t level = difficulty->List()->GetCurSel();
                // The difficulty is stored on OK even when no mission is selected; cancelling
                // leaves it unchanged.
                if (level >= 0)
                    GetCampaignState().aiLevel = level;
            }
            dialog->EndDialog(1);
            return 1;
        }
        if (first == kMissionCancel) {
            s.chosen = -1;
            dialog->EndDialog(2);
            return 1;
        }
        // A click on the globe: the first pin reported as hit decides. With {0, 2, 5} listed, pin
        // 5 selects row 2; a pin of an unlisted mission does nothing.
        if (first == kMissionGlow) {
            const auto* globe = dynamic_cast<CAnimButton*>(dialog->GetItem(kMissionGlobe));
            const std::vector<int32_t> listed = ListedMissions();
            for (size_t i = 0; globe && i < GetCampaignState().missions.size(); ++i) {
                if (!globe->GetFrameResult(uint32_t(i)))
                    continue;
                const auto at = std::find(listed.begin(), listed.end(), int32_t(i));
                if (at != listed.end()) {
                    if (CListBox* list = List(dialog))
                        list->SetCurSel(int32_t(at - listed.begin()));
                    Select(dialog, int32_t(i));
                }
                break;
            }
            return 1;
        }
        break;
    case kMsgSelectionChanged:
        if (first == kMissionList) {
            const CListBox* list = List(dialog);
            const std::vector<int32_t> listed = ListedMissions();
            const int32_t n = list ? list->GetCurSel() : -1;
            if (n >= 0 && size_t(n) < listed.size())
                Select(dialog, listed[size_t(n)]);
        }
        break;
    case kMsgKeyDown:
        if (first == 0 && (second & 0xFF) == kEscape) {
            s.chosen = -1;
            dialog->EndDialog(2);
            return 1;
        }
        break;
    // Clearing kMissionDialogWanted elsewhere is enough to close the dialog at the next timer
    // message.
    case kMsgTimer:
        if (MissionDialogFlags & kMissionDialogWanted)
            GlobeStep(dialog);
        else
            dialog->EndDialog(2);
        break;
    case kMsgEnded:
        // With both flags clear, Update goes back to offering the button.
        MissionDialogFlags &= ~(kMissionDialogOpened | kMissionDialogWanted);
        if (s.chosen >= 0)
            SetStartMission(s.chosen);
        if (MissionDialogFlags & kMissionDialogPausedGame) {
            SetGamePaused(0);
            MissionDialogFlags &= ~kMissionDialogPausedGame;
        }
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}

} // namespace MissionDialog
