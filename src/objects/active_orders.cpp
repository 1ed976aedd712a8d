// Orders reaching an active object: unit orders acknowledged by voice and carried out at once, recorded, or
// played one after the other from the object's own queue, optionally in a cycle; queue control codes; and
// codes that go straight to the object.
#include "objects/active.h"
#include "players/object_list.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <utility>

namespace {

enum : int32_t {
    kCodeStartRecording = 242,
    kCodeStop = 243,
    kCodeRun = 244,
    kCodePlay = 245,
    kCodeStop2 = 246,
    kCodeRepeat = 247,
};

// The talk kind with which a unit acknowledges an order; -1 silent.
int32_t AcknowledgementKind(int32_t code)
{
    switch (code) {
    case 7:
    case 25:
        return 1;
    case 8:
    case 9:
        return 2;
    case 47:
        return -1;
    default:
        return 3;
    }
}

} // namespace

// The new order is referenced before the old one is released, so setting the same order again is
// harmless. Null simply clears the slot.
void CActive::SetNextOrder(COrder* order)
{
    if (order)
        order->AddRef();
    ReleaseRef(std::exchange(nextOrder, order));
}

// Returns 0 for a null order or an unknown code, 1 for one that was queued or changed the queue
// state, and otherwise what ExecuteOrder returns.
int32_t CActive::AcceptOrder(COrder* order)
{
    if (!order)
        return 0;
    const int32_t code = order->code;
    if (code >= 5 && code <= 124) {
        const int32_t kind = AcknowledgementKind(code);
        if (kind != -1)
            PlayVoice(kind);
        // With neither recording nor playing on, a new order replaces everything: the queue is
        // emptied and the order is carried out now. The object holds a reference to itself
        // meanwhile, in case carrying it out drops the last other one.
        if (!(queueFlags & (kQueueRecording | kQueuePlaying))) {
            queueIndex = -1;
            EmptyOrderQueue();
            queueFlags &= ~kQueueRunning;
            AddRef();
            const int32_t result = ExecuteOrder(order);
            Release();
            return result;
        }
        // While recording, orders are only collected; the run code starts them.
        if (queueFlags & kQueueRecording) {
            AppendObject(orderQueue, order);
            return 1;
        }
        if (orderQueue.IsEmpty()) {
            queueFlags |= kQueueRunning;
            AppendObject(orderQueue, order);
            if (IsBusy()) {
                // A busy object finishes what it is doing first: -2 makes OnOrderDone start entry
                // 0 when the present order ends.
                queueIndex = -2;
            } else {
                queueIndex = 0;
                SetNextOrder(static_cast<COrder*>(orderQueue[0]));
            }
            return 1;
        }
        AppendObject(orderQueue, order);
        // The queue had run to its end but still holds the finished orders, so play goes on at the
        // new one: after three finished orders the fourth starts at index 3.
        if (queueIndex == -1) {
            queueFlags |= kQueueRunning;
            queueIndex = orderQueue.GetSize() - 1;
            SetNextOrder(static_cast<COrder*>(orderQueue[queueIndex]));
        }
        return 1;
    }
    if (code >= 248 && code <= 276)
        return ExecuteOrder(order);
    switch (code) {
    case kCodeStartRecording:
        // Starting again during a recording keeps what has been collected so far.
        if (!(queueFlags & kQueueRecording)) {
            EmptyOrderQueue();
            queueIndex = -1;
            queueFlags = kQueueRecording;
        }
        return 1;
    case kCodeStop:
    case kCodeStop2:
        queueFlags &= ~(kQueueRecording | kQueuePlaying);
        return 1;
    case kCodeRun:
        if (orderQueue.IsEmpty()) {
            queueFlags &= ~kQueueRunning;
        } else {
            queueIndex = 0;
            queueFlags &= ~(kQueueRecording | kQueuePlaying);
            queueFlags |= kQueueRunning;
            SetNextOrder(static_cast<COrder*>(orderQueue[0]));
        }
        return 1;
    case kCodePlay:
        if (queueFlags & kQueuePlaying)
            return 1;
        // A queue that is under way is kept and simply accepts more orders from now on.
        if (queueIndex != -1) {
            queueFlags &= ~kQueueRecording;
            queueFlags |= kQueuePlaying;
        } else if (IsBusy()) {
            queueIndex = -2;
            queueFlags = kQueuePlaying;
        } else {
            EmptyOrderQueue();
            queueFlags = kQueuePlaying;
        }
        return 1;
    case kCodeRepeat:
        queueFlags &= ~(kQueueRecording | kQueuePlaying);
        queueFlags |= kQueueRepeat;
        return 1;
    default:
        return 0;
    }
}

// Advances the queue when an order ends. A member of a platoon passes the report on and leaves its
// own queue alone.
void CActive::OnOrderDone(COrder* order, int32_t keep)
{
    if (platoon) {
        platoon->OnOrderDone(order, keep);
        return;
    }
    if (!(queueFlags & kQueueRunning) || queueIndex == -1 || queueIndex >= orderQueue.GetSize())
        return;
    if (queueIndex == -2) {
        if (!orderQueue.IsEmpty()) {
            queueIndex = 0;
            SetNextOrder(static_cast<COrder*>(orderQueue[0]));
        }
        return;
    }
    // A report about any order but the current entry is ignored, so it cannot skip an entry.
    if (queueIndex < 0 || orderQueue[queueIndex] != order)
        return;
    // A cycle drops an order that is not to be kept, and the next one slides into its index: with
    // A and B queued and A dropped, index 0 is now B. In the other cases the entry stays and the
    // index moves on.
    if (keep == 0 && (queueFlags & kQueueRepeat))
        RemoveObjectAt(orderQueue, queueIndex);
    else
        ++queueIndex;
    if (queueIndex >= orderQueue.GetSize()) {
        if (!(queueFlags & kQueueRepeat)) {
            queueIndex = -1;
            // The finished orders remain in the queue; only the index and the running flag show
            // that it has stopped.
            queueFlags &= ~kQueueRunning;
        } else if (orderQueue.IsEmpty()) {
            queueIndex = -1;
            queueFlags &= ~(kQueueRunning | kQueueRepeat);
        } else {
            queueIndex = 0;
            SetNextOrder(static_cast<COrder*>(orderQueue[0]));
        }
        return;
    }
    SetNextOrder(static_cast<COrder*>(orderQueue[queueIndex]));
}
