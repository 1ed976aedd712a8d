/*
 * Keeps one program-wide pointer to the interface's answers; GetInterfaceServices falls back to a
 * neutral object while it is null, so callers need no null test.
 */
#include "objects/interface_services.h"

namespace {

class CNoInterfaceServices final : public CInterfaceServices
{
public:
    CWorldPlayer* GetCurrentPlayer() override { return nullptr; }
    void SetCurrentPlayer(CWorldPlayer*) override {}
    int32_t GetViewLayer() override { return -1; }
    void GetCursorCell(int32_t& x, int32_t& y) override { x = y = 0; }
    void ClampViewToLevel(int32_t rect[4]) override
    {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = 255;
    }
    // Handed out by reference, so whatever a caller changes here is still there at the next call.
    CObjectArray& GetCurrentSelection() override { return selection; }
    bool GetInterfaceOptionBit8() override { return false; }
    void ProjectSelection(const int32_t[4], const CPoint3&, const CPoint3&, int32_t, int32_t spans[256][2]) override
    {
        // Every row is written, since 0 would name cell 0 as covered.
        for (int32_t row = 0; row < 256; ++row)
            spans[row][0] = spans[row][1] = -1;
    }
    void ApplyUnitDesign(const CUnitDesign&) override {}
    CString GetProfilePlayerName() override { return CString(); }

private:
    CObjectArray selection;
};

CInterfaceServices*& Installed()
{
    static CInterfaceServices* installed = nullptr;
    return installed;
}

} // namespace

CInterfaceServices& GetInterfaceServices()
{
    static CNoInterfaceServices none;
    CInterfaceServices* installed = Installed();
    return installed ? *installed : none;
}

void InstallInterfaceServices(CInterfaceServices* services)
{
    // Only the pointer is kept: the caller still owns the object, and null brings the neutral
    // answers back.
    Installed() = services;
}
