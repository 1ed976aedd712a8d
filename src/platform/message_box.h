// Message boxes: an error the player must see before the program ends, and questions with OK or Yes and No.
#pragma once

namespace plat {

class Window;

// Writes the caption and text to the standard error stream, then, once the window system runs, shows them in an
// error box and returns when it has been dismissed.
void ShowErrorBox(const char* caption, const char* text);

enum class MessageBoxKind { Ok, YesNo };
enum class MessageBoxAnswer { Ok, Yes, No };

// Shows a modal box over `owner` (or none) and answers the button pressed. When no box can be shown (the window
// system not started, the dummy video driver, or a box refused, for instance for want of its fonts) the text goes to
// the standard error stream with the reason and the answer taken: Ok, or `unshown` for a question (by default
// Yes, the box's default button).
MessageBoxAnswer ShowMessageBox(const char* caption, const char* text, MessageBoxKind kind,
                                const Window* owner = nullptr, MessageBoxAnswer unshown = MessageBoxAnswer::Yes);

} // namespace plat
