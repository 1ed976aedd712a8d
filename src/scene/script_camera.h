// The cameras of the three view panes as scripts drive them: placing a camera, starting its move, keeping a
// copy and bringing it back, and the flag that says a script drives it. The scene renderer's cameras complete
// this; until then each entry keeps what was asked.
#pragma once
#include <cstdint>

struct ScriptCameraRecord
{
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0;
    int32_t scriptDriven = 0;
    int32_t moveSteps = 0; // steps of the move under way; 0 none
    int32_t moveDirection = 0;
};

// Entry -1 is the active pane's camera (pane 0 without one); other entries outside 0..2 do nothing.
void SetCameraPosition(float x, float y, float z, float yaw, float pitch, int32_t entry);
// Starts a move over `steps` steps; negative coordinates keep the current value.
void MoveCameraPosition(int32_t steps, float x, float y, float z, float yaw, float pitch, int32_t direction,
                        int32_t entry);
void StoreCameraCopy(int32_t entry);
void RestoreCameraCopy(int32_t entry);
void SetCameraScriptFlag(int32_t entry);
// The record of an entry (-1 the active one); none outside 0..2.
const ScriptCameraRecord* GetScriptCamera(int32_t entry);
void ResetScriptCameras();
