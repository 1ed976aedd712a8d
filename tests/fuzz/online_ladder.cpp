// A ladder line's records as the server sends them: whatever the text, the eight columns are filled together
// or not at all, and the title is the kind's.
#include "online/online_services.h"
#include "ui/list_box.h"
#include "ui/text_control.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CStatic* const onlineLadderTitle = new CStatic;
    static CListBox* const onlineLadderColumns[8] = {new CListBox, new CListBox, new CListBox, new CListBox,
                                                     new CListBox, new CListBox, new CListBox, new CListBox};
    static const bool onlineLadderReady = [] {
        OnlineSession().lists[2] = {"ladder", "", "duel"};
        OnlineSession().userName = "Me";
        return true;
    }();
    (void)onlineLadderReady;
    if (size == 0)
        return 0;
    const int32_t kind = int32_t(data[0] % 6);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A kind outside the five changes nothing, so each input starts from empty columns.
    for (CListBox* column : onlineLadderColumns)
        column->ResetContent();
    const int32_t shown = OnlineFillStatisticTable(onlineLadderTitle, onlineLadderColumns, kind, &text);
    const int32_t rows = onlineLadderColumns[0]->GetCount();
    for (CListBox* column : onlineLadderColumns)
        if (column->GetCount() != rows || (!shown && rows != 0))
            std::abort();
    return 0;
}
