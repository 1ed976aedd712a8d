// The front end: the chain of screens before and between games. Every interface window runs with
// InterfaceWindowProc; in the front end it turns the menu window's results into the next screen, a campaign, a
// skirmish, the editor or the end of the program, and in a game it carries out the interface bar's buttons and
// the game menu's commands. ShowFrontEndScreen builds the screen of a screen code: a background menu window and,
// when the program has one, the screen's dialog "Dialog%02x".
#pragma once
#include <cstdint>

class CDialog;

// Screen codes: the screen number in the low five bits, the race or context in the top three.
constexpr int32_t kScreenNumberMask = 0x1F;
constexpr int32_t kScreenContextMask = 0xE0;
constexpr int32_t kContextMultiplayer = 4;
constexpr int32_t kContextSkirmish = 5;
constexpr int32_t kContextSlideShow = 7;
constexpr int32_t kFirstSlide = 224;
constexpr int32_t kLastSlide = 254;
// ShowFrontEndScreen's special codes: the mission results, and the stored screen (or the end of the program).
constexpr int32_t kScreenMissionResults = -1;
constexpr int32_t kScreenStored = -2;

// Menu results beyond the screen codes.
constexpr int32_t kFrontEndResultFirstCampaign = 257;
constexpr int32_t kFrontEndResultLastCampaign = 262;
constexpr int32_t kFrontEndResultEditor = 263;
constexpr int32_t kFrontEndResultExit = 266;
constexpr int32_t kFrontEndResultLeave = 267;
// The version text on the main menu.
constexpr int32_t kVersionItem = 291;
// The game menu's commands that the interface carries out.
constexpr int32_t kMenuGoals = 8200;
constexpr int32_t kMenuOptions = 8201;
constexpr int32_t kMenuEndMission = 8202;
constexpr int32_t kMenuVideos = 40360;

int32_t InterfaceWindowProc(CDialog* window, uint32_t message, int32_t first, int32_t second);
// Builds the front-end screen of the code; 1.
int32_t ShowFrontEndScreen(int32_t code);
// The screen code kept in the interface flags.
int32_t FrontEndScreenCode();

// What a result of the menu window starts: 1 when it started a game, a campaign or the editor, 0 otherwise.
int32_t FrontEndMenuResult(int32_t result);

// The slide show's buttons and texts on the menu window of a slide (224 to 254).
void BuildSlideShow(CDialog* menu, int32_t code);
// The first line of a slide text, "x,y,look\n" (a look of "*", a bad number or one not loaded gives look 2):
// false when the text does not begin with such a line; rest is the text after it.
bool ReadSlidePlacement(const char* text, int32_t& x, int32_t& y, int32_t& look, const char*& rest);
// Whether the background of a code exists ("Interface\Bkg%02x.tex").
bool FrontEndBackgroundExists(int32_t code);

// Commands pressed on the front-end screens in order, for runs without a person (the smoke run and the
// end-to-end tests): "VANTREL_FRONT_END_PRESS" holds them, comma-separated. Each goes to the screen window (or the
// menu window when there is none) as its own command, a few frames after the screen appeared.
void PressScriptedFrontEndCommand(CDialog* window, int32_t frame);
// Mouse and key input in a running game for the same runs: "VANTREL_GAME_INPUT" holds items timed by game ticks,
// queued as the window system delivers a player's input (game_input_script.cpp says how they read). Runs once a
// frame.
void PlayScriptedGameInput();
