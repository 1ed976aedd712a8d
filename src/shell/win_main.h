// The life of the game program: the early initialisers (single instance, registry base keys), the start-up
// sequence, the display passes that build and tear down the window, renderer, sound, keyboard and in-game
// interface around one run of the frame loop, the start of the setup program when no graphics device is
// configured, and the final shut-down.
#pragma once
#include "platform/registry.h"

#include <string>
#include <vector>

// The single-instance guard "Vantrel": false when another copy of the program holds it.
bool AcquireSingleInstance();

// The edition's base key, opened (created) in the user hive with all access and in the machine hive for
// reading; they stay open for the life of the process.
extern plat::RegKey RegistryUserKey;
extern plat::RegKey RegistryMachineKey;
void OpenRegistryBaseKeys();

// Runs start-up, the display passes and shut-down. Answers the program's exit code: 0, or 1 when the program
// could not run at all (no window system, the configured graphics device would not start, or the setup program
// could not be started). Each failure is told on the console (the terminal before it stands), in the error log
// and in a message box (on the terminal when none can be shown).
int WinMain(int showCommand);

// The setup program's file beside the program file, and the arguments it is started with: its own path, then
// the game program's path (the two quoted paths of the setup program's command line).
std::string SetupProgramPath(const std::string& programPath);
std::vector<std::string> SetupProgramCommand(const std::string& programPath);
// Starts the setup program; false after saying why on the standard error stream.
bool StartSetupProgram();

// With a lobby launch: selects (making it first when missing) the profile the lobby names. 1 when it did.
int SelectLobbyPlayerProfile();
