/*
 * Builds the six-key light tables from constants: a read-only set of start values, and the
 * writable working set that differs from it only in its fog parameters. Both come from
 * StartValues, so a changed colour reaches the two together. The drop-end and both snowflake
 * tables are computed from the rain-drop colours and need no values of their own.
 */
#include "scene/light_keys.h"

namespace {

constexpr LightKeyTables StartValues()
{
    LightKeyTables t{
        {{0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, {0.25f, 0.25f, 0.25f}, {0.35f, 0.35f, 0.35f},
         {0.35f, 0.35f, 0.35f}, {0.3f, 0.2f, 0.15f}},
        {{0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f}, {0.4f, 0.4f, 0.4f}, {0.75f, 0.75f, 0.6f},
         {0.75f, 0.75f, 0.6f}, {0.65f, 0.4f, 0.35f}},
        {{0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.7f}, {0.7f, 0.7f, 0.7f}, {0.6f, 0.4f, 0.3f}},
        {{0.5f, 0.5f, 0.5f, 48}, {0.5f, 0.5f, 0.5f, 48}, {0.8f, 0.8f, 0.8f, 48}, {1, 1, 1, 56}, {1, 1, 1, 56},
         {0.8f, 0.8f, 0.8f, 48}},
        {},
        {},
        {},
        {2, 2, 4, 4, 4, 2},
        {1, 1, 1.3f, 1, 1, 1},
        {0, 0, 0, -100, -100, 0},
    };
    // The rain-drop colours with alpha 0 (the ends) and 255 (snowflakes).
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 4; ++c) {
            const float rgb = t.rainDrop[k][c];
            // Key 3 holds 1, 1, 1, 56: its snowflake becomes 1, 1, 1, 255, and both ends become 1,
            // 1, 1, 0.
            t.rainDropEnd[k][c] = c < 3 ? rgb : 0.0f;
            t.snowflake[k][c] = c < 3 ? rgb : 255.0f;
            t.snowflakeEnd[k][c] = c < 3 ? rgb : 0.0f;
        }
    return t;
}

// The fog parameters are console values that start at 0; the keys' first reset gives them their start values.
constexpr LightKeyTables ProgramStartValues()
{
    LightKeyTables t = StartValues();
    for (int k = 0; k < 6; ++k)
        t.fogA[k] = t.fogB[k] = t.fogC[k] = 0;
    return t;
}

} // namespace

const LightKeyTables kLightKeyStartValues = StartValues();
// With constinit the values must be ready before any code runs, so static initialisers elsewhere
// can already use the table.
constinit LightKeyTables LightKeys = ProgramStartValues();
