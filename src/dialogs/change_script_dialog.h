// The dialog that gives the selected units or platoons another unit script: it lists the unit scripts that at
// least one selected object may take, each once, preselects the script they all run already, and on OK orders
// the chosen one for the selection.
#pragma once
#include "ui/dialog.h"

#include <array>
#include <cstdint>
#include <vector>

struct UnitScriptFile;

using ScriptIdentity = std::array<uint8_t, 16>;

// Ids of the dialog's template (resource 159).
constexpr int32_t kChangeScriptTemplate = 159;
constexpr int32_t kChangeScriptList = 1374;
constexpr int32_t kChangeScriptTitle = 1375;

// A selected object as the list sees it: the identity of the script it runs and the script kind it may take
// (0: none, so no script is offered for it).
struct ScriptedObjectView
{
    ScriptIdentity identity{};
    uint32_t kind = 0;
};

// What the list shows for a selection.
struct ScriptChoice
{
    std::vector<int32_t> listed; // indexes into the scripts, in list order
    int32_t initialIndex = -1;   // list index of the script every object runs; -1 none found, -2 they differ
};
ScriptChoice ChooseScripts(const std::vector<UnitScriptFile>& scripts, const std::vector<ScriptedObjectView>& objects);

class CChangeScriptDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 23;
    int32_t GetKind() override { return kKind; }

    // Builds the dialog from its template, runs it modal in the middle of the free screen area; 1.
    int32_t Open();
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
    void OnInit();

    const std::vector<ScriptIdentity>& Identities() const { return identities; }
    int32_t InitialIndex() const { return initialIndex; }

private:
    void OnOk();

    std::vector<ScriptIdentity> identities;
    int32_t initialIndex = -1;
};
