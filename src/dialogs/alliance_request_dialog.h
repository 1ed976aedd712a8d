// The question another side's alliance offer puts to the local side: agree or reject, answered by an order that
// every machine applies at the same turn.
#pragma once
#include "ui/dialog.h"

#include <cstdint>

// Ids of the dialog's template.
constexpr int32_t kAllianceRequestTemplate = 151;
constexpr int32_t kAllianceRequestAgree = 1305;
constexpr int32_t kAllianceRequestReject = 2;
constexpr int32_t kAllianceRequestText = 1306;

class CAllianceRequestDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 17;

    int32_t GetKind() override { return kKind; }
    // Asks on behalf of the requesting side; built from its template and shown in the middle of the free area.
    void Open(int32_t requester);
    int32_t GetRequestingSide() const { return requestingSide; }
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

private:
    void Fill();
    void Answer(uint8_t agree);

    int32_t requestingSide = -1;
};
