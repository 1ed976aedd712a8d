// Tool-tip and label texts broken into lines that fit a pixel width. The text is changed in place.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CScheme;
struct CBitmapFont;

// Measures with the first font of the look (no font: every width 0). A text that fits is left as it is and
// answers 1; otherwise it is trimmed, split at blanks and refilled word by word, a line break inside a word
// always starting a new line. After maxLines lines (-1: no limit) the remaining words join the last line.
// layoutFlag not 0 measures with the text tags interpreted. Answers the line count.
int32_t WrapText(CString& text, int32_t maxWidth, CScheme* look, int32_t maxLines, int32_t layoutFlag);
// The same with the font given (none: every width 0).
int32_t WrapTextInFont(CString& text, int32_t maxWidth, const CBitmapFont* font, int32_t maxLines, int32_t layoutFlag);
// A label cuts what its lines hold beyond its width: after wrapping, a line still too wide (one long word) is
// broken inside, after a hyphen it has or before one added, so that every piece fits; a single character wider
// than the width stays as it is. A line fits when its letters do: the half blank and the shadow that a measure
// counts after them may run past the width. Plain texts only (no text tags). Answers the line count.
int32_t BreakWideWords(CString& text, int32_t maxWidth, CScheme* look);
int32_t BreakWideWordsInFont(CString& text, int32_t maxWidth, const CBitmapFont* font);
// The font a look measures its text with: its first state's font, or none.
const CBitmapFont* LookFont(CScheme* look);
