/*
 * Holds the fixed table of shortcut commands and the keys bound to them, and turns a command code
 * into a key or a readable text. The row index ties things together: kShortcutTable,
 * ShortcutBindings and the lookup that RowOfCommand builds from the table on its first call all
 * use it. A query goes from code to row, from row to binding and, for text, on to FormatShortcut,
 * which translates the key names. A code without a row, an absent binding and key 0 all end as -1
 * or as empty text.
 */
#include "dialogs/shortcut_table.h"

#include "dialogs/key_names.h"
#include "foundation/translation.h"

#include <array>

namespace {

// Keyboard scan codes of the default keys.
constexpr int32_t kKey1 = 0x02;
// The digit codes follow the keyboard row, not the digit: 1 to 9 are 0x02 to 0x0A, each one above
// its digit.
constexpr int32_t kKey2 = 0x03;
constexpr int32_t kKey3 = 0x04;
constexpr int32_t kKey4 = 0x05;
constexpr int32_t kKey5 = 0x06;
constexpr int32_t kKey6 = 0x07;
constexpr int32_t kKey7 = 0x08;
constexpr int32_t kKey8 = 0x09;
constexpr int32_t kKey9 = 0x0A;
// Zero comes after 9 on the keyboard, so its code is 0x0B and not 0x01. The table uses it
// accordingly for the tenth group, the tenth platoon and the last of the editor's brushes.
constexpr int32_t kKey0 = 0x0B;
// The minus and equals keys of the main row; the number pad's minus and plus have codes of their
// own, kKeySUBTRACT and kKeyADD, and are bound to other commands.
constexpr int32_t kKeyMINUS = 0x0C;
constexpr int32_t kKeyEQUALS = 0x0D;
constexpr int32_t kKeyTAB = 0x0F;
constexpr int32_t kKeyQ = 0x10;
constexpr int32_t kKeyW = 0x11;
constexpr int32_t kKeyE = 0x12;
constexpr int32_t kKeyR = 0x13;
constexpr int32_t kKeyT = 0x14;
constexpr int32_t kKeyY = 0x15;
constexpr int32_t kKeyU = 0x16;
// The letter codes follow the rows of the keyboard, so they cannot be computed from the alphabet:
// Q is 0x10, A is 0x1E and Z is 0x2C. The jump from U at 0x16 to P at 0x19 skips two keys that no
// default uses.
constexpr int32_t kKeyP = 0x19;
constexpr int32_t kKeyLBRACKET = 0x1A;
constexpr int32_t kKeyRBRACKET = 0x1B;
// One of the three keys the table uses as a default modifier, with kKeyLSHIFT and kKeyLMENU. All
// three are the left-hand keys; the right-hand ones have different scan codes.
constexpr int32_t kKeyLCONTROL = 0x1D;
constexpr int32_t kKeyA = 0x1E;
constexpr int32_t kKeyS = 0x1F;
constexpr int32_t kKeyD = 0x20;
constexpr int32_t kKeyF = 0x21;
constexpr int32_t kKeyG = 0x22;
constexpr int32_t kKeyH = 0x23;
constexpr int32_t kKeyK = 0x25;
constexpr int32_t kKeyL = 0x26;
constexpr int32_t kKeySEMICOLON = 0x27;
constexpr int32_t kKeyAPOSTROPHE = 0x28;
constexpr int32_t kKeyLSHIFT = 0x2A;
constexpr int32_t kKeyBACKSLASH = 0x2B;
constexpr int32_t kKeyZ = 0x2C;
constexpr int32_t kKeyX = 0x2D;
constexpr int32_t kKeyC = 0x2E;
constexpr int32_t kKeyV = 0x2F;
constexpr int32_t kKeyB = 0x30;
constexpr int32_t kKeyN = 0x31;
constexpr int32_t kKeyM = 0x32;
constexpr int32_t kKeyCOMMA = 0x33;
constexpr int32_t kKeyPERIOD = 0x34;
constexpr int32_t kKeySLASH = 0x35;
constexpr int32_t kKeyMULTIPLY = 0x37;
// The left Alt key. As a modifier it separates commands that share a main key, such as F1 alone in
// row 13 and F1 with Alt in row 12.
constexpr int32_t kKeyLMENU = 0x38;
constexpr int32_t kKeySPACE = 0x39;
// Caps Lock.
constexpr int32_t kKeyCAPITAL = 0x3A;
constexpr int32_t kKeyF1 = 0x3B;
constexpr int32_t kKeyF2 = 0x3C;
constexpr int32_t kKeyF3 = 0x3D;
// F1 to F10 run without a break from 0x3B to 0x44, so F5 is 0x3F; F4 at 0x3E has no constant
// because no default uses it.
constexpr int32_t kKeyF5 = 0x3F;
constexpr int32_t kKeyF6 = 0x40;
constexpr int32_t kKeyF7 = 0x41;
constexpr int32_t kKeyF8 = 0x42;
constexpr int32_t kKeyF9 = 0x43;
constexpr int32_t kKeyF10 = 0x44;
constexpr int32_t kKeyNUMLOCK = 0x45;
// The number pad's codes run by its physical rows from the top, with minus and plus at the row
// ends: 7, 8, 9, minus are 0x47 to 0x4A. A digit therefore cannot be turned into its code by
// adding an offset.
constexpr int32_t kKeyNUMPAD7 = 0x47;
constexpr int32_t kKeyNUMPAD8 = 0x48;
constexpr int32_t kKeyNUMPAD9 = 0x49;
constexpr int32_t kKeySUBTRACT = 0x4A;
constexpr int32_t kKeyNUMPAD4 = 0x4B;
constexpr int32_t kKeyNUMPAD6 = 0x4D;
constexpr int32_t kKeyADD = 0x4E;
constexpr int32_t kKeyNUMPAD2 = 0x50;
constexpr int32_t kKeyNUMPAD0 = 0x52;
constexpr int32_t kKeyDECIMAL = 0x53;
// F11 and F12 do not continue the run of F1 to F10, which ends at 0x44, so a function key's code
// cannot be computed from its number across that break.
constexpr int32_t kKeyF11 = 0x57;
constexpr int32_t kKeyF12 = 0x58;
// From here on the codes belong to extended keys, which carry the plain code plus 0x80. Enter on
// the number pad is 0x1C + 0x80 = 0x9C, which keeps it apart from the main Enter key.
constexpr int32_t kKeyNUMPADENTER = 0x9C;
// Home shares its base code with 7 on the number pad: 0x47 + 0x80 = 0xC7. The same holds for the
// up arrow and 8, 0x48 and 0xC8, so the arrows and the number pad can be bound to different
// commands.
constexpr int32_t kKeyHOME = 0xC7;
constexpr int32_t kKeyUP = 0xC8;
// Page Up; the matching Page Down is kKeyNEXT.
constexpr int32_t kKeyPRIOR = 0xC9;
constexpr int32_t kKeyLEFT = 0xCB;
constexpr int32_t kKeyRIGHT = 0xCD;
constexpr int32_t kKeyEND = 0xCF;
constexpr int32_t kKeyDOWN = 0xD0;
constexpr int32_t kKeyNEXT = 0xD1;
constexpr int32_t kKeyINSERT = 0xD2;
constexpr int32_t kKeyDELETE = 0xD3;

// Each row gives a command code, flags, the translation key of its name, its default key and its
// default modifier, with 0 for none. The numbers at the line ends are the row indexes. Bindings
// are kept by row, so a row inserted in the middle shifts the meaning of those after it. The order
// is not that of the codes: 122 stands in row 79 between 209 and 210. Default keys repeat, as in
// rows 91 and 92, so a key alone does not identify a command, whereas the codes are unique.
const ShortcutRow kShortcutTable[kShortcutRowCount] = {
    {125, 0x3D, "translateShortcutCameraLeft", kKeyLEFT, 0},                       // 0
    {126, 0x3D, "translateShortcutCameraRight", kKeyRIGHT, 0},                     // 1
    {127, 0x3D, "translateShortcutCameraUp", kKeyUP, 0},                           // 2
    {128, 0x3D, "translateShortcutCameraDown", kKeyDOWN, 0},                       // 3
    {129, 0x3D, "translateShortcutCameraZoomIn", kKeyPRIOR, 0},                    // 4
    {130, 0x3D, "translateShortcutCameraZoomOut", kKeyNEXT, 0},                    // 5
    {131, 0x3D, "translateShortcutCameraAngleUp", kKeyEND, 0},                     // 6
    {132, 0x3D, "translateShortcutCameraAngleDown", kKeyHOME, 0},                  // 7
    {133, 0x3D, "translateShortcutCameraRotateLeft", kKeyDELETE, 0},               // 8
    {134, 0x3D, "translateShortcutCameraRotateRight", kKeyINSERT, 0},              // 9
    {135, 0x15, "translateShortcutSave", kKeyF2, kKeyLMENU},                       // 10
    {136, 0x15, "translateShortcutLoad", kKeyF3, kKeyLMENU},                       // 11
    {137, 0x15, "translateShortcutQuickSave", kKeyF1, kKeyLMENU},                  // 12
    {138, 0x15, "translateShortcutConstruction", kKeyF1, 0},                       // 13
    {139, 0x15, "translateShortcutResearch", kKeyF2, 0},                           // 14
    {140, 0x15, "translateShortcutChangeWeapon", kKeyF3, 0},                       // 15
    {141, 0x15, "translateShortcutAlliances", kKeyF5, 0},                          // 16
    {143, 0x15, "translateShortcutGiveMoneyToAlly", kKeyF6, 0},                    // 17
    {146, 0x15, "translateShortcutPowerNetwork", kKeyF9, 0},                       // 18
    {147, 0x15, "translateShortcutCommandSelection", kKeyF10, 0},                  // 19
    {148, 0x15, "translateShortcutExtendedCommandSelection", kKeyF11, 0},          // 20
    {149, 0x15, "translateShortcutTunnelSelection", kKeyF12, 0},                   // 21
    {150, 0x15, "translateShortcutShowLastTalkEvent", kKeySPACE, 0},               // 22
    {151, 0x15, "translateShortcutFollow", kKeyF, 0},                              // 23
    {152, 0x15, "translateShortcutShowSelectedUnit", kKeyNUMPAD0, 0},              // 24
    {153, 0x35, "translateShortcutShowNorth", kKeyDECIMAL, 0},                     // 25
    {154, 0x15, "translateShortcutPause", kKeyNUMLOCK, 0},                         // 26
    {155, 0x15, "translateShortcutIncreaseSpeed", kKeyADD, 0},                     // 27
    {156, 0x15, "translateShortcutDecreaseSpeed", kKeySUBTRACT, 0},                // 28
    {157, 0x15, "translateShortcutDefaultSpeed", kKeyMULTIPLY, 0},                 // 29
    {161, 0x15, "translateShortcutRecord", kKeyR, 0},                              // 30
    {162, 0x17, "translateShortcutQuickRecord", kKeyCAPITAL, 0},                   // 31
    {163, 0x15, "translateShortcutRepeat", kKeyZ, 0},                              // 32
    {164, 0x15, "translateShortcutExecute", kKeyX, 0},                             // 33
    {165, 0x15, "translateShortcutCreateGroup1", kKey1, kKeyLCONTROL},             // 34
    {166, 0x15, "translateShortcutCreateGroup2", kKey2, kKeyLCONTROL},             // 35
    {167, 0x15, "translateShortcutCreateGroup3", kKey3, kKeyLCONTROL},             // 36
    {168, 0x15, "translateShortcutCreateGroup4", kKey4, kKeyLCONTROL},             // 37
    {169, 0x15, "translateShortcutCreateGroup5", kKey5, kKeyLCONTROL},             // 38
    {170, 0x15, "translateShortcutCreateGroup6", kKey6, kKeyLCONTROL},             // 39
    {171, 0x15, "translateShortcutCreateGroup7", kKey7, kKeyLCONTROL},             // 40
    {172, 0x15, "translateShortcutCreateGroup8", kKey8, kKeyLCONTROL},             // 41
    {173, 0x15, "translateShortcutCreateGroup9", kKey9, kKeyLCONTROL},             // 42
    {174, 0x15, "translateShortcutCreateGroup10", kKey0, kKeyLCONTROL},            // 43
    {175, 0x15, "translateShortcutSelectGroup1", kKey1, 0},                        // 44
    {176, 0x15, "translateShortcutSelectGroup2", kKey2, 0},                        // 45
    {177, 0x15, "translateShortcutSelectGroup3", kKey3, 0},                        // 46
    {178, 0x15, "translateShortcutSelectGroup4", kKey4, 0},                        // 47
    {179, 0x15, "translateShortcutSelectGroup5", kKey5, 0},                        // 48
    {180, 0x15, "translateShortcutSelectGroup6", kKey6, 0},                        // 49
    {181, 0x15, "translateShortcutSelectGroup7", kKey7, 0},                        // 50
    {182, 0x15, "translateShortcutSelectGroup8", kKey8, 0},                        // 51
    {183, 0x15, "translateShortcutSelectGroup9", kKey9, 0},                        // 52
    {184, 0x15, "translateShortcutSelectGroup10", kKey0, 0},                       // 53
    {185, 0x15, "translateShortcutSelectPlatoon1", kKey1, kKeyLMENU},              // 54
    {186, 0x15, "translateShortcutSelectPlatoon2", kKey2, kKeyLMENU},              // 55
    {187, 0x15, "translateShortcutSelectPlatoon3", kKey3, kKeyLMENU},              // 56
    {188, 0x15, "translateShortcutSelectPlatoon4", kKey4, kKeyLMENU},              // 57
    {189, 0x15, "translateShortcutSelectPlatoon5", kKey5, kKeyLMENU},              // 58
    {190, 0x15, "translateShortcutSelectPlatoon6", kKey6, kKeyLMENU},              // 59
    {191, 0x15, "translateShortcutSelectPlatoon7", kKey7, kKeyLMENU},              // 60
    {192, 0x15, "translateShortcutSelectPlatoon8", kKey8, kKeyLMENU},              // 61
    {193, 0x15, "translateShortcutSelectPlatoon9", kKey9, kKeyLMENU},              // 62
    {194, 0x15, "translateShortcutSelectPlatoon10", kKey0, kKeyLMENU},             // 63
    {195, 0x1D, "translateShortcutSelectVisible", kKeyCOMMA, 0},                   // 64
    {197, 0x1D, "translateShortcutSelectGroundVisible", kKeySLASH, 0},             // 65
    {196, 0x1D, "translateShortcutSelectAirVisible", kKeyPERIOD, 0},               // 66
    {198, 0x1D, "translateShortcutSelectMilitaryVisible", kKeySEMICOLON, 0},       // 67
    {199, 0x1D, "translateShortcutSelectCivilVisible", kKeyAPOSTROPHE, 0},         // 68
    {200, 0x35, "translateShortcutToggleMap", kKeyM, kKeyLMENU},                   // 69
    {201, 0x35, "translateShortcutTogglePanel", kKeyP, kKeyLMENU},                 // 70
    {202, 0x35, "translateShortcutToggleTunnels", kKeyTAB, 0},                     // 71
    {203, 0x15, "translateShortcutNextWorld", kKeyQ, 0},                           // 72
    {204, 0x35, "translateShortcutViewMode", kKeyV, 0},                            // 73
    {205, 0x15, "translateShortcutSelectSelectedTab", kKeyZ, kKeyLMENU},           // 74
    {206, 0x15, "translateShortcutSelectBuildTab", kKeyB, kKeyLMENU},              // 75
    {207, 0x15, "translateShortcutSelectBuildingsTab", kKeyX, kKeyLMENU},          // 76
    {208, 0x15, "translateShortcutSelectPlatoonsTab", kKeyC, kKeyLMENU},           // 77
    {209, 0x15, "translateShortcutSelectUnitsTab", kKeyV, kKeyLMENU},              // 78
    {122, 0x35, "translateShortcutRotateBuilding", kKeyNUMPADENTER, 0},            // 79
    {210, 0x15, "translateShortcutNextPanelTab", kKeyNUMPAD7, 0},                  // 80
    {211, 0x15, "translateShortcutNextBuilderTab", kKeyNUMPAD9, 0},                // 81
    {212, 0x15, "translateShortcutScrollHorzPrev", kKeyNUMPAD4, 0},                // 82
    {213, 0x15, "translateShortcutScrollHorzNext", kKeyNUMPAD6, 0},                // 83
    {214, 0x15, "translateShortcutScrollVertPrev", kKeyNUMPAD8, 0},                // 84
    {215, 0x15, "translateShortcutScrollVertNext", kKeyNUMPAD2, 0},                // 85
    {216, 0x35, "translateShortcutShowEdgeGrid", kKeyG, kKeyLMENU},                // 86
    {8, 0x11, "translateShortcutAttack", kKeyA, 0},                                // 87
    {10, 0x11, "translateShortcutEscort", kKeyE, 0},                               // 88
    {11, 0x11, "translateShortcutHoldPosition", kKeyH, 0},                         // 89
    {5, 0x11, "translateShortcutStop", kKeyS, 0},                                  // 90
    {26, 0x11, "translateShortcutSupplyRequest", kKeyY, 0},                        // 91
    {27, 0x11, "translateShortcutFlyForReload", kKeyY, 0},                         // 92
    {44, 0x11, "translateShortcutSetLights", kKeyL, 0},                            // 93
    {43, 0x11, "translateShortcutKeepFormation", kKeyK, 0},                        // 94
    {277, 0x11, "translateShortcutCreatePlatoon", kKeyP, 0},                       // 95
    {37, 0x11, "translateShortcutMine", kKeyM, 0},                                 // 96
    {29, 0x11, "translateShortcutDitch", kKeyD, 0},                                // 97
    {30, 0x11, "translateShortcutFlatten", kKeyT, 0},                              // 98
    {34, 0x11, "translateShortcutNarrowBridge", kKeyB, 0},                         // 99
    {33, 0x11, "translateShortcutWideBridge", kKeyB, kKeyLSHIFT},                  // 100
    {36, 0x11, "translateShortcutNarrowTunnel", kKeyU, 0},                         // 101
    {35, 0x11, "translateShortcutWideTunnel", kKeyU, kKeyLSHIFT},                  // 102
    {31, 0x11, "translateShortcutWall", kKeyW, 0},                                 // 103
    {17, 0x11, "translateShortcutRepairerUpgrade", kKeyU, 0},                      // 104
    {124, 0x11, "translateShortcutChangeUnitsScript", kKeyS, kKeyLMENU},           // 105
    {248, 0x11, "translateShortcutSuperAttack", kKeyA, 0},                         // 106
    {249, 0x11, "translateShortcutUpgrade", kKeyB, 0},                             // 107
    {269, 0x11, "translateShortcutCallTransporter", kKeyT, 0},                     // 108
    {251, 0x11, "translateShortcutSetAssemblyPoint", kKeyP, 0},                    // 109
    {144, 0x11, "translateShortcutShowAssemblyPoint", kKeyS, 0},                   // 110
    {274, 0x11, "translateShortcutTransporterMoveToMissionBase", kKeyM, 0},        // 111
    {273, 0x11, "translateShortcutTransporterUnload", kKeyU, 0},                   // 112
    {48, 0x11, "translateShortcutPlatoonAddUnit", kKeyEQUALS, 0},                  // 113
    {49, 0x11, "translateShortcutPlatoonRemoveUnit", kKeyMINUS, 0},                // 114
    {47, 0x11, "translateShortcutPlatoonDispose", kKeyBACKSLASH, kKeyLSHIFT},      // 115
    {50, 0x11, "translateShortcutPlatoonRotateLeft", kKeyLBRACKET, 0},             // 116
    {51, 0x11, "translateShortcutPlatoonRotateRight", kKeyRBRACKET, 0},            // 117
    {217, 0x15, "translateShortcutBuildPowerPlant", 0, 0},                         // 118
    {218, 0x15, "translateShortcutBuildEnergyTransmitter", 0, 0},                  // 119
    {219, 0x15, "translateShortcutBuildEnergyBattery", 0, 0},                      // 120
    {220, 0x15, "translateShortcutBuildBase", 0, 0},                               // 121
    {221, 0x15, "translateShortcutBuildFactory", 0, 0},                            // 122
    {222, 0x15, "translateShortcutBuildWaterBase", 0, 0},                          // 123
    {223, 0x15, "translateShortcutBuildSupplyCenter", 0, 0},                       // 124
    {224, 0x15, "translateShortcutBuildMine", 0, 0},                               // 125
    {225, 0x15, "translateShortcutBuildRefinery", 0, 0},                           // 126
    {226, 0x15, "translateShortcutBuildResourceTransportBase", 0, 0},              // 127
    {227, 0x15, "translateShortcutBuildResearchCenter", 0, 0},                     // 128
    {228, 0x15, "translateShortcutBuildHeadquater", 0, 0},                         // 129
    {229, 0x15, "translateShortcutBuildBCC", 0, 0},                                // 130
    {230, 0x15, "translateShortcutBuildPlasmaControl", 0, 0},                      // 131
    {231, 0x15, "translateShortcutBuildTeleport", 0, 0},                           // 132
    {232, 0x15, "translateShortcutBuildSDIDefence", 0, 0},                         // 133
    {233, 0x15, "translateShortcutBuildShadowTower", 0, 0},                        // 134
    {234, 0x15, "translateShortcutBuildRadar", 0, 0},                              // 135
    {235, 0x15, "translateShortcutBuildWeatherControl", 0, 0},                     // 136
    {236, 0x15, "translateShortcutBuildTunnelEntrance", 0, 0},                     // 137
    {237, 0x15, "translateShortcutBuildTransportCenter", 0, 0},                    // 138
    {238, 0x15, "translateShortcutBuildSmallTower", 0, 0},                         // 139
    {239, 0x15, "translateShortcutBuildMediumTower", 0, 0},                        // 140
    {240, 0x15, "translateShortcutBuildBigTower", 0, 0},                           // 141
    {241, 0x15, "translateShortcutBuildLaserWall", 0, 0},                          // 142
    {336, 0x25, "translateShortcutEditorNew", kKeyN, kKeyLMENU},                   // 143
    {337, 0x25, "translateShortcutEditorSave", kKeyF1, kKeyLMENU},                 // 144
    {338, 0x25, "translateShortcutEditorSaveAs", kKeyF2, kKeyLMENU},               // 145
    {339, 0x25, "translateShortcutEditorOpen", kKeyF3, kKeyLMENU},                 // 146
    {340, 0x25, "translateShortcutEditorProperties", kKeyP, kKeyLCONTROL},         // 147
    {332, 0x25, "translateShortcutEditorTimeMidday", kKeyF5, 0},                   // 148
    {333, 0x25, "translateShortcutEditorTimeEvening", kKeyF6, 0},                  // 149
    {334, 0x25, "translateShortcutEditorPrevMidnight", kKeyF7, 0},                 // 150
    {335, 0x25, "translateShortcutEditorPrevMorning", kKeyF8, 0},                  // 151
    {314, 0x25, "translateShortcutEditorPrevBrush", kKey1, 0},                     // 152
    {313, 0x25, "translateShortcutEditorNextBrush", kKey2, 0},                     // 153
    {301, 0x25, "translateShortcutEditorTrashOnOff", kKey3, 0},                    // 154
    {319, 0x25, "translateShortcutEditorSelectBrushFlatAverage", kKey4, 0},        // 155
    {320, 0x25, "translateShortcutEditorSelectBrushRandomSin", kKey5, 0},          // 156
    {321, 0x25, "translateShortcutEditorSelectBrushCone", kKey6, 0},               // 157
    {322, 0x25, "translateShortcutEditorSelectBrushFlat", kKey7, 0},               // 158
    {323, 0x25, "translateShortcutEditorSelectBrushMinMax", kKey8, 0},             // 159
    {324, 0x25, "translateShortcutEditorSelectBrushAverage", kKey9, 0},            // 160
    {325, 0x25, "translateShortcutEditorSelectBrushEnlargeDifferences", kKey0, 0}, // 161
    {326, 0x25, "translateShortcutEditorSelectModeAltitudes", kKeyA, 0},           // 162
    {327, 0x25, "translateShortcutEditorSelectModeTerrain", kKeyT, 0},             // 163
    {328, 0x25, "translateShortcutEditorSelectModeResource", kKeyR, 0},            // 164
    {329, 0x25, "translateShortcutEditorNormalize", kKeyS, 0},                     // 165
    {330, 0x25, "translateShortcutEditorUpdateAll", kKeyU, 0},                     // 166
    {331, 0x25, "translateShortcutEditorZeroLevel", kKeyP, 0},                     // 167
    {315, 0x25, "translateShortcutEditorRangeUp", kKeyADD, 0},                     // 168
    {316, 0x25, "translateShortcutEditorRangeDown", kKeySUBTRACT, 0},              // 169
};

} // namespace

// Answers a pointer into the constant table, valid for the whole run, or null for a row outside
// it. FormatShortcut relies on the null to accept a row it has not checked.
const ShortcutRow* GetShortcutRow(int32_t row)
{
    return row >= 0 && row < kShortcutRowCount ? &kShortcutTable[row] : nullptr;
}

// Builds the reverse of the table: entries[code] becomes the row of that command. The caller must
// provide room for count numbers. With a count of 341, entries[125] becomes 0 and entries[122]
// becomes 79, while entries[142] stays -1 because no row has that code. If two rows had the same
// code, the later one would win.
void FillShortcutCommandRows(int32_t* entries, int32_t count)
{
    // The whole array is filled first because 0 is a real row and could not stand for a code
    // without one.
    for (int32_t code = 0; code < count; ++code)
        entries[code] = -1;
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const int32_t code = kShortcutTable[row].commandCode;
        // Codes that do not fit the caller's array are skipped, so a shorter array loses commands
        // instead of being overrun: with a count of 100, code 8 is still entered and code 125 is
        // not.
        if (code >= 0 && code < count)
            entries[code] = row;
    }
}

// The bindings in force, one for each table row at the same index. They are separate from the
// table's default keys: the queries below read only this array, and an entry whose present or key
// is 0 counts as unbound.
ShortcutBinding ShortcutBindings[kShortcutRowCount];

namespace shortcut_table {

// The row of a command code, -1 none.
int32_t RowOfCommand(int32_t commandCode)
{
    // One more than the highest command code in the table, 340 in row 147. A row with a higher
    // code needs this raised as well; otherwise FillShortcutCommandRows skips it and the command
    // is answered as having no row.
    constexpr int32_t kCodes = 341;
    // Built on the first call and kept, so later lookups are a single array access. The language
    // runs the initialiser once even if several threads arrive together. The table is constant, so
    // the result cannot go stale.
    static const auto rows = [] {
        // The zeros of this initialisation do not survive: the fill writes -1 over them before it
        // enters the rows.
        std::array<int32_t, kCodes> r{};
        FillShortcutCommandRows(r.data(), kCodes);
        return r;
    }();
    // Both bounds are tested before the conversion to size_t, which would turn a negative code
    // into a huge index. Code 340 gives row 147; 341 and -5 give -1.
    return commandCode < 0 || commandCode >= kCodes ? -1 : rows[size_t(commandCode)];
}

} // namespace shortcut_table

// The same lookup under a global name, with -1 for a code that has no row.
int32_t ShortcutRowOf(int32_t code)
{
    return shortcut_table::RowOfCommand(code);
}

// Answers the scan code bound to a command, or -1 when the code has no row or the row has no key.
// The modifier is not reported: with the table's defaults bound, quick save on Alt and F1 and
// construction on F1 would both answer 0x3B, which is 59.
int32_t GetShortcutKey(int32_t commandCode)
{
    const int32_t row = shortcut_table::RowOfCommand(commandCode);
    if (row < 0)
        return -1;
    const ShortcutBinding& binding = ShortcutBindings[row];
    // Both tests are needed, since an entry may be marked present and still hold key 0, and 0 must
    // not reach the caller as if it were a scan code.
    return binding.present != 0 && binding.key != 0 ? int32_t(binding.key) : -1;
}

// The readable form of what GetShortcutKey looks up, this time with the modifier. A command
// without a row or without a bound key gives an empty text, so the caller can show the result
// without asking first whether a key exists.
CString ShortcutKeyText(int32_t commandCode)
{
    CString text;
    const int32_t row = shortcut_table::RowOfCommand(commandCode);
    if (row < 0)
        return text;
    const ShortcutBinding& binding = ShortcutBindings[row];
    // The row was checked above, so FormatShortcut finds its flags; false leaves out the
    // translated prefix.
    if (binding.present != 0 && binding.key != 0)
        FormatShortcut(row, binding.key, binding.modifier, text, false);
    return text;
}

// Builds one of four texts: key, modifier + key, and each of these with the prefix in front. For
// key 0x3B and modifier 0x38 it joins the translated names of Alt and F1 with a plus sign. The key
// and modifier come from the caller and not from ShortcutBindings, so a combination that is not
// bound can be formatted too.
void FormatShortcut(int32_t row, uint32_t key, uint32_t modifier, CString& out, bool withPrefix)
{
    // Translated on the first call, whether or not that call wants the prefix, and kept for the
    // run. Translations must therefore be ready before the first shortcut is formatted.
    static const CString prefix = TranslateKey("translateShortcutKeyPrefix");
    // Emptied before the test for key 0, so that a caller reusing its string does not keep the
    // text of the previous shortcut.
    out = CString();
    if (key == 0)
        return;
    const ShortcutRow* entry = GetShortcutRow(row);
    // A row outside the table counts as having no flags, so its modifier is still shown.
    const bool anyModifier = entry && (entry->flags & kShortcutAnyModifier);
    CString modifierText;
    // For a row that accepts any modifier, naming one would mislead, so it is left out. A modifier
    // without a known name is dropped as well, and the text then shows the key alone.
    if (modifier != 0 && !anyModifier)
        if (const char* name = FindKeyName(modifier))
            modifierText = TranslateKey(name);
    CString keyText;
    if (const char* name = FindKeyName(key))
        keyText = TranslateKey(name);
    // Tests the text and not the modifier number, so a modifier dropped above leaves no stray plus
    // sign.
    if (!modifierText.IsEmpty()) {
        if (withPrefix)
            out.Format("%s %s + %s", prefix.c_str(), modifierText.c_str(), keyText.c_str());
        else
            out.Format("%s + %s", modifierText.c_str(), keyText.c_str());
    } else if (withPrefix) {
        out.Format("%s %s", prefix.c_str(), keyText.c_str());
    } else {
        out = keyText;
    }
}
