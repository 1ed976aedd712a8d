/* The built-in platoon script of computer platoons: it also takes on the enemies its leader sees, on the march,
   and standing those within COMPUTER_PLATOON_GUARD cells (a waiting platoon: the vehicles within
   COMPUTER_PLATOON_POST_GUARD cells of its post). */
#define COMPUTER_PLATOON 1
/* A leader sees a third of a small map: a standing platoon that went for all it saw set out on attacks the
   computer player never decided on, at a base that had just been founded. */
#define COMPUTER_PLATOON_GUARD 16
/* A camp in a corner of the outpost level waits sixteen cells from the outpost in the middle: guarding as far, it
   took on a builder raising a factory beside the outpost's headquarters while its side was to leave the outpost
   alone. Eight cells keep the ground by the camp. */
#define COMPUTER_PLATOON_POST_GUARD 8
#include "platoon.h"
