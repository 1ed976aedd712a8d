// The light keys of the day cycle: six keys spread over a game day for each colour and fog parameter. The
// level lighting loader resets them to these start values and reads a level's own; the "Graph." colour commands
// set single keys; the day cycle blends the two keys around the time of day.
#pragma once

struct LightKeyTables
{
    float diffuse[6][3];
    float ambient[6][3];
    float fogColour[6][3];
    // Red, green, blue and alpha on the 0 to 255 scale.
    float rainDrop[6][4];
    float rainDropEnd[6][4];
    float snowflake[6][4];
    float snowflakeEnd[6][4];
    // "Graph.Fog.A0" ... "Graph.Fog.C5": 0 until the keys are first reset.
    float fogA[6];
    float fogB[6];
    float fogC[6];
};

extern LightKeyTables LightKeys;
// The start values of the keys.
extern const LightKeyTables kLightKeyStartValues;
