/* The built-in platoon script of computer platoons: it also takes on the enemies its leader sees, on the march,
   and standing those within COMPUTER_PLATOON_GUARD cells (a waiting platoon: the vehicles within that of its post). */
#define COMPUTER_PLATOON 1
/* A leader sees a third of a small map: a standing platoon that went for all it saw set out on attacks the
   computer player never decided on, at a base that had just been founded. */
#define COMPUTER_PLATOON_GUARD 16
#include "platoon.h"
