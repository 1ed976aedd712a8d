// CResearchTreeTip: the tool-tip of a research tree node, which makes its text again (and fits its size to it)
// only when the node's values changed since the text was made.
#pragma once
#include "foundation/string.h"
#include "ui/tool_tip.h"

struct ResearchTreeNode;

// The translated name; unless researched, the cost and the time still needed; the queue state when queued.
void FormatResearchTreeTip(const ResearchTreeNode& node, CString& out);

class CResearchTreeTip : public CToolTip
{
public:
    explicit CResearchTreeTip(ResearchTreeNode* node) : node(node) {}
    ~CResearchTreeTip() override;
    const char* GetCaption() override { return text.c_str(); }
    int32_t OnTimer(uint32_t time) override;
    // Attached to the node's button (mode 0) with its text made now.
    int32_t AttachTo(CControl* button);
    // The text again when the node is dirty; 1 when it was made again.
    int32_t RefreshText();
    // How many times the text was made, for seeing that clean nodes are left alone.
    int32_t textsMade = 0;

private:
    ResearchTreeNode* node; // not counted: the window owns the nodes and closes its tips first
    CString text;
};
