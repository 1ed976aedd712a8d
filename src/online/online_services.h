// The online service client's part of the main window's messages: the end of a host look-up and the events of
// its socket, delivered on the main thread. Until the client is built nothing waits for them.
#pragma once
#include <cstdint>

// A host look-up ended (first: the first of the two look-up messages).
void OnlineConnect(uintptr_t handle, bool noError, bool first);
// A socket event; eventAndError: the event in the low word, the error in the high word.
void OnlineOnSocketEvent(uintptr_t socket, uint32_t eventAndError, bool noError);
