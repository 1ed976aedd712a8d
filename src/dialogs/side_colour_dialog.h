// The side colour of units: the local side's own colour and those of the other sides, each once; OK orders the
// chosen colour for the selected units that can change theirs.
#pragma once
#include "foundation/array.h"
#include "ui/dialog.h"

#include <cstdint>

// Ids of the dialog's template.
constexpr int32_t kSideColourTemplate = 146;
constexpr int32_t kSideColourList = 1289;

class CSideColourDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 15;

    int32_t GetKind() override { return kKind; }
    void Open();
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    int32_t RowCount() const { return colours.GetSize(); }
    int32_t RowColour(int32_t row) const { return row >= 0 && row < colours.GetSize() ? int32_t(colours[row]) : -1; }

private:
    void Fill();
    void OnOk();

    CDwordArray colours;
};
