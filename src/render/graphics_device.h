// The entries of the graphics device list and their display modes. Both are counted objects; a holder adds a
// reference when it stores one and releases it when it drops it, and a mode releases the next mode of its list.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>

class CDisplayMode : public CRefObject
{
public:
    ~CDisplayMode() override;

    // The setup program's test results: 1 passed full screen, 2 failed full screen, 4 passed windowed,
    // 8 failed windowed.
    uint32_t testFlags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    int32_t refreshRate = 0;
    // Seconds the last passed test of each kind took; 0 when failed or not tested.
    float fullScreenTime = 0.0f;
    float windowedTime = 0.0f;
    CDisplayMode* next = nullptr; // counted
};

class CGraphicsDevice : public CRefObject
{
public:
    ~CGraphicsDevice() override;

    // Appends a mode at the tail of the mode list (the list takes the caller's reference).
    void AppendMode(CDisplayMode* mode);
    // Holds `mode` as the selected one (a reference of its own), releasing the one held before.
    void SelectMode(CDisplayMode* mode);
    // The first mode of exactly that size and depth, or none.
    CDisplayMode* FindMode(int32_t width, int32_t height, int32_t bitDepth) const;
    int32_t ModeCount() const;

    CString name;
    int32_t rendererType = 0;             // 1 OpenGL, 2 Glide, 3 Direct3D
    CDisplayMode* modeList = nullptr;     // counted
    CDisplayMode* selectedMode = nullptr; // counted
    int32_t fullScreen = 0;
    uint32_t monitor = 0; // 0: the primary display
};

int32_t ReleaseGraphicsDevice(CGraphicsDevice* device);
