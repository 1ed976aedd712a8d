// The online service client's part of the main window's messages: the end of a host look-up and the events of
// its socket, delivered on the main thread; and what the multiplayer layer calls of the client. Until the client
// is built nothing waits for them, and the calls below do the least: no connection exists.
#pragma once
#include <cstdint>
#include <string>

// A host look-up ended (first: the first of the two look-up messages).
void OnlineConnect(uintptr_t handle, bool noError, bool first);
// A socket event; eventAndError: the event in the low word, the error in the high word.
void OnlineOnSocketEvent(uintptr_t socket, uint32_t eventAndError, bool noError);

// The local player's result of the game (1 won, 0 lost, -1 ended without a result) for the online service; the
// client sends it and goes back to its channel. Until the client is built the result is only kept.
void OnlineSendGameResult(int32_t won);
// The last result given, -1 for none.
int32_t& OnlinePendingGameResult();
// Queues one command line to the service; 0 without a connection.
int32_t OnlineSendLine(const std::string& line);
// Announces the hosted game as open or running; 0 when there is no service to tell.
int32_t OnlineAnnounceGame(int32_t running);
// Closes every connection to the service and frees what they hold.
void OnlineCloseAll();
// The name the player logged in with (empty when not logged in).
std::string OnlineUserName();
// This machine's IPv4 address as the service saw it (lowest byte first); 0 without a connection.
uint32_t OnlineLocalAddress();

// The run-time bound libraries the network screens ask for: the socket library answers only once the client's
// socket layer exists (until then the online line stays hidden); the shell's opener is always there. A test may
// make the shell's fail, as on a machine without it.
int32_t LoadSocketEntryPoints();
int32_t LoadShellEntryPoints();
void FreeShellEntryPoints();
void SetShellEntryPointsMissing(bool missing);
