#include "setup/dialog_template.h"

#include "platform/resource.h"

namespace {

class TemplateReader
{
public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool U16(uint16_t& v)
    {
        if (size_ < 2 || pos_ > size_ - 2)
            return false;
        v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool I16(int16_t& v)
    {
        uint16_t u = 0;
        if (!U16(u))
            return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint16_t lo = 0, hi = 0;
        if (!U16(lo) || !U16(hi))
            return false;
        v = lo | uint32_t(hi) << 16;
        return true;
    }
    // A zero-terminated UTF-16 text, kept as Western code-page bytes (others become '?').
    bool Text(std::string& out)
    {
        out.clear();
        for (;;) {
            uint16_t unit = 0;
            if (!U16(unit))
                return false;
            if (unit == 0)
                return true;
            out += unit < 256 ? static_cast<char>(unit) : '?';
        }
    }
    // A text or 0xFFFF and an ordinal.
    bool TextOrOrdinal(std::string& text, uint16_t& ordinal)
    {
        text.clear();
        ordinal = 0;
        const size_t start = pos_;
        uint16_t first = 0;
        if (!U16(first))
            return false;
        if (first == 0xFFFF)
            return U16(ordinal);
        pos_ = start;
        return Text(text);
    }
    bool AlignDword()
    {
        const size_t aligned = (pos_ + 3) & ~size_t(3);
        if (aligned > size_)
            return false;
        pos_ = aligned;
        return true;
    }
    bool Skip(size_t n)
    {
        if (n > size_ - pos_)
            return false;
        pos_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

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
    TemplateReader r(data, size);
    uint16_t count = 0;
    if (!r.U32(out.style) || !r.U32(out.exStyle))
        return Fail(error, "the template is truncated");
    if ((out.style & 0xFFFF) == 1 && out.style >> 16 == 0xFFFF)
        return Fail(error, "extended templates are not read here");
    if (!r.U16(count) || !r.I16(out.x) || !r.I16(out.y) || !r.I16(out.cx) || !r.I16(out.cy))
        return Fail(error, "the template is truncated");
    std::string menu, className;
    uint16_t menuId = 0, classId = 0;
    if (!r.TextOrOrdinal(menu, menuId) || !r.TextOrOrdinal(className, classId) || !r.Text(out.caption))
        return Fail(error, "the template's names are truncated");
    if (out.style & kDialogSetFont) {
        if (!r.U16(out.pointSize) || !r.Text(out.faceName))
            return Fail(error, "the template's font is truncated");
    }
    out.items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        uint16_t textOrdinal = 0, extra = 0;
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
