/* The built-in platoon script of human platoons. */
#include "platoon.h"
