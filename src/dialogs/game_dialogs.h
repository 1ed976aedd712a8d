// The least of the game dialogs that the game view opens, switches and ends: each knows its window kind and
// what it was opened with, and stays open until ended. Their pages come with the dialogs' own code; until then
// opening one shows nothing and only counts. The save and load dialog, the research views, the change of unit
// script and the unit designer (src/designer) are real ones.
#pragma once
#include "dialogs/research_dialog.h"
#include "dialogs/research_tree_window.h"
#include "dialogs/save_load_dialog.h"
#include "ui/dialog.h"

#include <cstdint>

class CGameDialog : public CDialog
{
public:
    explicit CGameDialog(int32_t kind) : kind(kind) {}
    int32_t GetKind() override { return kind; }
    // Shown over the game view until ended.
    void Open();
    // How many game dialogs of a kind were opened since the last reset (0 to 31).
    static int32_t OpenedCount(int32_t kind);
    static void ResetCounts();

private:
    int32_t kind;
};

// Window kind 18: give units (mode 0) or money (mode 1) to an ally.
class CGiveToAllyDialog : public CGameDialog
{
public:
    explicit CGiveToAllyDialog(int32_t mode) : CGameDialog(18), mode(mode) {}
    int32_t GetMode() const { return mode; }

private:
    int32_t mode;
};

// The other kinds: 15 side colour, 16 alliances.
constexpr int32_t kSideColourDialogKind = 15;
constexpr int32_t kAllianceDialogKind = 16;
