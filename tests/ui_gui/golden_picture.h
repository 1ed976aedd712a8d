// Comparing a picture read back from the screen with a stored one (binary PPM) within a small tolerance: a few
// pixels may differ clearly where rasterisers step differently at glyph edges. Without a stored picture, or on a
// mismatch, this run's picture is kept in the build tree's Testing/pictures for a look (the test's temporary files go
// when its program ends). With VANTREL_RENEW_PICTURES=1 a missing or mismatching stored picture is replaced by this
// run's (tools/renew_goldens.sh); one within tolerance stays.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace golden {

inline bool ReadPpm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    int max = 0;
    const bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && std::fgetc(f) != EOF && w > 0 &&
                    h > 0 && w <= 4096 && h <= 4096;
    bool good = false;
    if (ok) {
        rgb.resize(size_t(w) * size_t(h) * 3);
        good = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    return good;
}

// Where a failing comparison leaves this run's picture.
inline std::string KeptPicture(const std::string& file)
{
    const std::string folder = std::string(VANTREL_BINARY_DIR) + "/Testing/pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + file;
}

inline void WritePpm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

// Pixels as the renderer reads them back (red in the low byte) to RGB bytes.
inline std::vector<uint8_t> ToRgb(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    return rgb;
}

// Compares with <folder>/<name>.ppm (folder under the source tree): at most `differingShare` of the pixels (1%
// unless the caller says otherwise) may differ by more than 48 in a channel, and the summed difference stays below 4
// a channel on average.
inline void ExpectMatchesGolden(const std::string& name, int w, int h, const std::vector<uint8_t>& rgb,
                                const std::string& folder = "tests/ui_gui/golden", double differingShare = 0.01)
{
    const std::string path = std::string(VANTREL_SOURCE_DIR) + "/" + folder + "/" + name + ".ppm";
    const bool renew = std::getenv("VANTREL_RENEW_PICTURES") != nullptr;
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    const bool stored = ReadPpm(path, gw, gh, expected);
    if (renew && (!stored || gw != w || gh != h)) {
        WritePpm(path, w, h, rgb);
        return;
    }
    if (!stored) {
        const std::string made = KeptPicture(name + ".ppm");
        WritePpm(made, w, h, rgb);
        FAIL() << "no golden picture; this run's picture is " << made;
    }
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    size_t differing = 0;
    int64_t total = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(rgb[i + c]) - int(expected[i + c])));
        total += d;
        differing += d > 48;
    }
    if (double(differing) > double(rgb.size() / 3) * differingShare || total > int64_t(rgb.size()) * 4) {
        if (renew) {
            WritePpm(path, w, h, rgb);
            return;
        }
        const std::string made = KeptPicture(name + "_actual.ppm");
        WritePpm(made, w, h, rgb);
        ADD_FAILURE() << differing << " pixels differ clearly, summed difference " << total << "; picture " << made;
    }
}

} // namespace golden
