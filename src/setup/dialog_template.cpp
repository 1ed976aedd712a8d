/*
 * Reads a dialog template front to back through a bounds-checked reader, where each field's place
 * follows from the lengths of those before it. The first failed read ends the parse with a message
 * and leaves the output partly filled.
 */
#include "setup/dialog_template.h"

#include "platform/resource.h"
#include "platform/resource_reader.h"

namespace {

bool Fail(std::string* error, const char* message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out, std::string* error)
{
    out = DialogTemplate{};
    if (data == nullptr)
        return Fail(error, "no template");
    plat::ResourceReader r(data, size);
    uint16_t count = 0;
    if (!r.U32(out.style) || !r.U32(out.exStyle))
        return Fail(error, "the template is truncated");
    // An extended template begins with the words 1 and 0xFFFF, which read together as the style
    // 0xFFFF0001.
    if ((out.style & 0xFFFF) == 1 && out.style >> 16 == 0xFFFF)
        return Fail(error, "extended templates are not read here");
    if (!r.U16(count) || !r.I16(out.x) || !r.I16(out.y) || !r.I16(out.cx) || !r.I16(out.cy))
        return Fail(error, "the template is truncated");
    std::string menu, className;
    uint16_t menuId = 0, classId = 0;
    if (!r.TextOrOrdinal(menu, menuId) || !r.TextOrOrdinal(className, classId) || !r.Text(out.caption))
        return Fail(error, "the template's names are truncated");
    // The font fields exist only when this style bit is set; reading them regardless would consume
    // the first control's bytes.
    if (out.style & kDialogSetFont) {
        if (!r.U16(out.pointSize) || !r.Text(out.faceName))
            return Fail(error, "the template's font is truncated");
    }
    out.items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        uint16_t textOrdinal = 0, extra = 0;
        // Each control record starts on a four-byte boundary, and its creation data is skipped by
        // its stated length, so the next record is found correctly.
        if (!r.AlignDword() || !r.U32(item.style) || !r.U32(item.exStyle) || !r.I16(item.x) || !r.I16(item.y) ||
            !r.I16(item.cx) || !r.I16(item.cy) || !r.U16(item.id) || !r.TextOrOrdinal(item.className, item.classAtom) ||
            !r.TextOrOrdinal(item.text, textOrdinal) || !r.U16(extra) || !r.Skip(extra))
            return Fail(error, "a control of the template is truncated");
        out.items.push_back(std::move(item));
    }
    return true;
}

bool LoadDialogTemplate(uint32_t id, DialogTemplate& out, std::string* error)
{
    plat::ResourceBytes bytes;
    if (!plat::FindResource(plat::kResourceDialog, id, bytes))
        return Fail(error, "no such dialog");
    return ParseDialogTemplate(bytes.data, bytes.size, out, error);
}
