/*
 * Ties each interface view to an entry of the camera table and each page to a record of the camera
 * state table. Init appends a page's record and the destructor removes it, telling the installed
 * views so that pages with later records are renumbered. Views hold counted references to their
 * pages and hand the current page's record to their camera entry. The view list is only borrowed,
 * so its owner must replace it before the array goes away.
 */
#include "gameview/interface_view.h"

#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <utility>

namespace {

CInterfaceView** viewList = nullptr;
int32_t viewCount = 0;

int32_t SlotOfWorld(const CWorld* world)
{
    // Without this a null world would match the first empty slot.
    if (!world)
        return -1;
    const SessionTables& session = GetSessionTables();
    for (int32_t i = 0; i < 4; ++i)
        if (session.worlds[i] == world)
            return i;
    return -1;
}

// Removes one state record; the later ones move down (their followed objects stay counted once).
void RemoveStateRecord(CCameraStateArray& table, int32_t index)
{
    const int32_t n = table.GetSize();
    if (index < 0 || index >= n)
        return;
    // Removing index 1 of 4 copies 2 onto 1 and 3 onto 2, then the size drops to 3.
    for (int32_t i = index; i + 1 < n; ++i)
        CopyCameraState(table[i], table[i + 1]);
    table.SetSize(n - 1);
}

// Placing a record applies its camera, which makes the record's world current; a page keeps the session's.
class KeepCurrentWorld
{
public:
    KeepCurrentWorld() : kept(GetSessionTables().currentWorld) {}
    ~KeepCurrentWorld() { GetSessionTables().currentWorld = kept; }
    KeepCurrentWorld(const KeepCurrentWorld&) = delete;
    KeepCurrentWorld& operator=(const KeepCurrentWorld&) = delete;

private:
    CWorld* kept;
};

} // namespace

void SetInterfaceViewList(CInterfaceView** views, int32_t count)
{
    viewList = views;
    viewCount = count;
}

CViewPage::~CViewPage()
{
    if (record < 0)
        return;
    // The views renumber their pages to match the table as it will be once this record is gone.
    for (int32_t i = 0; i < viewCount; ++i)
        if (viewList && viewList[i])
            viewList[i]->OnRecordRemoved(record);
    // The follow has to be released while the record still belongs to this page; after the removal
    // the index names the next page's camera.
    if (CameraState* state = GetCameraState(record))
        ReleaseCameraFollow(*state);
    // The stored cameras go by the same indexes but may be fewer, so the record is taken out there
    // only if it exists.
    if (StoredCameraTable.GetSize() > record)
        RemoveStateRecord(StoredCameraTable, record);
    RemoveStateRecord(CameraStateTable, record);
}

void CViewPage::Init(CWorld* world, const char* text)
{
    // The old size is the new index: with 3 records the page gets record 3 and the table grows to
    // 4.
    record = CameraStateTable.GetSize();
    CameraStateTable.SetSize(record + 1);
    name = text ? text : "";
    KeepCurrentWorld keep;
    // A null world, or one that is in no session slot, gives slot -1; a null world also puts the
    // target at 0, 0.
    const int32_t slot = SlotOfWorld(world);
    const int32_t x = world ? (world->left + world->right) / 2 : 0;
    const int32_t y = world ? (world->top + world->bottom) / 2 : 0;
    SetCameraView(record, slot, x, y, 0, 1);
}

void CViewPage::CenterOnWorld(CWorld* world)
{
    if (!world)
        return;
    KeepCurrentWorld keep;
    SetCameraView(record, -1, (world->left + world->right) / 2, (world->top + world->bottom) / 2, -1, 1);
}

void CViewPage::MoveTo(int32_t x, int32_t y, int32_t flag)
{
    KeepCurrentWorld keep;
    SetCameraView(record, -1, x, y, flag, 1);
}

CInterfaceView::CInterfaceView(int32_t index, CViewPage* const newPages[4], int32_t currentSlot, int32_t isVisible,
                               int32_t selectCamera)
    : cameraSlot(index), currentPage(currentSlot)
{
    for (int32_t k = 0; k < 4; ++k) {
        pages[k] = newPages[k];
        if (pages[k])
            pages[k]->AddRef();
    }
    // The entry must exist before the camera calls below use its index. The table only grows here.
    if (CameraEntryTable.GetSize() < index + 1)
        CameraEntryTable.SetSize(index + 1);
    if (CViewPage* page = CurrentPage())
        SetCameraViewIndex(index, page->record);
    visible = isVisible;
    SetCameraValue(index, isVisible);
    if (selectCamera)
        SelectCamera(index);
}

CInterfaceView::~CInterfaceView()
{
    // The slot is cleared before the release, so a page destroyed by it can no longer be found
    // here when its destructor walks the view list.
    for (CViewPage*& page : pages)
        if (CViewPage* held = std::exchange(page, nullptr))
            held->Release();
}

// A null page empties the slot and needs an explicit slot number, since -1 is worked out from the
// page's own record.
int32_t CInterfaceView::SetPage(CViewPage* page, int32_t makeCurrent, int32_t slot)
{
    if (slot == -1) {
        const CameraState* state = page ? GetCameraState(page->record) : nullptr;
        if (!state)
            return 0;
        // A record whose world has left the session gives no slot, and the call answers 0.
        slot = state->worldIndex >= 0 && state->worldIndex < 4 && GetSessionTables().worlds[state->worldIndex]
                   ? state->worldIndex
                   : -1;
    }
    if (slot < 0 || slot > 3)
        return 0;
    if (!page) {
        if (CViewPage* held = std::exchange(pages[slot], nullptr))
            held->Release();
        return 1;
    }
    // The new reference is taken before the old one is dropped, so setting the page that is
    // already there cannot destroy it.
    page->AddRef();
    if (CViewPage* held = std::exchange(pages[slot], page))
        held->Release();
    if (const CameraState* state = GetCameraState(page->record)) {
        KeepCurrentWorld keep;
        SetCameraView(page->record, -1, -1, -1, state->tunnelView, 0);
    }
    if (makeCurrent)
        currentPage = slot;
    // Tested after currentPage may have changed, so the camera entry is rewritten both for a newly
    // current slot and for a new page in the current one. Other slots change without touching what
    // is drawn.
    if (slot == currentPage)
        SetCameraViewport(cameraSlot, CameraRect{rect[0], rect[1], rect[2], rect[3]}, page->record);
    return 1;
}

void CInterfaceView::OnRecordRemoved(int32_t removed)
{
    for (int32_t k = 0; k < 4; ++k) {
        CViewPage* page = pages[k];
        // When record 2 goes, a page with record 3 becomes 2 and one with record 1 stays. The page
        // being destroyed has the removed number itself and is skipped.
        if (!page || page->record <= removed)
            continue;
        --page->record;
        // The camera entry holds only the current page's record, so the other pages need no update
        // there.
        if (k == currentPage)
            SetCameraViewIndex(cameraSlot, page->record);
    }
}

void CInterfaceView::SetVisible(int32_t value)
{
    visible = value;
    SetCameraValue(cameraSlot, value);
}

void CInterfaceView::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
    const CViewPage* page = CurrentPage();
    // With no current page the entry gets record -1 along with the rectangle.
    SetCameraViewport(cameraSlot, CameraRect{left, top, right, bottom}, page ? page->record : -1);
}
