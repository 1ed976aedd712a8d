/*
 * Turns the raw bytes of a dialog template into a DialogResource in one forward pass: header,
 * title, optional font block, then the items. Both template layouts go through the same code, with
 * branches where their fields differ. DialogClassCode translates classes given by name, and an
 * unknown one ends the list early but still counts as success. After a false answer the output may
 * be partly filled, so it is to be used only after true.
 */
#include "ui/dialog_template.h"

#include "platform/resource_reader.h"
#include <strings.h>

// The place in the table is the code, so the order must match the kItem constants: "tex" gives 3,
// kItemPicture.
int32_t DialogClassCode(const std::string& name)
{
    static const char* const kNames[] = {"msctls_trackbar32", "msctls_progress32", "SysTabControl32", "Tex", "Video",
                                         "AnimButton"};
    for (int32_t code = 0; code < 6; ++code)
        if (strcasecmp(name.c_str(), kNames[code]) == 0)
            return code;
    return kItemUnknownName;
}

bool ReadDialogResource(const uint8_t* data, size_t size, DialogResource& out)
{
    out = DialogResource{};
    if (data == nullptr)
        return false;
    plat::ResourceReader r(data, size);
    uint16_t version = 0, signature = 0, count = 0;
    if (!r.U16(version) || !r.U16(signature))
        return false;
    // The classic form has no signature: these four bytes are its style, hence the seek back to 0.
    // The extended header skips to 8, past the help id.
    out.extended = signature == 0xFFFF;
    const size_t headerBase = out.extended ? 8 : 0;
    if (!r.Seek(headerBase))
        return false;
    if (out.extended) {
        if (!r.U32(out.exStyle) || !r.U32(out.style))
            return false;
    } else {
        uint32_t unused = 0;
        if (!r.U32(out.style) || !r.U32(unused))
            return false;
    }
    // One 32-bit read covers the menu and class words. The title follows directly only when both
    // are zero.
    if (!r.U16(count) || !r.I16(out.x) || !r.I16(out.y) || !r.I16(out.cx) || !r.I16(out.cy) ||
        !r.U32(out.menuAndClass) || !r.Text(out.title))
        return false;
    if (out.menuAndClass != 0)
        return true; // refused by the caller; nothing more is read
    // The font values are read just to get past them to the first item.
    if (out.style & 0x40) {
        uint16_t skip = 0;
        std::string face;
        if (!r.U16(skip) || (out.extended && (!r.U16(skip) || !r.U16(skip))) || !r.Text(face))
            return false;
    }
    // The count comes from the data, so it reserves 256 places at most; the list still grows
    // beyond that.
    out.items.reserve(count < 256 ? count : 256);
    for (uint16_t i = 0; i < count; ++i) {
        DialogResourceItem item;
        if (!r.AlignDword())
            return false;
        const size_t start = r.Position();
        uint32_t id32 = 0;
        if (out.extended) {
            uint32_t helpId = 0;
            if (!r.U32(helpId) || !r.U32(item.exStyle) || !r.U32(item.style) || !r.I16(item.x) || !r.I16(item.y) ||
                !r.I16(item.cx) || !r.I16(item.cy) || !r.U32(id32))
                return false;
            item.id = static_cast<uint16_t>(id32);
        } else {
            uint32_t unused = 0;
            if (!r.U32(item.style) || !r.U32(unused) || !r.I16(item.x) || !r.I16(item.y) || !r.I16(item.cx) ||
                !r.I16(item.cy) || !r.U16(item.id))
                return false;
        }
        if (r.Position() != start + (out.extended ? 24 : 18))
            return false;
        uint16_t first = 0;
        if (!r.U16(first))
            return false;
        // 0xFFFF announces a numeric class. Any other value is already the name's first character,
        // so the reader steps back two bytes.
        if (first == 0xFFFF) {
            uint16_t atom = 0;
            if (!r.U16(atom))
                return false;
            item.classCode = atom;
        } else {
            std::string name;
            r.Seek(r.Position() - 2);
            if (!r.Text(name, 64))
                return false;
            item.classCode = DialogClassCode(name);
            if (item.classCode == kItemUnknownName) {
                out.items.push_back(std::move(item));
                return true; // the template stops here
            }
        }
        if (!r.U16(first))
            return false;
        if (first == 0xFFFF) {
            uint16_t ordinal = 0;
            if (!r.U16(ordinal))
                return false;
        } else {
            r.Seek(r.Position() - 2);
            if (!r.Text(item.text))
                return false;
        }
        // With the count at 48 and 6 extra bytes, the extended form goes on at 52 + 6 = 58, the
        // classic one at 56.
        const size_t countAt = r.Position();
        uint16_t extra = 0;
        if (!r.U16(extra))
            return false;
        // Extended creation data starts on a four-byte boundary; without any, the next item aligns itself (and
        // the last item may end right after its count).
        const size_t next = out.extended && extra > 0 ? ((countAt + 2 + 3) & ~size_t(3)) + extra : countAt + 2 + extra;
        if (next > size)
            return false;
        r.Seek(next);
        out.items.push_back(std::move(item));
    }
    return true;
}
