/* The built-in platoon script of computer platoons: it also takes on the enemies its leader sees. */
#define COMPUTER_PLATOON 1
#include "platoon.h"
