// The test programs' heavy headers, parsed once for all of them.
#include "engine_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
