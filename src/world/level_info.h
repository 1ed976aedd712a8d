// The level descriptor: what a mission stores about its level and what the map choice dialogs show.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <array>
#include <cstdint>

class CStream;

constexpr uint32_t kMissionVersion7 = 0x07000000;

struct LevelSlot
{
    uint32_t word = 0;
    uint8_t x = 0; // the slot's start point
    uint8_t y = 0;
};

class CLevelInfo
{
public:
    // Version 7 (the version word's high byte 7 or 0) stores the level GUID; version 6 the level file's name,
    // whose GUID is looked up through the file system (zero when not registered).
    CStream& Read(CStream& stream, uint32_t versionWord = kMissionVersion7);
    // Always the version-7 form.
    CStream& Write(CStream& stream) const;

    CString name;
    plat::Guid levelGuid;
    uint8_t liquidKind = 0;
    uint32_t totalResources = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t flags = 0; // bit 0: width and height are known
    std::array<LevelSlot, 16> slots{};
};
