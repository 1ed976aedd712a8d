// The least of the game dialogs that the game view opens, switches and ends: each knows its window kind and
// what it was opened with, and stays open until ended. Their pages come with the dialogs' own code; until then
// opening one shows nothing and only counts. The save and load dialog is the real one.
#pragma once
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

// Window kinds 12 (the research list) and 14 (the research tree), each on a research page.
class CResearchDialog : public CGameDialog
{
public:
    static constexpr int32_t kKind = 12;
    explicit CResearchDialog(int32_t page) : CGameDialog(kKind), page(page) {}
    int32_t GetPage() const { return page; }
    // Set while the dialog must not close (a choice is being made in it).
    int32_t RefusesToClose() const { return refuse; }
    int32_t refuse = 0;

private:
    int32_t page;
};

class CResearchTreeWindow : public CGameDialog
{
public:
    static constexpr int32_t kKind = 14;
    explicit CResearchTreeWindow(int32_t page) : CGameDialog(kKind), page(page) {}
    int32_t GetPage() const { return page; }
    int32_t RefusesToClose() const { return refuse; }
    int32_t refuse = 0;

private:
    int32_t page;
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

// The other kinds: 15 side colour, 16 alliances, 23 change of unit script.
constexpr int32_t kSideColourDialogKind = 15;
constexpr int32_t kAllianceDialogKind = 16;
constexpr int32_t kChangeScriptDialogKind = 23;
