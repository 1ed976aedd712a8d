// What the simulation asks of the interface the local player uses, other than telling him something (that is
// CPlayerNotifications'): the part his view shows, the layer, the cells and the cell under the mouse that the
// building placement follows, the current selection and the projection of the selection box, the way a design of
// his profile reaches his side, and his profile's name. The simulation owns these questions and includes nothing
// of the interface; the game view answers them and installs its answers at start-up. Without them (a program
// built without the view) the answers are those of no view: no part, no layer, the cursor on cell 0, 0, the
// whole map, one empty selection, no design taken, no name.
#pragma once
#include "foundation/array.h"
#include "foundation/string.h"

#include <cstdint>

class CUnitDesign;
class CWorldPlayer;
struct CPoint3;

class CInterfaceServices
{
public:
    virtual ~CInterfaceServices() = default;

    // CGameView::GetCurrentPlayer: the local player's part that the view shows, none without a view.
    virtual CWorldPlayer* GetCurrentPlayer() = 0;
    // CGameView::SetCurrentPlayer: the view shows the part (none: no part).
    virtual void SetCurrentPlayer(CWorldPlayer* part) = 0;
    // The layer the current view shows: 0 the surface, 1 the tunnel level, -1 none.
    virtual int32_t GetViewLayer() = 0;
    // The map cell under the mouse.
    virtual void GetCursorCell(int32_t& x, int32_t& y) = 0;
    // The inclusive cell rectangle the view shows, kept inside the current player's world.
    virtual void ClampViewToLevel(int32_t rect[4]) = 0;
    // The selection of the current selection group; the caller may purge its dead entries.
    virtual CObjectArray& GetCurrentSelection() = 0;
    // Whether the selection box is the ground under the screen rectangle (ProjectSelection) rather than a
    // rectangle of cells.
    virtual bool GetInterfaceOptionBit8() = 0;
    // Per map row the first and last cell of the ground under the screen rectangle dragged from corner1 to
    // corner2 (cells) with the camera turned by `angle` (256 steps to the turn), kept inside rect (left, top,
    // right, bottom; right and bottom exclusive); -1 for rows without cells.
    virtual void ProjectSelection(const int32_t rect[4], const CPoint3& corner1, const CPoint3& corner2,
                                  int32_t angle, int32_t spans[256][2]) = 0;
    // CGameView::ApplyUnitDesign: a design goes to the local side, through its order queue or, in a network
    // game, as a network command.
    virtual void ApplyUnitDesign(const CUnitDesign& design) = 0;
    // The player name of the current profile: a human player made without a name takes it.
    virtual CString GetProfilePlayerName() = 0;
};

// The installed answers, those of no view when none are installed.
CInterfaceServices& GetInterfaceServices();
void InstallInterfaceServices(CInterfaceServices* services);
