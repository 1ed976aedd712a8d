// FFmpeg's libraries are opened by the first file made or read, not when the program starts: most runs play no
// video, and loading them with everything they bring was a good part of every start.
#include "platform/media.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <link.h>
#include <string>
#include <vector>

namespace media_library_test {

bool CodecLibraryLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::string(info->dlpi_name).find("libavcodec.so") != std::string::npos)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// Exits 0 when the libraries were not there before the first sound was made and were there after it; the
// folder is a static so that the exit removes it.
void MakeAndReadASound()
{
    if (CodecLibraryLoaded())
        std::exit(2);
    static TempFolder folder;
    const std::string path = folder / "tone.mp2";
    std::vector<int16_t> stereo;
    for (int i = 0; i < 4410; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(i * 0.1));
        stereo.push_back(v);
        stereo.push_back(v);
    }
    if (!plat::media::EncodeSound(path, stereo, 22050))
        std::exit(3);
    if (!CodecLibraryLoaded())
        std::exit(4);
    plat::media::OpenOptions options;
    options.wantVideo = false;
    auto reader = plat::media::MediaReader::Open(path, options);
    int16_t frames[2 * 256];
    if (!reader || reader->ReadSound(frames, 256) <= 0)
        std::exit(5);
    reader.reset();
    std::exit(0);
}

} // namespace media_library_test

TEST(MediaLibrary, TheCodecLibrariesOpenWithTheFirstFileAndNotBefore)
{
    // A process of its own that runs only this test: nothing before it made or read a file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(media_library_test::MakeAndReadASound(), ::testing::ExitedWithCode(0), "");
}
