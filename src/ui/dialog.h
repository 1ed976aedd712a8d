// CDialog: the top-level window of the interface. It owns its items (controls), talks to its owner through a
// dialog procedure, is built from the program's DIALOG templates or from a style and rectangle, runs modal or
// modeless in the window manager's top-level list, and can slide in from and out to an edge of the screen.
#pragma once
#include "foundation/string.h"
#include "ui/window.h"

#include <cstdint>
#include <vector>

class CControl;
class CDialog;

using DialogProc = int32_t (*)(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

// Dialog state bits.
constexpr uint32_t kDialogVisualMask = 0x3FFF;
constexpr uint32_t kDialogHidden = 0x4000;
constexpr uint32_t kDialogOpen = 0x8000;
constexpr uint32_t kDialogModal = 0x10000;
constexpr uint32_t kDialogPausedGame = 0x20000;
constexpr uint32_t kDialogSlides = 0x40000;
constexpr uint32_t kDialogVertical = 0x80000;
constexpr uint32_t kDialogInterfaceMode = 0x200000;
constexpr uint32_t kDialogCapture = 0x400000;
constexpr uint32_t kDialogFocusRequest = 0x800000;

// Dialog style bits.
constexpr uint32_t kDialogStylePixels = 0x1;
constexpr uint32_t kDialogStyleRun = 0x20;
constexpr uint32_t kDialogStyleFont = 0x40;
constexpr uint32_t kDialogStyleSlide = 0x100;
constexpr uint32_t kDialogStyleCentre = 0x400;
constexpr uint32_t kDialogStyleCentreSize = 0x800;
constexpr uint32_t kDialogStyleScreen = 0x10000;
constexpr uint32_t kDialogStyleSizingFrame = 0x40000;
constexpr uint32_t kDialogStyleFrameless = 0x400000;
constexpr uint32_t kDialogStyleBorder = 0x800000;
constexpr uint32_t kDialogStyleVisible = 0x10000000;

// Looks of the current look set that dialogs and controls use by number.
constexpr int32_t kLookDialog = 0;
constexpr int32_t kLookStatic = 2;
constexpr int32_t kLookButton = 3;
constexpr int32_t kLookCheckBox = 4; // also gives the dialog unit
constexpr int32_t kLookRadio = 5;
constexpr int32_t kLookGroupBox = 7;
constexpr int32_t kLookSlider = 15;

// A template is named by text or by number.
struct TemplateName
{
    TemplateName(const char* text) : name(text) {}
    TemplateName(uint32_t number) : id(number) {}
    TemplateName(int number) : id(uint32_t(number)) {}
    const char* name = nullptr;
    uint32_t id = 0;
};

// The dialog unit in pixels (width, height of look 4); 8 when the look has no fixed size, so a unit is a pixel.
void GetDialogUnit(int32_t& w, int32_t& h);
// Plays the interface sound of a look's element for a visual state (its property word 1), if it has one.
void PlayLookSound(CScheme* look, int32_t visualState);
// Scales a rectangle from dialog units.
UiRect DialogUnitsToPixels(const UiRect& rect);

class CDialog : public CWindow
{
public:
    CDialog() = default;
    CDialog(const TemplateName& name, CScheme* look);
    CDialog(uint32_t style, const UiRect& rect, CScheme* look);
    ~CDialog() override;

    int32_t Create(uint32_t style, const UiRect& rect, CScheme* look);
    int32_t CreateFromTemplate(const TemplateName& name, CScheme* look);
    // The same from template bytes (the resource's contents).
    int32_t CreateFromTemplateBytes(const uint8_t* data, size_t size, CScheme* look);

    int32_t Close() override;
    int32_t IsOpen() override { return (state & kDialogOpen) ? 1 : 0; }
    CWindow* GetChild(int32_t index) override;
    int32_t IsExclusive() override { return (state & kDialogInterfaceMode) ? 1 : 0; }
    int32_t GetVisualState() override { return (state & kDialogHidden) ? -1 : int32_t(state & kDialogVisualMask); }
    CWindow* ChildFromPoint(int32_t x, int32_t y) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnClick(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;
    int32_t OnFocus(int32_t gained) override;
    int32_t OnTimer(uint32_t frame) override;
    CWindow* GetFocusChild(int32_t* capture) override;
    void SetFocusChild(CWindow* child, int32_t capture) override;
    int32_t IsDialog() override { return 1; }

    virtual int32_t HandleHotkey(int32_t character);
    virtual int32_t GetKind() { return 0; }
    // 0 hides, anything else shows; answers whether the dialog was visible.
    virtual int32_t Show(int32_t command);
    virtual CControl* GetItem(int32_t id);
    virtual int32_t SendMessage(uint32_t message, int32_t wparam, int32_t lparam);

    // 1, or 2 when the dialog is not created or refused message 1.
    int32_t Run(DialogProc procedure, int32_t parameter, int32_t modal, int32_t interfaceMode);
    // 1 when ended now; 0 when not open or when a slide-out was started instead.
    int32_t EndDialog(int32_t result);
    void SetSlide(int32_t vertical, int32_t rest, int32_t away);
    void SlideTo(int32_t x, int32_t y, int32_t edge);
    UiRect GetRestRect();
    int32_t AddItem(CControl* control);
    void RemoveItem(CControl* control);
    void AdoptItems(CDialog& other);
    CControl* FindGroupStart(CControl* control, int32_t* index);
    void CloseItems();

    int32_t GetItemTextBuf(int32_t id, char* buffer, int32_t length);
    int32_t GetItemText(int32_t id, CString& out);
    void SetItemText(int32_t id, const char* text);
    void SetItemTextString(int32_t id, const CString& text);

    static int32_t DefaultProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    const std::vector<CControl*>& Items() const { return items; }
    uint32_t GetStyle() const { return style; }
    uint32_t GetDialogState() const { return state; }
    const CString& GetTitle() const { return title; }
    int32_t SlidePhase() const { return int32_t(state >> 24); }
    int32_t RestPosition() const { return restPosition; }
    int32_t AwayPosition() const { return awayPosition; }
    // A message box that paused the game resumes it when a button ends it.
    void MarkPausedGame() { state |= kDialogPausedGame; }
    // Where a message box keeps its caller's result variable.
    int32_t* resultVariable = nullptr;

protected:
    void SetState(uint32_t bits, bool on)
    {
        if (on)
            state |= bits;
        else
            state &= ~bits;
    }
    void SetPhase(int32_t phase) { state = (state & 0x00FFFFFF) | (uint32_t(phase) & 0xFF) << 24; }
    // The slide table of the look: count and percentages; false without one.
    bool SlideTable(const uint32_t*& percentages, int32_t& count) const;
    int32_t SlidePosition(int32_t percentage) const;
    int32_t AxisPosition() const { return (state & kDialogVertical) ? rect.top : rect.left; }
    void MoveAxisTo(int32_t position);
    void SlideStep();
    void UpdateInterfaceMode();
    int32_t RouteMouse(uint32_t message, int32_t x, int32_t y, uint32_t flags,
                       int32_t (CWindow::*handler)(int32_t, int32_t, uint32_t));
    // Creation's common end: slide bit, open and hidden, then showing the visible style.
    void FinishCreate(int32_t edge);
    UiRect WindowRectFromTemplate(const UiRect& source, CScheme* look) const;

    CString title;
    uint32_t style = 0;
    DialogProc procedure = nullptr;
    int32_t restPosition = 0;
    int32_t awayPosition = 0;
    uint32_t state = 0;
    int32_t result = 0;
    CControl* focusItem = nullptr;
    std::vector<CControl*> items; // counted, in creation order

    friend class CControl;
};
