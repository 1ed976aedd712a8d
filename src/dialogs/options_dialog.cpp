/*
 * Runs the options dialog on a temporary settings record. Show gathers the record and runs the
 * dialog, OnInit builds one tab page per topic for the current game mode and fills its controls,
 * and some sliders preview their value live. OK reads the pages back into the record; Cancel puts
 * the previews back from it. Both then end the dialog, and OnEnd applies an accepted record, saves
 * the profile and drops everything the dialog held. The state from OptionsState and the page list
 * are shared by all these steps, so only one such dialog can run at a time.
 */
#include "dialogs/options_dialog.h"

#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "dialogs/keyboard_page.h"
#include "dialogs/player_profile.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/input.h"
#include "gameview/mission_dialog.h"
#include "panels/format_text.h"
#include "platform/resource.h"
#include "render/renderer_interface.h"
#include "scene/terrain/terrain_state.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "sound/music_request.h"
#include "sound/sound_system.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/interface_tables.h"
#include "ui/popup_dialog.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int32_t kSchemePatternId = 5645;
constexpr int32_t kSpinLook = 10;
constexpr int32_t kAutosaveCheck = 1396;
constexpr int32_t kCommandListCheck = 9247;
// Position i here belongs to gamma[i] in both the record and the dialog state. OnSlider names the
// same three ids as literals, so a change must be made in both places.
constexpr int32_t kGammaSliders[3] = {1276, 1173, 1174};
constexpr int32_t kGammaLink = 1277;
constexpr int32_t kGammaDefault = 1279;
constexpr int32_t kGammaText = 1432;
constexpr int32_t kTunnelLightSlider = 1275;
constexpr int32_t kMusicSlider = 1268;
constexpr int32_t kSensitivitySlider = 9228;

// Ties a check box to one flag bit, so that filling a page and reading it back run over the same
// table.
struct CheckBit
{
    int32_t id;
    uint32_t bit;
};

constexpr CheckBit kGraphicsChecks[] = {
    {1261, kGraphicsFogBlack},        {1262, kGraphicsFogEnvironmental}, {9236, kGraphicsTunnelWallsFront},
    {1260, kGraphicsTunnelWallsBack}, {9237, kGraphicsObjectShadows},    {9238, kGraphicsTerrainShadows},
    {9240, kGraphicsRain},            {9241, kGraphicsSnow},             {1259, kGraphicsAtmosphericFog},
    {9243, kGraphicsLowResTextures},  {9239, kGraphicsLightCones},       {9242, kGraphicsSideColourLights},
};

// Control ids are unique only within a page: 9236 is also in the graphics table, and 9228 is a
// slider on the speed page. Lookups therefore need the right page.
constexpr CheckBit kSelectionChecks[] = {
    {9228, kOptionShowHP},           {9229, kOptionShowShield},         {9231, kOptionShowElectronics},
    {9232, kOptionShowAmmo},         {9233, kOptionShowExperience},     {9230, kOptionShowTemperature},
    {9235, kOptionDynamicSelection}, {9236, kOptionCommandToolTips},    {9238, kOptionResearchToolTips},
    {9239, kOptionScrollersIfNeeded}, {1389, kOptionPauseInDesigner},   {1049, kOptionPauseInResearch},
    {1050, kOptionPauseInUpgrade},   {1397, kOptionHPProgress},         {1399, kOptionShieldProgress},
    {9241, kOptionBuildingToolTips}, {kAutosaveCheck, kOptionAutosave},
};

struct PageSpec
{
    int32_t templateId;
    const char* titleKey;
};

OptionsDialogState& OptionsDialogS()
{
    return OptionsState();
}

// The pages in the order of their tabs.
std::vector<std::pair<int32_t, CDialog*>>& Pages()
{
    // The pointers are borrowed: the tab control keeps the pages alive. The list is emptied when
    // the dialog ends so that none outlives its page.
    static std::vector<std::pair<int32_t, CDialog*>> pages;
    return pages;
}

int32_t GameMode()
{
    return GetSessionTables().gameMode;
}

// The renderer's gamma function is an optional pointer; it must be tested before the call.
bool GammaSupported()
{
    return Renderer.SetGamma != nullptr;
}

// The values are stored in the game options even if the renderer cannot show them.
void SetLiveGamma(const float (&gamma)[3])
{
    for (int i = 0; i < 3; ++i)
        GameOptions.gamma[i] = gamma[i];
    if (GammaSupported())
        Renderer.SetGamma(gamma[0], gamma[1], gamma[2]);
}

// Gives nullptr for a missing page, a missing control or one of another type. The helpers below
// rely on this to do nothing for pages that the current mode lacks.
CButton* Button(CDialog* page, int32_t id)
{
    return page != nullptr ? dynamic_cast<CButton*>(page->GetItem(id)) : nullptr;
}

CSlider* Slider(CDialog* page, int32_t id)
{
    return page != nullptr ? dynamic_cast<CSlider*>(page->GetItem(id)) : nullptr;
}

void Check(CDialog* page, int32_t id, bool on)
{
    if (CButton* button = Button(page, id))
        button->SetCheck(on ? 1 : 0);
}

// A missing box reads as unchecked, so its flag is left out when the pages are gathered.
bool Checked(CDialog* page, int32_t id)
{
    CButton* button = Button(page, id);
    return button != nullptr && button->IsChecked();
}

// Checks the one radio button of the ids that is chosen and clears the others.
void Radio(CDialog* page, std::initializer_list<int32_t> ids, int32_t chosen)
{
    for (int32_t id : ids)
        Check(page, id, id == chosen);
}

// The range is set before the position, so the position meets the new limits.
void SetSlider(CDialog* page, int32_t id, int32_t minimum, int32_t maximum, int32_t position)
{
    if (CSlider* slider = Slider(page, id)) {
        slider->SetRange(minimum, maximum, 0);
        slider->SetPos(position);
    }
}

// The fallback is returned when the slider is missing; callers often pass the record's own value
// to leave it unchanged.
int32_t SliderPos(CDialog* page, int32_t id, int32_t fallback)
{
    CSlider* slider = Slider(page, id);
    return slider != nullptr ? slider->GetPos() : fallback;
}

void Hide(CDialog* page, int32_t id)
{
    if (CControl* item = page != nullptr ? page->GetItem(id) : nullptr)
        item->ShowItem(0);
}

CTabCtrl* Tabs()
{
    return OptionsDialogS().dialog != nullptr ? dynamic_cast<CTabCtrl*>(OptionsDialogS().dialog->GetItem(kOptionsTabs)) : nullptr;
}

// Pages are stored in tab order, so the result can be compared with the tab control's selection. A
// page that was not created gives -1.
int32_t PageIndex(int32_t templateId)
{
    const auto& pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].first == templateId)
            return int32_t(i);
    return -1;
}

CString AutosaveText(int32_t minutes)
{
    CString text;
    FormatTranslatedPrintf(text, "translateOptionsAutosaveFormat", {FormatArg(minutes)});
    return text;
}

const CBitmapFont* FontOf(CWindow* window)
{
    CScheme* look = window != nullptr ? window->GetScheme() : nullptr;
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    return s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
}

// Places the arrows behind the autosave caption, centred on the check box. With a box top of 100,
// a box height of 20 and arrows 16 high, their top is 100 + (20 - 16) / 2 = 102.
void PlaceAutosaveSpin(CDialog* page)
{
    CButton* box = Button(page, kAutosaveCheck);
    if (box == nullptr)
        return;
    const UiRect& r = box->GetRect();
    const CBitmapFont* font = FontOf(box);
    // Measured with a fixed two-digit number, so the arrows need not move as the minutes run from
    // 1 to 20.
    const CString widest = AutosaveText(88);
    const int32_t textWidth = font != nullptr ? LayoutText(widest.c_str(), 0, *font, -1).width : 0;
    CScheme* look = GetInterfaceScheme(kSpinLook);
    const int32_t w = look != nullptr ? std::abs(look->width) : 16;
    const int32_t h = look != nullptr ? std::abs(look->height) : 16;
    const int32_t left = r.left + 10 + textWidth;
    const int32_t top = r.top + (r.Height() - h) / 2;
    auto* spin = new CAutosaveSpin;
    spin->Create(kStylePopup | kStyleVisible | 1, UiRect{left, top, left + w, top + h}, page, kAutosaveSpinId,
                 nullptr);
    // Drops the local reference; later code reaches the arrows through the page by their id.
    spin->Release();
}

void InitGraphics(CDialog* page, const GameSettings& r)
{
    for (const CheckBit& c : kGraphicsChecks)
        Check(page, c.id, (r.graphicsFlags & c.bit) != 0);
    // The record may hold a range above the slider's end, so it is capped at 255.
    SetSlider(page, 1274, 0, 255, std::min(r.viewRange, 255));
    SetSlider(page, kTunnelLightSlider, 0, 100, int32_t(r.tunnelLight * 100.0f));
    // Without gamma support the controls are hidden and the dialog's gamma positions are not
    // filled.
    if (!GammaSupported()) {
        for (int32_t id : {kGammaText, kGammaSliders[0], kGammaSliders[1], kGammaSliders[2], kGammaLink, kGammaDefault})
            Hide(page, id);
        return;
    }
    // The link box starts checked each time; its state is not part of the record.
    Check(page, kGammaLink, true);
    for (int i = 0; i < 3; ++i) {
        // One slider step is 0.04: gamma 1.0 becomes position 25, and 25 * 0.04 reads back as 1.0.
        // The slider's 5 to 100 covers 0.2 to 4.0.
        OptionsDialogS().gamma[i] = int32_t(r.gamma[i] * 25.0f);
        SetSlider(page, kGammaSliders[i], 5, 100, OptionsDialogS().gamma[i]);
    }
}

void InitInterface(CDialog* page, const GameSettings& r)
{
    Radio(page, {9223, 9224}, (r.interfaceFlags & kSettingsToolbarTop) ? 9223 : 9224);
    Radio(page, {9221, 9222}, (r.interfaceFlags & kSettingsMapBottomRight) ? 9221 : 9222);
    static constexpr int32_t kPanelRadios[4] = {9217, 9218, 9219, 9220};
    // The clamp keeps an out-of-range position from the record inside the four-entry table.
    Radio(page, {9217, 9218, 9219, 9220}, kPanelRadios[std::clamp(r.panelPosition, 0, 3)]);
    Check(page, 9246, (r.interfaceFlags & kSettingsSwapCameras) != 0);
    Check(page, 9244, (r.interfaceFlags & kSettingsCompass) != 0);
    Check(page, 9245, (r.interfaceFlags & kSettingsAutoZoom) != 0);
    SetSlider(page, 1260, 1, 16, r.messageLines);
    SetSlider(page, 1258, 1, 600, r.messageTime);
    COptionsDialog::FillSchemeList(page);
}

void InitSelection(CDialog* page, const GameSettings& r)
{
    for (const CheckBit& c : kSelectionChecks)
        Check(page, c.id, (r.options & c.bit) != 0);
    Check(page, kCommandListCheck, (r.interfaceFlags & kSettingsCommandList) != 0);
    Hide(page, 9234);
    Radio(page, {9237, 9225}, (r.options & kOptionIsometricSelection) ? 9237 : 9225);
    Radio(page, {9240, 9226}, (r.options & kOptionDescriptionToolTip) ? 9240 : 9226);
    // The three choices exclude each other, but the record holds them as two bits. If both are
    // set, temperature wins over the clock; if neither is, 1390 is checked.
    const int32_t info = (r.options & kOptionTemperatureInfo) ? 1392 : (r.options & kOptionClock) ? 1391 : 1390;
    Radio(page, {1390, 1391, 1392}, info);
    if (CButton* box = Button(page, kAutosaveCheck))
        box->SetText(AutosaveText(r.autosaveInterval).c_str());
    PlaceAutosaveSpin(page);
    CString caption;
    // The English caption is used when the translation has no text for this key.
    if (CButton* box = Button(page, 9241))
        box->SetText(TryTranslate(caption, "translateOptionsSelectionBuildingTooltips") ? caption.c_str()
                                                                                        : "Building tooltips");
}

void InitSpeed(CDialog* page, const GameSettings& r)
{
    SetSlider(page, 9225, 5, 50, r.gameSpeed);
    if (CSlider* speed = Slider(page, 9225)) {
        speed->SetLineSize(5);
        speed->SetPageSize(5);
    }
    // Adding 0.5 rounds to the nearest step, so a value a hair under 1.15 still gives 115 instead
    // of being cut to 114.
    SetSlider(page, 9226, 58, 240, int32_t(r.mouseScrollSpeed * 100.0f + 0.5f));
    // Quarter steps: a speed of 1.0 is shown as 4 and read back as 4 * 0.25.
    SetSlider(page, 9227, 1, 16, int32_t(r.keyboardScrollSpeed * 4.0f + 0.5f));
    // The factor is 26.6, not the 26.667 the inverse of the read-back would give: repeated OKs drift a little.
    SetSlider(page, kSensitivitySlider, 1, 100, int32_t(r.mouseSensitivity * 26.6f - 5.6f));
}

// The order is that of the record's volumes. The first id is also kMusicSlider, the only one of
// the six with a live preview.
constexpr int32_t kVolumeSliders[6] = {1268, 1269, 1270, 1271, 1274, 1277};

void InitSound(CDialog* page, const GameSettings& r)
{
    for (int i = 0; i < 6; ++i)
        SetSlider(page, kVolumeSliders[i], 0, 255, r.volumes[i]);
    Check(page, 1273, (r.soundFlags & kSoundTrackOn) != 0);
    Check(page, 1276, (r.soundFlags & kSoundChannelsSwapped) != 0);
    Check(page, 1365, (r.videoFlags & 0x1) != 0);
    Check(page, 1275, (r.videoFlags & 0x2) != 0);
}

void InitNetwork(CDialog* page, const GameSettings& r)
{
    SetSlider(page, 1273, 2, 50, r.ticksPerTurn);
    Hide(page, 1044);
}

// The record from the pages, as OK takes it.
void GatherPages(GameSettings& r)
{
    // A page that was not created for this mode is skipped, so its own settings keep their values
    // from the record.
    if (CDialog* page = OptionsPage(kGraphicsPage)) {
        // The flags are rebuilt from the boxes alone; a bit without a box in the table is dropped.
        r.graphicsFlags = 0;
        for (const CheckBit& c : kGraphicsChecks)
            if (Checked(page, c.id))
                r.graphicsFlags |= c.bit;
        r.viewRange = SliderPos(page, 1274, r.viewRange);
        r.tunnelLight = float(SliderPos(page, kTunnelLightSlider, 0)) * 0.01f;
        if (GammaSupported())
            for (int i = 0; i < 3; ++i)
                r.gamma[i] = float(SliderPos(page, kGammaSliders[i], 25)) * 0.04f;
    }
    if (CDialog* page = OptionsPage(kInterfacePage)) {
        // The old values are kept to detect a layout change, because the flags are cleared and
        // rebuilt next.
        const uint32_t before = r.interfaceFlags;
        const int32_t panelBefore = r.panelPosition;
        r.interfaceFlags = 0;
        if (Checked(page, 9223))
            r.interfaceFlags |= kSettingsToolbarTop;
        if (Checked(page, 9221))
            r.interfaceFlags |= kSettingsMapBottomRight;
        if (Checked(page, 9246))
            r.interfaceFlags |= kSettingsSwapCameras;
        if (Checked(page, 9244))
            r.interfaceFlags |= kSettingsCompass;
        if (Checked(page, 9245))
            r.interfaceFlags |= kSettingsAutoZoom;
        r.panelPosition = Checked(page, 9217) ? 0 : Checked(page, 9218) ? 1 : Checked(page, 9219) ? 2 : 3;
        const uint32_t layoutBits = kSettingsToolbarTop | kSettingsMapBottomRight;
        // Only a moved toolbar, map or panel marks the layout as changed; OnEnd uses the mark to
        // avoid building the interface twice.
        if ((before & layoutBits) != (r.interfaceFlags & layoutBits) || panelBefore != r.panelPosition)
            r.interfaceFlags |= kSettingsLayoutChanged;
        r.messageLines = SliderPos(page, 1260, r.messageLines);
        r.messageTime = SliderPos(page, 1258, r.messageTime);
        auto* combo = dynamic_cast<CComboBox*>(page->GetItem(1259));
        const int32_t line = combo != nullptr && combo->List() != nullptr ? combo->List()->GetCurSel() : -1;
        // The combo line is an index into schemeNames, which FillSchemeList keeps in step with the
        // lines. No selection gives -1 and leaves the scheme alone.
        if (line >= 0 && line < int32_t(OptionsDialogS().schemeNames.size())) {
            const std::string& name = OptionsDialogS().schemeNames[size_t(line)];
            std::memset(r.schemeName, 0, sizeof r.schemeName);
            // The buffer was zeroed and its last byte is not written, so a name that is too long
            // is cut but still ends in zero.
            std::strncpy(r.schemeName, name.c_str(), sizeof r.schemeName - 1);
            if (name != GameOptions.schemeName)
                r.interfaceFlags |= kSettingsSchemeChanged;
        }
    }
    if (CDialog* page = OptionsPage(kSelectionPage)) {
        // Both validity bits are set on every read of this page, along with whatever the boxes
        // add.
        r.options = kOptionProgressValid | kOptionBuildingTipsValid;
        for (const CheckBit& c : kSelectionChecks)
            if (Checked(page, c.id))
                r.options |= c.bit;
        if (Checked(page, 9237))
            r.options |= kOptionIsometricSelection;
        if (Checked(page, 9240))
            r.options |= kOptionDescriptionToolTip;
        if (Checked(page, 1392))
            r.options |= kOptionTemperatureInfo;
        else if (Checked(page, 1391))
            r.options |= kOptionClock;
        // This bit lives in the interface flags although its box is on the selection page. The
        // interface block clears those flags, so it has to run before this one.
        if (Checked(page, kCommandListCheck))
            r.interfaceFlags |= kSettingsCommandList;
    }
    if (CDialog* page = OptionsPage(kSpeedPage)) {
        r.gameSpeed = SliderPos(page, 9225, r.gameSpeed);
        r.mouseScrollSpeed = float(SliderPos(page, 9226, 100)) * 0.01f;
        r.keyboardScrollSpeed = float(SliderPos(page, 9227, 4)) * 0.25f;
        // Position 21 gives 21 * 0.0375 + 0.2125 = 1.0; the ends 1 and 100 give 0.25 and 3.9625.
        // The live preview in OnSlider uses the same formula and must change with it.
        r.mouseSensitivity = float(SliderPos(page, kSensitivitySlider, 20)) * 0.0375f + 0.2125f;
    }
    if (CDialog* page = OptionsPage(kSoundPage)) {
        r.soundFlags = (Checked(page, 1273) ? kSoundTrackOn : 0) | (Checked(page, 1276) ? kSoundChannelsSwapped : 0);
        for (int i = 0; i < 6; ++i)
            r.volumes[i] = SliderPos(page, kVolumeSliders[i], r.volumes[i]);
        r.videoFlags = (Checked(page, 1365) ? 0x1u : 0u) | (Checked(page, 1275) ? 0x2u : 0u);
    }
    if (CDialog* page = OptionsPage(kNetworkPage))
        r.ticksPerTurn = SliderPos(page, 1273, r.ticksPerTurn);
}

// Cancel: the live previews go back to what the record held when the dialog opened.
void RestorePreviews(const GameSettings& r)
{
    // Works because the pages are gathered only on OK, so these fields still hold their opening
    // values. Gamma is put back only if all three parts are at least 0.1.
    if (r.gamma[0] >= 0.1f && r.gamma[1] >= 0.1f && r.gamma[2] >= 0.1f)
        SetLiveGamma(r.gamma);
    MouseSpeed = r.mouseSensitivity;
    for (float& component : TerrainState.tunnelAmbient)
        component = r.tunnelLight;
    SoundTrackVolume = r.volumes[0];
    // The music level is a quarter of the slider's scale: 255 becomes 63 by integer division.
    SetMusicLevel(r.volumes[0] / 4);
}

void OnGammaSlider(int32_t id, int32_t position)
{
    CDialog* page = OptionsPage(kGraphicsPage);
    int32_t moved = -1;
    for (int i = 0; i < 3; ++i)
        if (kGammaSliders[i] == id)
            moved = i;
    if (moved < 0 || page == nullptr)
        return;
    if (Checked(page, kGammaLink)) {
        // Linked sliders move by the same distance, not to the same place. Moving one from 25 to
        // 40 adds 15 to the others, and one at 95 stops at 100. Moving back by 15 then takes that
        // one to 85, so an offset is lost at the ends.
        const int32_t delta = position - OptionsDialogS().gamma[moved];
        for (int i = 0; i < 3; ++i) {
            if (i == moved)
                continue;
            OptionsDialogS().gamma[i] = std::clamp(OptionsDialogS().gamma[i] + delta, 5, 100);
            if (CSlider* slider = Slider(page, kGammaSliders[i]))
                slider->SetPos(OptionsDialogS().gamma[i]);
        }
    }
    OptionsDialogS().gamma[moved] = position;
    // Only marks the change; the next timer message sends it to the renderer, so several moves
    // between two ticks cost one update.
    OptionsDialogS().gammaChanged = 1;
}

// Previews a moved slider in the running game without touching the record. True means the id has a
// preview; the other sliders are read only on OK.
bool OnSlider(int32_t id, int32_t position)
{
    switch (id) {
    case 1276:
    case 1173:
    case 1174:
        OnGammaSlider(id, position);
        return true;
    case kTunnelLightSlider:
        for (float& component : TerrainState.tunnelAmbient)
            component = float(position) * 0.01f;
        return true;
    case kMusicSlider:
        SoundTrackVolume = position;
        SetMusicLevel(position / 4);
        return true;
    case kSensitivitySlider:
        MouseSpeed = float(position) * 0.0375f + 0.2125f;
        return true;
    default:
        return false;
    }
}

void OnAutosaveArrows(int32_t point)
{
    if (GameMode() == kModeEditor || OptionsDialogS().record == nullptr)
        return;
    CTabCtrl* tabs = Tabs();
    CDialog* page = OptionsPage(kSelectionPage);
    // Tab 2 is the selection page in the modes that have one; the editor, which has none, was
    // turned away above.
    if (tabs == nullptr || tabs->GetCurSel() != 2 || page == nullptr)
        return;
    CControl* spin = page->GetItem(kAutosaveSpinId);
    if (spin == nullptr)
        return;
    // The vertical position is in the upper 16 bits and is signed: 0x00640032 gives 100. The cast
    // to 16 bits keeps negative positions negative.
    const int32_t y = int32_t(int16_t(uint32_t(point) >> 16));
    const UiRect& r = spin->GetRect();
    // The minutes change in the record itself, so GatherPages has nothing to read for them, and
    // Cancel drops them with the record.
    int32_t& minutes = OptionsDialogS().record->autosaveInterval;
    // The upper half adds a minute and the lower half takes one away, within 1 to 20.
    if (y < r.top + r.Height() / 2) {
        if (minutes < 20)
            ++minutes;
    } else if (minutes > 1) {
        --minutes;
    }
    if (CButton* box = Button(page, kAutosaveCheck))
        box->SetText(AutosaveText(minutes).c_str());
}

// Answers 0 if the tabs, the record or one page is missing, and DialogProc passes that on as a
// failed start. Page order matters: the first three tabs must stay graphics, interface and
// selection, because the autosave arrows test for tab 2.
int32_t OnInit(CDialog* dialog)
{
    OptionsDialogState& s = OptionsDialogS();
    s.accepted = 0;
    Pages().clear();
    auto* tabs = dynamic_cast<CTabCtrl*>(dialog->GetItem(kOptionsTabs));
    if (tabs == nullptr || s.record == nullptr)
        return 0;
    const int32_t mode = GameMode();
    std::vector<PageSpec> specs = {{kGraphicsPage, "translateSettingsTabGraphics"},
                                   {kInterfacePage, "translateSettingsTabInterface"}};
    if (mode != kModeEditor)
        specs.push_back({kSelectionPage, "translateSettingsTabSelection"});
    specs.push_back({kKeyboardPageTemplate, "translateSettingsTabKeyboard"});
    specs.push_back({kSpeedPage, "translateSettingsTabSpeed"});
    if (mode != kModeEditor)
        specs.push_back({kSoundPage, "translateSettingsTabSound"});
    if (mode == kModeNetwork)
        specs.push_back({kNetworkPage, "translateSettingsTabNetwork"});
    for (const PageSpec& spec : specs) {
        auto* page = new CPopupDialog(TemplateName(spec.templateId), nullptr);
        const bool added = page->IsOpen() && tabs->AddPage(tabs->GetCount(), page, Translate(spec.titleKey));
        if (added)
            Pages().emplace_back(spec.templateId, page);
        page->Release(); // the tab control holds it
        if (!added)
            return 0;
    }
    const GameSettings& r = *s.record;
    InitGraphics(OptionsPage(kGraphicsPage), r);
    InitInterface(OptionsPage(kInterfacePage), r);
    if (CDialog* page = OptionsPage(kSelectionPage))
        InitSelection(page, r);
    // The page edits the same record directly. It must be attached before its lists are filled,
    // since filling reads the bindings.
    KeyboardPage().Attach(OptionsPage(kKeyboardPageTemplate), s.record);
    KeyboardPage().FillShortcutLists();
    InitSpeed(OptionsPage(kSpeedPage), r);
    if (CDialog* page = OptionsPage(kSoundPage))
        InitSound(page, r);
    if (CDialog* page = OptionsPage(kNetworkPage))
        InitNetwork(page, r);
    tabs->SetCurSel(0);
    // Only a single-player game pauses; a network game runs on under the dialog.
    if (!IsGamePaused() && mode != kModeNetwork && SetGamePaused(1))
        s.pausedByOptions = 1;
    return 1;
}

// Runs on every end, accepted or not. The shortcut flag is read before the page is detached, and
// the record is deleted only after its last use.
void OnEnd()
{
    OptionsDialogState& s = OptionsDialogS();
    // Remembered here because the record is gone by the time the callback is considered.
    const bool applied = s.accepted && s.record != nullptr;
    if (applied) {
        s.record->Apply();
        const SessionTables& session = GetSessionTables();
        // New shortcut texts reach the windows' tool-tips only when the windows are made again; a layout or
        // scheme change has made them again already.
        if (KeyboardPage().ShortcutsChanged() &&
            !(s.record->interfaceFlags & (kSettingsLayoutChanged | kSettingsSchemeChanged)) &&
            session.gameMode < kModeNoGame)
            CGameInterface::SetScheme(int32_t(InterfaceFlags & 0xFu));
        // The mission button belongs to the first world; it follows the rebuilt interface or goes.
        const bool firstWorld = session.currentWorld != nullptr && session.currentWorld == session.worlds[0];
        MissionDialog::Relayout(firstWorld ? 1 : 0, (MissionDialogFlags & kMissionDialogChoose) ? 1 : 0);
    }
    delete std::exchange(s.record, nullptr);
    // The profile is saved after Cancel as well as after OK.
    SaveCurrentProfile();
    KeyboardPage().Attach(nullptr, nullptr);
    // Resumes the game only if this dialog paused it; a game that was already paused stays so.
    if (std::exchange(s.pausedByOptions, 0))
        SetGamePaused(0);
    Pages().clear();
    s.schemeNames.clear();
    // Gives back the reference that Show stored in the state.
    if (COptionsDialog* dialog = std::exchange(s.dialog, nullptr))
        dialog->Release();
    // The callback is taken out of the state and called last, when the state is already cleared,
    // so it may open the dialog again.
    if (void (*follow)() = std::exchange(s.onApplied, nullptr); follow != nullptr && applied)
        follow();
}

} // namespace

OptionsDialogState& OptionsState()
{
    static OptionsDialogState state;
    return state;
}

// Gives nullptr for a page the current mode does not have, which callers use as the test for its
// presence.
CDialog* OptionsPage(int32_t templateId)
{
    const int32_t index = PageIndex(templateId);
    return index >= 0 ? Pages()[size_t(index)].second : nullptr;
}

// After the scroll bar's own handling, the release point goes to the top-level dialog, whose
// procedure decides which half was hit.
int32_t CAutosaveSpin::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    CScrollBar::OnLButtonUp(x, y, flags);
    NotifyTopLevel(kMsgLButtonUp, PointParam(x, y));
    return 1;
}

// Lists the scheme files in the combo box and stores their bare names at the same indexes in
// schemeNames, where GatherPages looks up the chosen line. Without a combo box the names are still
// collected.
void COptionsDialog::FillSchemeList(CDialog* page)
{
    auto* combo = page != nullptr ? dynamic_cast<CComboBox*>(page->GetItem(1259)) : nullptr;
    std::vector<std::string>& names = OptionsDialogS().schemeNames;
    names.clear();
    CFileSystem& fs = CFileSystem::Global();
    std::vector<std::string> found;
    std::string name;
    const int search = fs.FindFirst(plat::LoadString(kSchemePatternId), name);
    // A negative search handle means nothing was found; FindNext answers 0 as long as there is
    // another file.
    for (bool more = search >= 0; more; more = fs.FindNext(search, name) == 0) {
        CFileEntry entry;
        // Our data-file header needs its title bit to carry the scheme's name text: that bit hides nothing.
        if (fs.FindFile(name, entry) != nullptr && (entry.flags & ~kFileTitle) != 0)
            continue;
        found.push_back(name);
    }
    if (search >= 0)
        fs.FindClose(search);
    // Sorted by file name, not by the text shown, so translated titles can appear out of
    // alphabetical order.
    std::sort(found.begin(), found.end());
    if (combo != nullptr && combo->List() != nullptr)
        combo->List()->ResetContent();
    for (const std::string& file : found) {
        const size_t slash = file.rfind('\\');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = file.rfind('.');
        // Cuts the folder and the extension: "dir\blue.x" gives "blue". A dot before the last
        // backslash belongs to a folder, so "a.b\blue" also gives "blue".
        const std::string stem = file.substr(start, dot == std::string::npos || dot < start ? std::string::npos
                                                                                          : dot - start);
        CFileEntry entry;
        std::string text;
        if (fs.FindFile(file, entry) != nullptr && !entry.title.empty())
            text = Translate(entry.title.c_str());
        // A scheme file without a name text still needs a line the player can read.
        if (text.empty())
            text = stem;
        if (combo != nullptr && combo->List() != nullptr)
            combo->List()->InsertItem(combo->List()->GetCount(), text.c_str(), 0);
        names.push_back(stem);
    }
    // If the current scheme is not among the files, the first line is selected.
    int32_t line = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == GameOptions.schemeName) {
            line = int32_t(i);
            break;
        }
    if (combo != nullptr && !names.empty())
        combo->SetCurSel(line);
}

// Does nothing while the dialog is open, and the new callback is then not stored. Otherwise the
// callback runs once after an accepted dialog has ended.
void COptionsDialog::Show(void (*onApplied)())
{
    OptionsDialogState& s = OptionsDialogS();
    if (s.dialog != nullptr && s.dialog->IsOpen())
        return;
    auto* dialog = new COptionsDialog;
    if (dialog->CreateFromTemplate(kOptionsTemplate, nullptr) != 1) {
        dialog->Release();
        return;
    }
    delete s.record;
    // The record and the dialog pointer must be in the state before Run, because OnInit refuses to
    // start without a record.
    s.record = new GameSettings;
    s.record->Gather();
    s.dialog = dialog; // this reference is dropped when the dialog ends
    s.onApplied = onApplied;
    if (dialog->Run(&DialogProc, 0, 1, 0) != 1) {
        // A failed start undoes the state by hand and drops the reference, so that a later call
        // can begin afresh.
        delete std::exchange(s.record, nullptr);
        Pages().clear();
        s.dialog = nullptr;
        s.onApplied = nullptr;
        dialog->Release();
    }
}

int32_t COptionsDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    OptionsDialogState& s = OptionsDialogS();
    switch (message) {
    case kMsgInit:
        if (!OnInit(dialog))
            return 0;
        break;
    case kMsgCommand:
        switch (first) {
        case 1:
            if (s.record != nullptr) {
                // Set before EndDialog, since OnEnd reads it to decide whether the record is
                // applied.
                s.accepted = 1;
                GatherPages(*s.record);
            }
            dialog->EndDialog(-1);
            return 1;
        case 2:
            s.accepted = 0;
            // The previews are put back while the record still exists; OnEnd deletes it.
            if (s.record != nullptr)
                RestorePreviews(*s.record);
            dialog->EndDialog(-1);
            return 1;
        case kGammaDefault:
            if (CDialog* page = OptionsPage(kGraphicsPage))
                for (int i = 0; i < 3; ++i) {
                    // The stored positions follow the sliders, so a gamma update still waiting for
                    // the timer also gives 25 * 0.04 = 1.0.
                    s.gamma[i] = 25;
                    if (CSlider* slider = Slider(page, kGammaSliders[i]))
                        slider->SetPos(25);
                }
            SetLiveGamma({1.0f, 1.0f, 1.0f});
            break;
        case kResetShortcutsButton:
            KeyboardPage().ResetShortcuts();
            break;
        default:
            break;
        }
        break;
    case kMsgTimer:
        if (s.gammaChanged) {
            SetLiveGamma({float(s.gamma[0]) * 0.04f, float(s.gamma[1]) * 0.04f, float(s.gamma[2]) * 0.04f});
            s.gammaChanged = 0;
        }
        break;
    case kMsgKeyUp: {
        CTabCtrl* tabs = Tabs();
        // Keys reach the shortcut page only while its tab is in front. They arrive on release
        // here, so the modifier that counts is the one held at that moment.
        if (tabs != nullptr && tabs->GetCurSel() == PageIndex(kKeyboardPageTemplate))
            KeyboardPage().OnShortcutKey(second);
        break;
    }
    case kMsgLButtonUp:
        if (first == kAutosaveSpinId) {
            OnAutosaveArrows(second);
            return 1;
        }
        break;
    case kMsgScrollTrack:
    case kMsgScrollFinal:
        // Lists and sliders share these messages. The shortcut page answers 0 for ids other than
        // its two lists, and only then is the id tried as a slider.
        if (KeyboardPage().OnListMessage(message, first, second))
            break;
        OnSlider(first, second);
        break;
    case kMsgSelectionChanged:
    case kMsgLButtonDblClk:
        KeyboardPage().OnListMessage(message, first, second);
        break;
    case kMsgEnded:
        OnEnd();
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}
