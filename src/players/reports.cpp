// The voice and sound reports of a side. Talks are heard only by the local player, on the part that is shown;
// reports asked again too soon are dropped, and delayed talks are spaced three seconds apart.
#include "objects/game_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/tick_services.h"
#include "sound/play_requests.h"

#include <vector>

namespace {

// Whether a talk may look for another part to speak it; every talk may until a switch says otherwise.
bool TalkEnabled(int32_t talk)
{
    return talk >= 0 && talk < CReportThrottle::kTalks;
}

// The logs of talks asked and spoken keep the latest ones only: a long game must not grow them without end.
void Remember(std::vector<int32_t>& log, int32_t talk)
{
    constexpr size_t kKept = 256;
    if (log.size() >= kKept)
        log.erase(log.begin(), log.begin() + std::ptrdiff_t(log.size() - kKept + 1));
    log.push_back(talk);
}

} // namespace

void CWorldPlayer::PlaySoundReport(CSoundHandle* soundSet, int32_t report, int32_t variant)
{
    if (report == -1 || !soundSet || !reportTimers.AllowReport(report))
        return;
    PlayReportSound(soundSet, report, variant);
}

void CWorldPlayer::PlaySoundReportAt(CSoundHandle* soundSet, int32_t report, const CPoint3& where, int32_t variant)
{
    if (report == -1 || !soundSet || !reportTimers.AllowReport(report))
        return;
    if (owner)
        owner->AddReportPosition(where);
    PlayReportSound(soundSet, report, variant);
}

CWorldPlayer* CWorldPlayer::FindSpeaker(int32_t talk)
{
    if (view)
        return this;
    if (!TalkEnabled(talk) || !owner || !owner->isLocal)
        return nullptr;
    for (int32_t w = 0; w < 4; ++w)
        if (CWorldPlayer* part = owner->GetWorldPlayer(w); part && part->view)
            return part;
    return nullptr;
}

void CWorldPlayer::Speak(int32_t talk)
{
    Remember(talksSpoken, talk);
    if (voice)
        PlayUnitTalk(voice, talk);
}

void CWorldPlayer::PlayTalkFrom(int32_t talk, const CPoint3* where, int32_t delayed)
{
    Remember(talksPlayed, talk);
    CWorldPlayer* speaker = FindSpeaker(talk);
    if (!speaker || !speaker->reportTimers.AllowTalk(talk))
        return;
    if (where && owner)
        owner->AddReportPosition(*where);
    const int32_t now = int32_t(CurrentGameTick());
    if (delayed) {
        const int32_t due = 3 * GetGameRate() + speaker->lastTalkTick;
        if (now < due) {
            speaker->pendingTalks.Add(PendingTalk{talk, due - now});
            return;
        }
    }
    speaker->lastTalkTick = now;
    speaker->Speak(talk);
}

void CWorldPlayer::PlayTalk(int32_t talk, int32_t delayed)
{
    PlayTalkFrom(talk, nullptr, delayed);
}

void CWorldPlayer::PlayTalkAt(int32_t talk, const CPoint3& where, int32_t delayed)
{
    PlayTalkFrom(talk, &where, delayed);
}

void CWorldPlayer::PlayPendingTalks()
{
    // A talk queued with d ticks left plays at the (d + 1)-th update, without a rate test.
    for (int32_t i = 0; i < pendingTalks.GetSize();) {
        const bool due = pendingTalks[i].ticksLeft <= 0;
        --pendingTalks[i].ticksLeft;
        if (!due) {
            ++i;
            continue;
        }
        const int32_t talk = pendingTalks[i].talk;
        for (int32_t j = i; j + 1 < pendingTalks.GetSize(); ++j)
            pendingTalks[j] = pendingTalks[j + 1];
        pendingTalks.SetSize(pendingTalks.GetSize() - 1, -1, false);
        Speak(talk);
    }
}
