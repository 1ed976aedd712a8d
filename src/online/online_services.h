// The online service client's part of the main window's messages: the end of a host look-up and the events of
// its socket, delivered on the main thread. Until the client is built nothing waits for them.
#pragma once
#include <cstdint>

// A host look-up ended (first: the first of the two look-up messages).
void OnlineConnect(uintptr_t handle, bool noError, bool first);
// A socket event; eventAndError: the event in the low word, the error in the high word.
void OnlineOnSocketEvent(uintptr_t socket, uint32_t eventAndError, bool noError);

// The local player's result of the game (1 won, 0 lost) for the online service; the client sends it and goes
// back to its channel. Until the client is built the result is only kept.
void OnlineSendGameResult(int32_t won);
// The last result given, -1 for none.
int32_t& OnlinePendingGameResult();
