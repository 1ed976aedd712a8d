// The installation test: stops the program before it starts when its data are missing or not the expected
// ones. Mode 0 runs before the file system exists, mode 1 right after it has mounted the data.
//
// Mode 0: "DataPath" under "<base key>\FileSystem" of the machine hive must be a non-empty text.
// Mode 1: every required archive must be registered in the file system, as "WDFiles\<name>" or "<name>";
//   the update archives ("Update001.wd" to "Update007.wd") must also carry their expected identity.
//   The required archives are the value "RequiredArchives" of the same key (user hive first, then machine
//   hive): names separated by ";". Without the value all twenty archives of the full data set are required;
//   an empty value requires none, for a data set of loose files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CFileSystem;
namespace plat {
class Registry;
struct Guid;
} // namespace plat

// Ends the program (exit code kInstallFailureExitCode) after showing the failure box when the test fails.
void InstallTest(int mode);
constexpr int kInstallFailureExitCode = 1;

// The test itself; true when it passes.
bool CheckInstallation(int mode, plat::Registry& registry, const CFileSystem& fileSystem);
// What the test checked and found missing, in words for the person starting the program; empty when it passes.
std::string DescribeInstallationProblem(int mode, plat::Registry& registry, const CFileSystem& fileSystem);

// The archives mode 1 requires under the settings of `registry`.
std::vector<std::string> RequiredArchives(plat::Registry& registry);

// The identity an archive must carry; false for an archive whose identity is not checked.
bool ExpectedArchiveIdentity(const std::string& archiveName, plat::Guid& identity);
