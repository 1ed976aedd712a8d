/*
 * Turns numbered loading steps into a percentage bar and a line of text. One static LoadingWindow
 * holds all the state; the dialog is only a view of it and may be missing or replaced while text,
 * bar and progress live on. A load opens the window, sets the step weights for its content, and
 * then the loaders call AdvanceProgress, which redraws when the whole percentage moves. The two
 * weight setters share out kSaveWeights over the steps that will run and divide each share by how
 * often its step is expected.
 */
#include "shell/loading_progress.h"

#include "scene/frame_routine.h"
#include "scene/startup_services.h"
#include "shell/session_services.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"
#include "world/terrain_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Relative cost of each step, not percentages: the twelve add up to 11.3, and the setters scale
// the active ones.
constexpr float kSaveWeights[kProgressSteps] = {1.0f, 1.5f, 0.7f, 1.0f, 1.8f, 0.4f, 1.0f, 0.8f, 1.0f, 0.7f, 0.5f, 0.9f};

struct LoadingWindow
{
    bool open = false;
    CString text;
    int32_t bar = 0;
    float progress = 0.0f;
    float weights[kProgressSteps] = {};
    // Has 16 entries, more than kProgressSteps, so steps 12 to 15 are counted although they carry
    // no weight.
    int32_t counts[16] = {};
    CDialog* dialog = nullptr; // counted; none when the interface could not make it
    bool froze = false;        // the picture behind it is frozen (RenderFrame) until the window closes
};

LoadingWindow& Window()
{
    static LoadingWindow window;
    return window;
}

void ShowBar(LoadingWindow& w)
{
    // The fraction is cut off and the bar stops at 100, since the real number of steps may exceed
    // the expected one and carry the progress past it.
    w.bar = std::min(int32_t(w.progress), 100);
    if (w.dialog != nullptr)
        if (auto* bar = dynamic_cast<CProgressBar*>(w.dialog->GetItem(kLoadingBarItem)))
            bar->SetPos(w.bar);
    RenderScene(0);
}

void ShowText(LoadingWindow& w)
{
    if (w.dialog != nullptr)
        w.dialog->SetItemText(kLoadingTextItem, w.text.c_str());
}

void EndDialog(LoadingWindow& w)
{
    // The pointer is cleared before the dialog is ended, so anything that looks at the window
    // during EndDialog or Release already finds no dialog.
    if (CDialog* dialog = std::exchange(w.dialog, nullptr)) {
        dialog->EndDialog(-1);
        dialog->Release();
    }
}

// The loading state works without it: a program with no interface (a test, a server) loads all the same. The
// picture behind the window is frozen while it shows: the frames drawn during the load only refresh the window,
// not a half-built world.
void MakeDialog(LoadingWindow& w)
{
    EndDialog(w);
    auto* dialog = new CDialog(TemplateName{kLoadingDialogId}, nullptr);
    if (!dialog->IsOpen()) {
        dialog->Release();
        return;
    }
    if (auto* bar = dynamic_cast<CProgressBar*>(dialog->GetItem(kLoadingBarItem))) {
        bar->SetRange(0, 100);
        // Starts from the stored position, so a dialog made again in mid-load continues where the
        // old one stood.
        bar->SetPos(w.bar);
    }
    w.dialog = dialog;
    ShowText(w);
    w.froze = true;
    RenderFrame(1, dialog);
}

} // namespace

void OpenLoadingWindow(const char* text)
{
    LoadingWindow& w = Window();
    w.open = true;
    w.text = text ? text : "";
    w.bar = 0;
    w.progress = 0.0f;
    GetSessionTables().loadingCampaign = 0;
    MakeDialog(w);
}

void CloseLoadingWindow()
{
    LoadingWindow& w = Window();
    EndDialog(w);
    // The picture frozen behind the window goes with it, also when a display rebuild dropped the dialog since.
    if (std::exchange(w.froze, false))
        RenderFrame(0, nullptr);
    w.open = false;
    w.text = "";
    w.bar = 0;
    w.progress = 0.0f;
    GetSessionTables().loadingCampaign = 0;
}

bool IsLoadingWindowOpen()
{
    return Window().open;
}

const CString& LoadingWindowText()
{
    return Window().text;
}

int32_t LoadingBarPosition()
{
    return Window().bar;
}

CDialog* LoadingDialog()
{
    return Window().dialog;
}

void DropLoadingDialog()
{
    // Leaves `froze` set: the picture stays frozen until RemakeLoadingDialog or CloseLoadingWindow
    // follows.
    EndDialog(Window());
}

void RemakeLoadingDialog()
{
    LoadingWindow& w = Window();
    if (!w.open)
        return;
    MakeDialog(w);
}

float GetProgress()
{
    return Window().progress;
}

float GetProgressWeight(int32_t step)
{
    return step >= 0 && step < kProgressSteps ? Window().weights[step] : 0.0f;
}

int32_t AdvanceProgress(int32_t step)
{
    LoadingWindow& w = Window();
    // Counted before the window is checked, so the counts also grow in a program that shows no
    // loading window.
    if (step >= 0 && step < 16)
        ++w.counts[step];
    if (!w.open || step < 0 || step >= kProgressSteps)
        return 0;
    // Going from 4.6 to 4.9 draws nothing, going on to 5.2 draws a frame. Without this, steps that
    // run once per cell would each cost a frame.
    const int32_t before = int32_t(w.progress);
    w.progress += w.weights[step];
    if (int32_t(w.progress) != before)
        ShowBar(w);
    return 0;
}

void AdvanceProgressText(const char* text)
{
    LoadingWindow& w = Window();
    if (!w.open)
        return;
    if (GetSessionTables().loadingCampaign == 0) {
        w.text = text ? text : "";
        ShowText(w);
    }
    w.progress += 1.0f;
    ShowBar(w);
}

void SetLoadProgressWeights(const plat::Guid& terrainGuid, int32_t worldCount, const int32_t (*rects)[4],
                            int32_t playerCount)
{
    LoadingWindow& w = Window();
    w.progress = 0.0f;
    std::fill(std::begin(w.weights), std::end(w.weights), 0.0f);
    // The rectangles come from a saved game's header: wide enough that 32 bits would overflow.
    int64_t area = 0;
    // Four rectangle units make one cell on each axis: a rectangle of 0, 0, 256, 320 counts 64 x
    // 80 = 5120 cells.
    for (int32_t i = 0; i < worldCount && rects; ++i)
        area += ((int64_t(rects[i][2]) - rects[i][0]) / 4) * ((int64_t(rects[i][3]) - rects[i][1]) / 4);
    // These counts are divisors below. With one of them zero the weights stay 0, and
    // AdvanceProgress leaves the bar where it is.
    if (area == 0 || playerCount == 0 || worldCount == 0)
        return;
    bool active[kProgressSteps];
    std::fill(std::begin(active), std::end(active), true);
    // Step 0 takes a share only when a game is there to be left, step 1 only when the terrain
    // differs from the loaded one. The shares of skipped steps go to the others.
    active[0] = GetSessionTables().gameMode != kModeNoGame;
    active[1] = !(terrainGuid == LoadedTerrainGuid());
    float total = 0.0f;
    for (int32_t s = 0; s < kProgressSteps; ++s)
        if (active[s])
            total += kSaveWeights[s];
    if (total == 0.0f)
        return;
    const float worlds = float(worldCount), cells = float(area), players = float(playerCount);
    for (int32_t s = 0; s < kProgressSteps; ++s) {
        if (!active[s])
            continue;
        // With all twelve active, step 1 gets 1.5 x 100 / 11.3, about 13.3 points. Step 4 gets
        // about 15.9, which 5120 cells cut to about 0.003 for each advance.
        const float share = kSaveWeights[s] * 100.0f / total;
        switch (s) {
        case 0:
        case 1:
            w.weights[s] = share;
            break;
        case 4:
            w.weights[s] = share / cells;
            break;
        case 5:
            w.weights[s] = share / players;
            break;
        case 6:
            // The extra half spreads the share over two advances per cell; steps 8 and 9 do the
            // same per world.
            w.weights[s] = share / cells * 0.5f;
            break;
        case 8:
        case 9:
            w.weights[s] = share / worlds * 0.5f;
            break;
        default:
            w.weights[s] = share / worlds;
            break; // 2, 3, 7, 10, 11
        }
    }
}

void SetMissionProgressWeights(const plat::Guid& terrainGuid, const int32_t[4], int32_t worldIndex)
{
    LoadingWindow& w = Window();
    w.progress = 0.0f;
    std::fill(std::begin(w.weights), std::end(w.weights), 0.0f);
    const bool newTerrain = !(terrainGuid == LoadedTerrainGuid());
    bool active[kProgressSteps] = {};
    for (int32_t s : {2, 3, 4, 7, 8, 9, 10, 11})
        active[s] = true;
    active[1] = newTerrain;
    float total = 0.0f;
    for (int32_t s = 0; s < kProgressSteps; ++s)
        if (active[s])
            total += kSaveWeights[s];
    // A further world (index 1 to 3) divides by three because LoadMission sets the weights at
    // world 1 and lets worlds 2 and 3 go on with them.
    const float d = worldIndex == 0 ? 1.0f : 3.0f;
    const float n = float((newTerrain ? CountSessionWorlds() : 0) + (worldIndex == 0 ? 2 : 6));
    for (int32_t s = 0; s < kProgressSteps; ++s) {
        if (!active[s])
            continue;
        // The shares fill 100 less d points. With worldIndex 0 and the terrain already loaded,
        // total is 7.4 and n is 2, so step 8 gets 99 x 1.0 / 7.4 / 4, about 3.3 for each advance.
        const float share = (100.0f - d) * kSaveWeights[s] / total;
        switch (s) {
        case 1:
            w.weights[s] = share;
            break;
        case 8:
        case 9:
            w.weights[s] = share / (2.0f * n);
            break;
        case 10:
        case 11:
            w.weights[s] = share / n;
            break;
        default:
            w.weights[s] = share / d;
            break; // 2, 3, 4, 7
        }
    }
}

int32_t ProgressStepCount(int32_t step)
{
    return step >= 0 && step < 16 ? Window().counts[step] : 0;
}

void ResetProgress()
{
    for (int32_t& count : Window().counts)
        count = 0;
}
