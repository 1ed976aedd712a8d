/*
 * Builds a player's display name in steps: PlayerListName fills an empty name with the race
 * default, and ColouredPlayerName escapes that result and then adds the colour.
 */
#include "dialogs/player_names.h"

#include "dialogs/player_colours.h"
#include "foundation/translation.h"
#include "players/player.h"

#include <string>

void ApplyDefaultPlayerName(CString& name, int32_t race)
{
    if (name.c_str()[0] != 0)
        return;
    const char* key = race == 1 ? "translatePlayerNameAUR" : race == 3 ? "translatePlayerNameSEL" : "translatePlayerNameKOR";
    name = Translate(key);
}

CString PlayerListName(const CPlayer& player)
{
    CString name = player.GetName();
    ApplyDefaultPlayerName(name, player.race);
    return name;
}

CString ColouredPlayerName(const CPlayer& player)
{
    const CString plain = PlayerListName(player);
    std::string escaped;
    for (const char* c = plain.c_str(); *c; ++c)
        escaped += *c == '<' ? std::string("<<>") : std::string(1, *c);
    // Escaping comes before wrapping, otherwise the colour code's own "<" would be escaped too.
    // The name "a<b" is "a<<>b" here.
    CString name(escaped.c_str());
    FormatPlayerColour(name, player.colourIndex);
    return name;
}

const char* RaceTextKey(int32_t race)
{
    return race == 1 ? "translateRaceAUR" : race == 2 ? "translateRaceKOR" : race == 3 ? "translateRaceSEL" : "";
}
