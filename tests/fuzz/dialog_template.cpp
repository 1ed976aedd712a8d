// Dialog templates come from the program's resources; the reader is checked against any bytes anyway, since a
// template that lies about its counts must not read past its end.
#include "setup/dialog_template.h"
#include "setup/dialog_model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DialogTemplate layout;
    if (ParseDialogTemplate(data, size, layout)) {
        DialogModel dialog(layout);
        dialog.CheckRadio(layout.items.empty() ? 0 : layout.items.back().id);
    }
    return 0;
}
