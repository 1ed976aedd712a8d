// The two roles' handler sets, and the hand-over of a player message to the current role.
#include "net/net_services.h"

namespace {

int32_t CloseNothing()
{
    return 1;
}

} // namespace

NetRoleHandlers NetHostHandlers()
{
    return NetRoleHandlers{NetHostOnSystemMessage, NetHostOnPlayerMessage, NetHostBuildPacket, NetHostCloseTurn,
                           NetHostRunTurn,         NetHostOnTick,          NetHostOnTimeout};
}

NetRoleHandlers NetClientHandlers()
{
    return NetRoleHandlers{NetClientOnSystemMessage, NetClientOnPlayerMessage, NetClientBuildPacket, CloseNothing,
                           NetClientRunTurn,         NetClientOnTick,          NetClientOnTimeout};
}

int32_t NetDispatchPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender)
{
    CNetSession* s = NetSession();
    NetReader in(body, size);
    const int32_t kind = in.I32();
    if (!in.Ok()) {
        ++s->droppedMessages;
        return 0;
    }
    if (kind == kNetMsgChunk)
        return NetReceiveChunk(body, size, sender);
    if (kind != kNetMsgBundle)
        return s->handlers.onPlayerMessage ? s->handlers.onPlayerMessage(body, size, sender) : 0;
    // Each contained message as if it had come alone; a bundle inside a bundle is not one of ours.
    while (in.Left() > 0) {
        const int32_t length = in.I32();
        if (!in.Ok() || length < 8 || size_t(length - 4) > in.Left()) {
            ++s->droppedMessages;
            return 0;
        }
        const uint8_t* inner = in.Bytes(size_t(length - 4));
        NetReader peek(inner, 4);
        if (peek.I32() == kNetMsgBundle) {
            ++s->droppedMessages;
            continue;
        }
        if (NetReader(inner, 4).I32() == kNetMsgChunk)
            NetReceiveChunk(inner, uint32_t(length - 4), sender);
        else if (s->handlers.onPlayerMessage)
            s->handlers.onPlayerMessage(inner, uint32_t(length - 4), sender);
        // A handler may have swapped the role or ended the session.
        if (!NetSession() || !(NetSessionFlags.load() & kNetGameOpen))
            return 1;
    }
    return 1;
}
