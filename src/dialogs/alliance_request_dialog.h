// The least of the alliance-request dialog that the game view opens when another side asks the local side for
// an alliance: it knows the asking side and is open until answered or ended. The dialog's page and its answer
// buttons come with the dialogs' code.
#pragma once
#include "ui/dialog.h"

#include <cstdint>

class CAllianceRequestDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 17;

    int32_t GetKind() override { return kKind; }
    void SetRequestingSide(int32_t side);
    int32_t GetRequestingSide() const { return requestingSide; }
    // Shown over the game view until ended.
    void Open();

    // The dialog's shared state, released when a world leaves and with the game view.
    static void ReleaseStatic();
    static int32_t OpenCount();

private:
    int32_t requestingSide = -1;
};
