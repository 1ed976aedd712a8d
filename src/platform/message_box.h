// A message the player must see before the program ends, shown without an owner window.
#pragma once

namespace plat {

// Shows an error box with the caption and text and returns when it has been dismissed. Without a display
// the text goes to the standard error stream.
void ShowErrorBox(const char* caption, const char* text);

} // namespace plat
