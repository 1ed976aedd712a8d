// A window whose state, caption, text flags and caret the tests set directly, with plain children.
#pragma once
#include "ui/window.h"

#include <string>
#include <vector>

// Answers the window base's virtual queries from plain fields and reports the events it receives,
// so tests can steer and watch a window without real controls. Its handlers count calls or append
// the window's name with a suffix such as ":down" to a log that several windows can share, which
// shows the order of calls across them. Drawing still runs the base class. The children and the
// log are borrowed pointers, so the test keeps them alive.
class TestWindow : public CWindow
{
public:
    int32_t state = 0;
    std::string caption;
    bool hasCaption = false;
    uint32_t textFlags = 0;
    uint32_t caret = 0;
    uint32_t layer = 0;
    int32_t exclusive = 0;
    int32_t moveAnswer = 0;
    int32_t keyAnswer = 0;
    std::vector<CWindow*> children;
    std::vector<std::string>* log = nullptr;
    std::string name;
    int32_t draws = 0;
    int32_t focusCalls = 0;
    int32_t closes = 0;

    // Keeps an empty caption apart from none: GetCaption answers null until the first call here,
    // and afterwards a string, even an empty one.
    void SetCaption(const std::string& text)
    {
        caption = text;
        hasCaption = true;
    }
    int32_t GetVisualState() override { return state; }
    const char* GetCaption() override { return hasCaption ? caption.c_str() : nullptr; }
    uint32_t GetTextFlags() override { return textFlags; }
    uint32_t GetCaretInfo() override { return caret; }
    uint32_t GetLayer() override { return layer; }
    int32_t IsExclusive() override { return exclusive; }
    CWindow* GetChild(int32_t index) override
    {
        // A negative or too large index answers null instead of reading outside the vector.
        return index >= 0 && size_t(index) < children.size() ? children[size_t(index)] : nullptr;
    }
    void Draw(uint32_t flags) override
    {
        ++draws;
        // Logged ahead of the base call, so anything that call logs comes after this window's own
        // name.
        if (log != nullptr)
            log->push_back(name);
        CWindow::Draw(flags);
    }
    int32_t Close() override
    {
        ++closes;
        return 1;
    }
    int32_t OnMouseMove(int32_t, int32_t, uint32_t) override
    {
        if (log != nullptr)
            log->push_back(name + ":move");
        return moveAnswer;
    }
    int32_t OnLButtonDown(int32_t, int32_t, uint32_t) override
    {
        if (log != nullptr)
            log->push_back(name + ":down");
        return 5;
    }
    int32_t OnKeyDown(int32_t, uint32_t) override
    {
        if (log != nullptr)
            log->push_back(name + ":key");
        return keyAnswer;
    }
    int32_t OnFocus(int32_t gained) override
    {
        ++focusCalls;
        if (log != nullptr)
            log->push_back(name + (gained ? ":focus" : ":blur"));
        return 0;
    }
};
