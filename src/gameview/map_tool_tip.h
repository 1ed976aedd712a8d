// CMapToolTip: the game view's hover tool-tip over an own building. A construction site's tip carries a second
// line with the money the site still lacks, kept current while the tip is up.
#pragma once
#include "foundation/string.h"
#include "ui/tool_tip.h"

#include <cstdint>

// "interface.RestMoneyInBuildingTooltip": 0 leaves the money line out.
extern int32_t RestMoneyInBuildingTooltip;

class CMapToolTip : public CToolTip
{
public:
    ~CMapToolTip() override;

    // Keeps the text. With money (a construction site), the console switch on and a hovered object in the view,
    // the tip shows the text, a line feed and "translateBuildingCopulaMoneyShort" with the money the object still
    // lacks. Called before the tip is made; it is made with ShownText.
    virtual void SetText(const char* text, int32_t withMoney);
    // While the money line is shown: a changed amount rewrites the line and fits the tip to it. The tip stays up
    // until the view removes it.
    int32_t OnTimer(uint32_t time) override;
    const char* GetCaption() override { return shown.c_str(); }

    const CString& ShownText() const { return shown; }
    bool ShowsMoney() const { return moneyShown; }

private:
    void Compose();

    CString base;
    CString shown;
    bool moneyShown = false;
    int32_t amount = 0;
};
