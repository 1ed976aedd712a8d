// The preview window of the objects and special pages: a small window on the side panel's top edge at the
// screen's right edge, holding one model button.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "editor/tool_panel.h"
#include "gameview/game_interface.h"
#include "gameview/interface_mode.h"
#include "objects/par_database.h"
#include "scene/mesh.h"
#include "ui/animated_button.h"
#include "ui/control.h"
#include "ui/dialog.h"

#include <utility>
#include <vector>

namespace {

// Tools of the special page that have something to preview; with none of them on, that page shows
// no preview.
constexpr uint32_t kPreviewWindowPaletteTools = kModeBridges | kModeWrecks | kModeTrees | kModeStones;
// Places of the second to fifth model around the first, which stays in the middle. Four entries
// suffice because EditorPalettePreview takes at most five types.
constexpr float kFrameOffsets[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};

void ClosePreview()
{
    // The global is emptied before the dialog ends, so code running during the close finds no
    // preview. The Release gives back the reference EditorCreatePreview kept.
    if (CDialog* preview = std::exchange(EditorPreviewWindow, nullptr)) {
        preview->EndDialog(-1);
        preview->Release();
    }
}

bool PreviewPageShown(const CEditorView& view)
{
    return view.currentPage == kPageObjects || (view.currentPage == kPageSpecial && (EditorToolFlags & kPreviewWindowPaletteTools));
}

// Picks the source of the picture by mode. The window should be open by now, though
// EditorPalettePreview also opens one itself.
void FillPreview(CEditorView& view)
{
    const uint32_t mode = EditorToolFlags & kModeBits;
    if (mode == kModeObjects)
        EditorCreateCursorObject(view);
    else if (mode == kModeUnits)
        EditorUpdatePreview(view);
    else
        EditorPalettePreview(view);
}

} // namespace

int32_t EditorPreviewProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}

CAnimButton* EditorPreviewButton()
{
    // Null without a window, so callers must test the result.
    return EditorPreviewWindow ? dynamic_cast<CAnimButton*>(EditorPreviewWindow->GetItem(kPreviewButtonId)) : nullptr;
}

void EditorActivatePreview(int32_t show)
{
    if (EditorPreviewWindow)
        EditorPreviewWindow->Show(show);
}

void EditorBlankPreview()
{
    if (CAnimButton* button = EditorPreviewButton()) {
        for (uint32_t frame = 0; frame < 5; ++frame)
            button->RemoveFrame(frame);
        // All image slots are set to null while the button's current view values are passed back,
        // so only the models disappear.
        CMesh* const none[kAnimModelCount] = {};
        button->SetImages(none, button->View());
    }
}

// Replaces an open preview. On failure EditorPreviewWindow stays null, because the old window was
// closed first.
void EditorCreatePreview(CEditorView& view, uint32_t extraFlags)
{
    ClosePreview();
    int32_t* r = view.previewRect;
    // With the side panel, or when the stored rectangle is empty, the place is worked out afresh
    // and written back into the view; otherwise the stored one is used again.
    if ((InterfaceFlags & kIfSidePanel) || r[0] >= r[2] || r[1] >= r[3]) {
        const int32_t width = CGameInterface::GetLayoutWidth();
        // The square's side follows the layout width: 1024 gives 1024 * 11 / 64 = 176. Its bottom
        // rests on window 2, or on the layout's lower edge when that window is absent.
        const int32_t side = width * 11 / 64;
        CDialog* panel = CGameInterface::GetWindow(2);
        const int32_t bottom = panel ? panel->GetRect().top : CGameInterface::GetLayoutHeight();
        r[0] = width - side, r[1] = bottom - side, r[2] = width, r[3] = bottom;
    }
    auto* preview = new CDialog;
    if (!preview->Create(extraFlags | 0x400101, UiRect{r[0], r[1], r[2], r[3]}, nullptr)) {
        preview->Release();
        return;
    }
    UiRect inside;
    preview->GetClientRect(inside);
    auto* button = new CAnimButton;
    button->Create(kStylePopup | kStyleVisible, inside, preview, kPreviewButtonId, nullptr);
    button->Release();
    preview->Run(EditorPreviewProc, 0, 0, 0);
    // The reference from new passes to the global and is held until ClosePreview.
    EditorPreviewWindow = preview;
}

void EditorRefreshToolPanel(CEditorView& view)
{
    // Closing comes before the tests, so moving to a page without a preview removes the old
    // window.
    ClosePreview();
    if (!(InterfaceFlags & kIfSidePanel) || !PreviewPageShown(view))
        return;
    EditorCreatePreview(view, 0x10000000);
    FillPreview(view);
}

void EditorShowPreview(CEditorView& view, int32_t show)
{
    if (!PreviewPageShown(view))
        return;
    if (EditorPreviewWindow) {
        // Hiding keeps the window and its models, so showing it again needs no refill.
        EditorActivatePreview(show ? 5 : 0);
    } else if (show) {
        EditorCreatePreview(view, 0x10000000);
        FillPreview(view);
    }
}

void EditorPalettePreview(CEditorView& view)
{
    if (!EditorPreviewWindow)
        EditorCreatePreview(view, 0x10000000);
    const CObjectCatalogue& c = view.catalogue;
    const uint32_t mode = EditorToolFlags & kModeBits;
    std::vector<std::string> names;
    if (mode == kModeTrees || mode == kModeStones) {
        const bool trees = mode == kModeTrees;
        const int32_t mask = trees ? view.treesMask : view.stonesMask;
        // Each selected group is represented by its first name; empty groups have none and are
        // skipped.
        for (int32_t g = 0; g < 5; ++g)
            if (mask & (1 << g)) {
                const CatalogueGroup& group = trees ? c.trees[size_t(g)] : c.stones[size_t(g)];
                if (group.count > 0)
                    names.push_back(group.names[0]);
            }
    } else if (mode == kModeWrecks) {
        if (view.wreckGroup >= 0 && view.wreckGroup < kWreckGroups && c.wrecks[size_t(view.wreckGroup)].count > 0)
            names.push_back(c.wrecks[size_t(view.wreckGroup)].names[0]);
    } else if (mode == kModeBridges) {
        if (view.bridgeIndex >= 0 && view.bridgeIndex < kBridgeNames)
            names.push_back(c.bridges[size_t(view.bridgeIndex)]);
    }
    std::vector<int32_t> types;
    for (const std::string& name : names)
        if (int32_t id = ParDatabase().FindId(name.c_str()); id != -1 && types.size() < 5)
            types.push_back(id);
    CAnimButton* button = EditorPreviewButton();
    if (!button)
        return;
    // All five frames are cleared first, since the new selection may use fewer than the last one.
    for (uint32_t frame = 0; frame < 5; ++frame)
        button->RemoveFrame(frame);
    if (types.empty())
        return;
    // Every model first: one that cannot be had leaves the image as it was.
    std::vector<CMesh*> meshes;
    for (int32_t type : types) {
        CMesh* mesh = EditorModelOfType(type);
        if (!mesh) {
            // The models fetched so far must be given back before leaving early.
            for (CMesh* held : meshes)
                held->Release();
            return;
        }
        meshes.push_back(mesh);
    }
    // The first model becomes the main image and the others become frames from 0. With three
    // models, the second is frame 0 at (-0.5, 0.5) and the third frame 1 at (0.5, 0.5).
    for (size_t i = 1; i < meshes.size(); ++i) {
        const float values[6] = {kFrameOffsets[i - 1][0], kFrameOffsets[i - 1][1], 0, 0, 0, 0};
        button->AddFrame(uint32_t(i - 1), meshes[i], values);
    }
    CMesh* const images[kAnimModelCount] = {meshes[0]};
    button->SetImages(images, ModelViewValues{0, 6.0f, 0.0f, mode == kModeTrees ? 1.0f : 0.0f, 0.0f, 0.8f});
    button->SetRotation(-0.1f, 0.0f, 0.0f);
    EditorActivatePreview(5);
    // Gives back the references from EditorModelOfType, only after the button has received every
    // model.
    for (CMesh* mesh : meshes)
        mesh->Release();
}
