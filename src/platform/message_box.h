// Message boxes: an error the player must see before the program ends, and questions with OK or Yes and No.
#pragma once

namespace plat {

class Window;

// Shows an error box with the caption and text and returns when it has been dismissed. Without a display
// the text goes to the standard error stream.
void ShowErrorBox(const char* caption, const char* text);

enum class MessageBoxKind { Ok, YesNo };
enum class MessageBoxAnswer { Ok, Yes, No };

// Shows a modal box over `owner` (or none) and answers the button pressed. Without a display that can show it
// the text goes to the standard error stream and the answer is Ok, or No for a question.
MessageBoxAnswer ShowMessageBox(const char* caption, const char* text, MessageBoxKind kind,
                                const Window* owner = nullptr);

} // namespace plat
