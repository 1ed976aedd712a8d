// Controls that show a caption: the text control base and the static texts (plain, hover and literal).
#pragma once
#include "foundation/string.h"
#include "ui/control.h"

// Text alignment bits of the control state.
constexpr uint32_t kTextStateCentreX = 0x40000000;
constexpr uint32_t kTextStateRight = 0x20000000;
constexpr uint32_t kTextStateBottom = 0x10000000;
constexpr uint32_t kTextStateCentreY = 0x08000000;
constexpr uint32_t kTextStateWrap = 0x02000000;
constexpr uint32_t kTextStateTags = 0x01000000;

class CTextControl : public CControl
{
public:
    int32_t Create(const char* text, uint32_t state, const UiRect& rect, CScheme* look, CDialog* parent, int32_t id,
                   uint32_t creationFlags);

    const char* GetCaption() override { return caption.c_str(); }
    uint32_t GetTextFlags() override;
    const char* GetText() override { return caption.c_str(); }
    int32_t SetText(const char* text) override;

protected:
    CString caption;
};

// A static text: clicks fall through to the dialog.
class CStatic : public CTextControl
{
public:
    // Only the alignments 0 (left), 1 (centre), 2 (right) and 12 (left, no wrap) make a control; 0 otherwise.
    int32_t Create(const char* text, uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);
    CWindow* ChildFromPoint(int32_t, int32_t) override { return nullptr; }
};

// A static text that takes every pointer move.
class CStaticHover : public CStatic
{
public:
    CWindow* ChildFromPoint(int32_t x, int32_t y) override { return CControl::ChildFromPoint(x, y); }
    int32_t OnMouseMove(int32_t, int32_t, uint32_t) override;
};

// A static text that prints "&" as it stands and is never hit.
class CStaticLiteral : public CStatic
{
public:
    int32_t HitTest(int32_t, int32_t) override { return 0; }
    uint32_t GetTextFlags() override;
};
