// CPlayer::IsTransporterAt and CPlayer::GetTransporterArrivalTime (ticks) for a transport centre; least forms
// until the transporter's logistics land: the transporter stands at the current centre of its world part, and
// it is there already.
#pragma once
#include <cstdint>

class CGameObject;
class CPlayer;

bool IsTransporterAt(CPlayer& player, CGameObject* centre);
int32_t GetTransporterArrivalTime(CPlayer& player, CGameObject* centre);
