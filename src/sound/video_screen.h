// The video screen: a dialog that plays cut-scene videos with their subtitles and a position slider. In list
// form it lists the videos the player has seen, with play, stop and close buttons; in one-video form it shows a
// single video and closes when it ends or on a click or Escape. While it is open the game is paused and the game
// view's music is off. Cut-scenes asked for while a screen is open wait in a queue and play one after another.
#pragma once
#include "foundation/string.h"
#include "sound/subtitles.h"
#include "ui/dialog.h"

#include <cstdint>
#include <vector>

class CDialog;

// Items of the screen.
constexpr int32_t kVideoItemControl = 1160;
constexpr int32_t kVideoItemList = 9250;
constexpr int32_t kVideoItemPlay = 9251;
constexpr int32_t kVideoItemStop = 9252;
constexpr int32_t kVideoItemSlider = 9253;
constexpr int32_t kVideoItemClose = 9254;
constexpr int32_t kVideoItemFirstLine = 9257;
constexpr int32_t kVideoItemPosition = 9265;
constexpr int32_t kVideoItemLastLine = 9266;

// The screen state word.
constexpr uint32_t kVideoLarge = 0x1;
constexpr uint32_t kVideoSubtitles = 0x2;
constexpr uint32_t kVideoShowPos = 0x4;
constexpr uint32_t kVideoPlaying = 0x8;
constexpr uint32_t kVideoOneVideo = 0x10;
constexpr uint32_t kVideoOpen = 0x20;
constexpr uint32_t kVideoSideIntro = 0x40;
constexpr uint32_t kVideoNotifyDue = 0x80;
constexpr uint32_t kVideoMusicOff = 0x100;
constexpr uint32_t kVideoPausedGame = 0x200;
// The bits the player's settings keep.
constexpr uint32_t kVideoSettingBits = kVideoLarge | kVideoSubtitles;

// The screen's state word (bits 0 and 1 are the player's settings, both off until a profile is read).
uint32_t& VideoScreenState();

// List form over the player's seen videos; the return value goes back to the front end's slide show when the
// screen closes (-1 none), and the owner is ended when it closes. Nothing in a network game.
void OpenVideoScreen(int32_t returnValue, CDialog* owner);
// One-video form for the video of that index, or with -1 and several names the list form. While a screen is
// open the video (or the list's only one) is queued instead. Nothing in a network game.
void PlayCutscene(const std::vector<CString>& names, int32_t index);
// A mission's cut-scene as the game view plays it: when its video exists, the name joins the player's seen videos
// (unless it is there) and plays; 0 when the video is missing.
int32_t PlayMissionCutscene(const char* name);
// The one-video form over the intro of the player's side (the front-end screen code's race); 0 when its video is
// missing (nothing opens). The front end runs it as its screen window: its procedure then hands the screen's
// messages on to VideoScreenProc, and `adopt` takes the window before it runs.
int32_t PlaySideIntro(CDialog* owner, DialogProc procedure = nullptr, void (*adopt)(CDialog*) = nullptr);
// Starts the list's selected video: 1 when it started.
int32_t PlaySelectedVideo(CDialog* screen);
// The screen's procedure.
int32_t VideoScreenProc(CDialog* screen, uint32_t message, int32_t wparam, int32_t lparam);

// What the screen shows (tests and the owner): the open screen, the names, the queue, the current video, the next
// subtitle and the current subtitles.
CDialog* OpenVideoScreenDialog();
const std::vector<CString>& VideoScreenNames();
const std::vector<CString>& VideoScreenQueue();
int32_t VideoScreenCurrent();
int32_t VideoScreenNextSubtitle();
const std::vector<SubtitleEntry>& VideoScreenSubtitles();
// The texts of the subtitle lines now shown, top to bottom.
std::vector<CString> VideoScreenSubtitleLines();
// Cuts a text into `count` pieces of about equal length at blanks; a piece grows to the next blank, or shrinks
// to the previous one when it would be wider than `width` by the measure given.
std::vector<CString> BreakSubtitle(const char* text, int32_t count, int32_t width,
                                   int32_t (*measure)(const char*, int32_t));
