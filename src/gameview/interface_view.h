// The camera views of the interface and their pages. A view keeps one page per world slot, each with a camera
// record of its own, so that a view switched back to a world finds the camera where it was left. The view's
// camera slot (its index) is the entry of the scene's camera table that draws it.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>

class CWorld;

// A page: one camera record (an index into the camera state table) that it made and removes.
class CViewPage : public CRefObject
{
public:
    CViewPage() = default;
    ~CViewPage() override;

    // A new record at the end of the table, on the surface, centred on the world.
    void Init(CWorld* world, const char* name);
    void CenterOnWorld(CWorld* world);
    // Moves the record's target to a map position in cells (flag: the record's layer, -1 keeps it).
    void MoveTo(int32_t x, int32_t y, int32_t flag);

    int32_t record = -1;
    CString name;
};

class CInterfaceView
{
public:
    CInterfaceView(int32_t index, CViewPage* const pages[4], int32_t currentSlot, int32_t visible,
                   int32_t selectCamera);
    virtual ~CInterfaceView();
    CInterfaceView(const CInterfaceView&) = delete;
    CInterfaceView& operator=(const CInterfaceView&) = delete;

    // slot -1: the slot of the world the page's record shows. 1 when something changed.
    int32_t SetPage(CViewPage* page, int32_t makeCurrent, int32_t slot);
    // A record before the pages' ones left the table: their indexes move down.
    void OnRecordRemoved(int32_t removed);
    CViewPage* CurrentPage() const { return currentPage >= 0 && currentPage < 4 ? pages[currentPage] : nullptr; }
    void SetVisible(int32_t value);
    // The rectangle, written into the camera entry too.
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t cameraSlot = 0;
    int32_t rect[4] = {};
    int32_t visible = 0;
    int32_t currentPage = 0;
    CViewPage* pages[4] = {}; // counted
};

// Every page's destructor tells the views; the interface installs the views it owns here.
void SetInterfaceViewList(CInterfaceView** views, int32_t count);
