// The computer player subsystem: what it offers the rest of the program.
// - CAIPlayer (ai_player.h): the controller of a side on one world: its flag words, records and lists, its saved
//   form, the object events from the side, the think schedule and the placement search.
// - The records it keeps and their saved forms (ai_records.h).
// - CAIAnalysis (ai_analysis.h): a side's role designs, weapon choice and research choice.
#pragma once
#include "ai/ai_analysis.h"
#include "ai/ai_player.h"
#include "ai/ai_records.h"
