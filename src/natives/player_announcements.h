// What the mission natives announce about a side: its elimination, once, in the message window.
#pragma once

class CAIPlayer;

// When the controller is still active: clears that and, unless the game view holds messages back, shows the
// translated elimination message with the side's name.
void AnnouncePlayerEliminated(CAIPlayer* controller);
