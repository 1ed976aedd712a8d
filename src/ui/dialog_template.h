// DIALOG resources as the dialogs read them: the classic and the extended template, with the header fields,
// the title and one record per item. Every count, length and offset is checked against the resource's size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Item class codes: named classes 0-5, then the predefined atoms.
constexpr int32_t kItemTrackBar = 0;
constexpr int32_t kItemProgress = 1;
constexpr int32_t kItemTabControl = 2;
constexpr int32_t kItemPicture = 3;
constexpr int32_t kItemVideo = 4;
constexpr int32_t kItemAnimButton = 5;
constexpr int32_t kItemButton = 0x80;
constexpr int32_t kItemEdit = 0x81;
constexpr int32_t kItemStatic = 0x82;
constexpr int32_t kItemListBox = 0x83;
constexpr int32_t kItemScrollBar = 0x84;
constexpr int32_t kItemComboBox = 0x85;
constexpr int32_t kItemUnknownName = -1; // a class name the dialogs do not know: the template stops there

struct DialogResourceItem
{
    uint32_t style = 0;
    uint32_t exStyle = 0; // 0 in the classic form
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    int32_t classCode = 0;
    std::string text; // empty for an ordinal title
};

struct DialogResource
{
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0; // 0 in the classic form
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t menuAndClass = 0;
    std::string title;
    // In order; the last one has kItemUnknownName when the template stops at an unknown class.
    std::vector<DialogResourceItem> items;
};

// False when the template is cut short or a count, length or offset points outside it.
bool ReadDialogResource(const uint8_t* data, size_t size, DialogResource& out);
// The class code of a class name, compared without regard to case; kItemUnknownName for others.
int32_t DialogClassCode(const std::string& name);
