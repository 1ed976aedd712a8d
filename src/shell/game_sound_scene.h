// The running game as the sound update hears it: the current camera and world, the objects of the sectors around
// the viewed point, rain and wind. The shell hands it to the sound system while sound plays.
#pragma once

class CSoundScene;

// The one scene of the session; it reads the session's tables each time it is asked, so it serves every game.
CSoundScene& GameSoundScene();
