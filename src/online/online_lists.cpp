// Chat texts wrapped into list boxes, as the online screens show them.
#include "online/online_services.h"

#include "panels/wrap_text.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"

namespace {

// Room the list box's frame and scroll bar take from its width.
constexpr int32_t kListMargin = 24;

int32_t TextWidth(const CBitmapFont* font, const std::string& text)
{
    int32_t width = 0;
    if (font)
        for (unsigned char c : text)
            width += font->Width(c);
    return width;
}

} // namespace

int32_t AddWrappedListText(CListBox* list, const char* text, int32_t indent)
{
    if (!list || !text)
        return 0;
    const CBitmapFont* font = InterfaceTables.fonts.empty() ? nullptr : InterfaceTables.fonts[0];
    const UiRect& rect = list->GetRect();
    const int32_t width = std::max(1, rect.right - rect.left - kListMargin);
    const std::string whole = text;
    // The continuation lines stand under the text after the speaker's "name: ", unless that takes too much.
    std::string blanks;
    const size_t colon = whole.find(':');
    if (indent && colon != std::string::npos && colon + 1 < whole.size() && font) {
        const size_t upTo = colon + 1 + (whole[colon + 1] == ' ' ? 1 : 0);
        const int32_t space = std::max(1, font->SpaceWidth());
        const int32_t count = std::max(1, TextWidth(font, whole.substr(0, upTo)) / space);
        if (count * space <= width * 2 / 5)
            blanks.assign(size_t(count), ' ');
    }
    CString wrapped = text;
    WrapTextInFont(wrapped, width, font, -1, 0);
    std::string lines = wrapped.c_str();
    bool first = true;
    for (size_t at = 0; at <= lines.size();) {
        const size_t end = std::min(lines.find('\n', at), lines.size());
        std::string line = lines.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        list->InsertItem(list->GetCount(), ((first ? std::string() : blanks) + line).c_str(), 0);
        first = false;
        at = end + 1;
    }
    return 1;
}
