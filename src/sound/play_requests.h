// The play requests of the interface, the players and the console: each turns a sample and a volume setting
// into a voice, and answers 0 while sound is not ready.
#pragma once
#include <cstdint>

class CSoundHandle;
class CSoundSample;

// An interface sound (buttons, dialogs, menus) at half the interface volume.
int32_t PlayInterfaceSound(CSoundSample* sample);
// A unit's talk: a sound of the handle's pack `index`, group 0, at the talk volume; 1 without playing while
// talks are off or silent.
int32_t PlayUnitTalk(CSoundHandle* handle, int32_t index);
// A report: a sound of pack `index`, group `group`, at the report volume.
int32_t PlayReportSound(CSoundHandle* handle, int32_t index, int32_t group);
// "Sound.test": plays a sample looped (owner none, so until the sound stops).
int32_t PlaySoundTest(const char* name);
