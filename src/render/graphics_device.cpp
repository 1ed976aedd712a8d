/*
 * Keeps a device's display modes as a linked chain in which each link owns one reference to the
 * mode after it. AppendMode adopts the reference passed in, while SelectMode takes one of its own,
 * so a mode that is both listed and selected is released once for each role.
 */
#include "render/graphics_device.h"

#include <utility>

CDisplayMode::~CDisplayMode()
{
    // Dropping the head frees the chain; walk it so a long list does not recurse.
    CDisplayMode* rest = std::exchange(next, nullptr);
    while (rest != nullptr) {
        // The next link is detached only when this loop holds the last reference; a mode held
        // elsewhere keeps its tail, and the walk ends there.
        CDisplayMode* following = rest->refCount == 1 ? std::exchange(rest->next, nullptr) : nullptr;
        rest->Release();
        rest = following;
    }
}

CGraphicsDevice::~CGraphicsDevice()
{
    if (selectedMode)
        std::exchange(selectedMode, nullptr)->Release();
    if (modeList)
        std::exchange(modeList, nullptr)->Release();
}

void CGraphicsDevice::AppendMode(CDisplayMode* mode)
{
    if (mode == nullptr)
        return;
    CDisplayMode** tail = &modeList;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = mode;
}

void CGraphicsDevice::SelectMode(CDisplayMode* mode)
{
    // Adding before releasing keeps the mode alive when it is selected again and its only
    // reference is the selection's.
    if (mode)
        mode->AddRef();
    if (selectedMode)
        selectedMode->Release();
    selectedMode = mode;
}

CDisplayMode* CGraphicsDevice::FindMode(int32_t w, int32_t h, int32_t depth) const
{
    for (CDisplayMode* mode = modeList; mode != nullptr; mode = mode->next) {
        if (mode->width == w && mode->height == h && mode->bitDepth == depth)
            return mode;
    }
    return nullptr;
}

int32_t CGraphicsDevice::ModeCount() const
{
    int32_t n = 0;
    for (CDisplayMode* mode = modeList; mode != nullptr; mode = mode->next)
        ++n;
    return n;
}

int32_t ReleaseGraphicsDevice(CGraphicsDevice* device)
{
    return device ? device->Release() : 0;
}
