// How the interface writes a side's name: the race's default when its player gave none, and, where the text is
// drawn with colour codes, in the side's colour with any "<" of the name kept from opening a code.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CPlayer;

// An empty name becomes "translatePlayerNameAUR" (race 1), "translatePlayerNameSEL" (race 3) or
// "translatePlayerNameKOR" (race 2 and any other race), translated; any other name stays.
void ApplyDefaultPlayerName(CString& name, int32_t race);
// The side's name as a list row shows it (plain text): its own or its race's default.
CString PlayerListName(const CPlayer& player);
// The side's name for a text drawn with colour codes: every "<" of it escaped as chat escapes it ("<<>"), so
// that a name a peer chose cannot open a colour or layout code, then wrapped in the side's colour.
CString ColouredPlayerName(const CPlayer& player);
// "translateRaceAUR", "translateRaceKOR" or "translateRaceSEL" by race; empty for any other race.
const char* RaceTextKey(int32_t race);
