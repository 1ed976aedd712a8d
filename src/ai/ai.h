// What the computer player subsystem offers.
#pragma once

#include "ai/ai_analysis.h" // CAIAnalysis: a side's role designs, weapon choice and research choice
