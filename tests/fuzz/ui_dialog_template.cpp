// The interface's DIALOG template reader, classic and extended, and a dialog made from what it reads: a
// template that lies about its counts or lengths must be refused without reading past its end.
#include "ui/dialog.h"
#include "ui/dialog_template.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DialogResource t;
    ReadDialogResource(data, size, t);
    auto* dialog = new CDialog;
    dialog->CreateFromTemplateBytes(data, size, nullptr);
    dialog->Release();
    return 0;
}
