// Decoding costs of the music and the videos. A video picture (decode and scale to the 256 x 192 frame) must
// fit well inside a frame of the game at 30 frames a second (33 ms); a music chunk is decoded inside a mixing
// pass, which runs every 5 ms, so it must take a small part of that.
#include "platform/media.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakeClip()
{
    const std::string path = "/tmp/vantrel_bench_clip_" + std::to_string(::getpid()) + ".mpg";
    std::vector<std::vector<uint32_t>> pictures;
    for (int n = 0; n < 50; ++n) {
        std::vector<uint32_t> pixels(320 * 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                pixels[size_t(y) * 320 + x] =
                    uint32_t(((x + n * 3) & 0xFF) << 16 | ((y * 2 + n) & 0xFF) << 8 | ((x ^ y) & 0xFF));
        pictures.push_back(std::move(pixels));
    }
    std::vector<int16_t> tone;
    for (int i = 0; i < 44100 * 2; ++i) {
        const auto v = int16_t(8000 * std::sin(i * 0.05));
        tone.push_back(v);
        tone.push_back(v);
    }
    plat::media::EncodeVideo(path, 320, 240, 25, pictures, tone, 44100);
    return path;
}

std::string MakeTrack()
{
    const std::string path = "/tmp/vantrel_bench_track_" + std::to_string(::getpid()) + ".mp2";
    std::vector<int16_t> tone;
    for (int i = 0; i < 44100 * 10; ++i) {
        tone.push_back(int16_t(8000 * std::sin(i * 0.05)));
        tone.push_back(int16_t(6000 * std::sin(i * 0.07)));
    }
    plat::media::EncodeSound(path, tone, 44100);
    return path;
}

void VideoPicture(benchmark::State& state)
{
    const std::string path = MakeClip();
    auto reader = plat::media::MediaReader::Open(path, plat::media::OpenOptions{true, true, 44100});
    std::vector<uint32_t> frame(256 * 192);
    int16_t sound[2 * 1764];
    for (auto _ : state) {
        if (!reader->NextFrame(frame.data(), 256, 192, 256)) {
            state.PauseTiming();
            reader->Seek(0);
            state.ResumeTiming();
            reader->NextFrame(frame.data(), 256, 192, 256);
        }
        reader->ReadSound(sound, 1764); // the picture's share of the sound
        benchmark::DoNotOptimize(frame.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(VideoPicture)->Unit(benchmark::kMillisecond);

// One chunk of a 44100 Hz track converted for a 22050 Hz output: 4096 frames.
void MusicChunk(benchmark::State& state)
{
    const std::string path = MakeTrack();
    auto reader = plat::media::MediaReader::Open(path, plat::media::OpenOptions{false, true, 22050});
    std::vector<int16_t> chunk(2 * 4096);
    for (auto _ : state) {
        if (reader->ReadSound(chunk.data(), 4096) <= 0) {
            state.PauseTiming();
            reader = plat::media::MediaReader::Open(path, plat::media::OpenOptions{false, true, 22050});
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(MusicChunk)->Unit(benchmark::kMicrosecond);

} // namespace
