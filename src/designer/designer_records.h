// What the designer's files read from the database and the current player: record words and the player's
// technology tables.
#pragma once
#include <cstdint>

class CPlayerTechnology;
class CWorldPlayer;

// Word N of a type's record; 0 for no type or an id outside the database.
int32_t DesignerTypeWord(int32_t typeId, int32_t word);
// The game view's current world player and its side's technology tables; none outside a game.
CWorldPlayer* DesignerPlayer();
CPlayerTechnology* DesignerTechnology();
// The shield level type of a family id (its section) at a level; -1 for no family or level.
int32_t ShieldLevelType(int32_t family, int32_t level);
