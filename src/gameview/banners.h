// The player's own banner files ("BannerUser.tex" and "BannerUserStat.tex" in the profile's folder) and the
// 16-byte file GUIDs by which banners and unit scripts travel between machines.
#pragma once
#include "foundation/string.h"

#include <array>
#include <cstdint>
#include <vector>

class CUnitDesign;

using GuidBytes = std::array<uint8_t, 16>;
using CGuidArray = std::vector<GuidBytes>;

// The profile folder, one backslash and the banner's file name; 1 when the file system has the file, else the
// name is emptied and the answer is 0.
int32_t GetUserBannerPath(CString& name);
int32_t GetUserStatBannerPath(CString& name);
// The GUID of a file the file system knows, or the null GUID.
GuidBytes GetFileGuid(const char* name);
// The unit scripts' GUIDs, then those of the user banner and the user stat banner when they exist and have one.
void CollectBannerGuids(CGuidArray& guids);
// Index of the first equal GUID, or -1.
int32_t FindGuid(const CGuidArray& guids, const uint8_t guid[16]);
// The design's unit script becomes its class's default (none when the class has no default).
void SetDefaultUnitScript(CUnitDesign& design);
bool IsNullGuid(const uint8_t guid[16]);
