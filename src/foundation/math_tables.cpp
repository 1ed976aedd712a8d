/*
 * Holds constant lookup tables: the number of set bits in a byte, a fixed run of pseudo-random
 * bytes, and sine, cosine, tangent and arctangent. The two byte tables are worked out by constexpr
 * functions, the others are written out. The angle tables share one unit, 256 steps to the full
 * turn, so 64 is a quarter turn and an index masked with 255 wraps as the angle does.
 * SinTable[32], for instance, is the sine of 45 degrees, about 0.7071. All of them are const, so
 * reading them needs no setup call and no lock.
 */
#include "foundation/math_tables.h"

// The floating-point tables below are printed by tools/mathtables/gen_math_tables.py, which computes every value
// with 60 digits and rounds it once. No value lies near a rounding tie, so they are also what an extended-precision
// computation gives; tests/foundation/math_tables_test.cpp holds their golden hash.

namespace {

// Entry i holds the number of one bits in i, from 0 for entry 0 to 8 for entry 255. The bits of a
// wider number can be counted by adding the entries of its bytes: 0x0103 gives 1 + 2 = 3.
constexpr std::array<uint8_t, 256> MakeBitCountTable()
{
    std::array<uint8_t, 256> table{};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    for (int i = 0; i < 256; ++i) {
        int bits = 0;
        // Each pass adds the lowest bit and shifts it out. For 13, binary 1101, v runs through 13,
        // 6, 3 and 1 and adds 1, 0, 1 and 1, which makes 3. For 0 the body does not run and the
        // count stays 0.
        for (int v = i; v != 0; v >>= 1) {
            bits += v & 1;
        }
        table[i] = uint8_t(bits);
    }
    return table;
}

// Fills the table from a linear congruential generator with a fixed seed, so every run gets the
// same 256 bytes in the same order. Each entry depends on the state left by the one before it, so
// a changed constant, seed or loop order changes the bytes that follow. Nothing in the loop rules
// out repeated values, so the table must not be taken for a permutation of 0 to 255.
constexpr std::array<uint8_t, 256> MakeRandomByteTable()
{
    std::array<uint8_t, 256> table{};
    // Must be unsigned and 32 bits wide: the step below relies on wrapping modulo 2 to the 32nd,
    // while signed overflow is not allowed in a constant expression. The seed is stepped once
    // before the first entry is taken.
    uint32_t state = 17;
    for (int i = 0; i < 256; ++i) {
        // The first step gives 17 * 214013 + 2531011 = 6169232, which still fits. The second comes
        // to 1320298379027 and wraps to 1743419155.
        state = state * 214013u + 2531011u;
        // Takes bits 16 to 30 of the state, a number from 0 to 32767. The low bits of such a
        // generator repeat after short periods (the lowest one simply alternates), so they are
        // dropped. The first two states give 94 and 26602.
        uint32_t output = (state >> 16) & 0x7FFF;
        // Multiplies before dividing, since output / 32767 alone would be 0 for every output but
        // the largest. 94 * 255 / 32767 rounds down to 0 and 26602 * 255 / 32767 to 207, so the
        // table starts with 0, 207. The largest product, 32767 * 255 = 8355585, fits easily in 32
        // bits. Because the division rounds down, 255 comes out only for an output of exactly
        // 32767.
        table[i] = uint8_t(output * 255 / 32767);
    }
    return table;
}

} // namespace

// Constant-initialised, so they are ready before any static initialiser reads them.
constinit const std::array<uint8_t, 256> BitCountTable = MakeBitCountTable();
// constinit makes the build fail if the initialiser cannot be worked out at compile time, so the
// table cannot quietly turn into one that is filled during start-up. MakeRandomByteTable must
// therefore stay usable in constant expressions, without calls to functions that are not
// constexpr.
constinit const std::array<uint8_t, 256> RandomByteTable = MakeRandomByteTable();

// clang-format off
const std::array<float, 256> SinTable = {{
    0x0p+0f, 0x1.92156p-6f, 0x1.91f66p-5f, 0x1.2d520ap-4f,
    0x1.917a6cp-4f, 0x1.f564e6p-4f, 0x1.2c8106p-3f, 0x1.5e2144p-3f,
    0x1.8f8b84p-3f, 0x1.c0b826p-3f, 0x1.f19f98p-3f, 0x1.111d26p-2f,
    0x1.294062p-2f, 0x1.4135cap-2f, 0x1.58f9a8p-2f, 0x1.708854p-2f,
    0x1.87de2ap-2f, 0x1.9ef794p-2f, 0x1.b5d1p-2f, 0x1.cc66eap-2f,
    0x1.e2b5d4p-2f, 0x1.f8ba4ep-2f, 0x1.07387ap-1f, 0x1.11eb36p-1f,
    0x1.1c73b4p-1f, 0x1.26d054p-1f, 0x1.30ff8p-1f, 0x1.3affa2p-1f,
    0x1.44cf32p-1f, 0x1.4e6cacp-1f, 0x1.57d694p-1f, 0x1.610b76p-1f,
    0x1.6a09e6p-1f, 0x1.72d084p-1f, 0x1.7b5df2p-1f, 0x1.83b0ep-1f,
    0x1.8bc806p-1f, 0x1.93a224p-1f, 0x1.9b3e04p-1f, 0x1.a29a7ap-1f,
    0x1.a9b662p-1f, 0x1.b090a6p-1f, 0x1.b72834p-1f, 0x1.bd7c0ap-1f,
    0x1.c38b3p-1f, 0x1.c954b2p-1f, 0x1.ced7bp-1f, 0x1.d4134ep-1f,
    0x1.d906bcp-1f, 0x1.ddb13cp-1f, 0x1.e2121p-1f, 0x1.e6288ep-1f,
    0x1.e9f416p-1f, 0x1.ed740ep-1f, 0x1.f0a7fp-1f, 0x1.f38f3ap-1f,
    0x1.f6297cp-1f, 0x1.f8765p-1f, 0x1.fa7558p-1f, 0x1.fc2648p-1f,
    0x1.fd88dap-1f, 0x1.fe9cdap-1f, 0x1.ff621ep-1f, 0x1.ffd886p-1f,
    0x1p+0f, 0x1.ffd886p-1f, 0x1.ff621ep-1f, 0x1.fe9cdap-1f,
    0x1.fd88dap-1f, 0x1.fc2648p-1f, 0x1.fa7558p-1f, 0x1.f8765p-1f,
    0x1.f6297cp-1f, 0x1.f38f3ap-1f, 0x1.f0a7fp-1f, 0x1.ed740ep-1f,
    0x1.e9f416p-1f, 0x1.e6288ep-1f, 0x1.e2121p-1f, 0x1.ddb13cp-1f,
    0x1.d906bcp-1f, 0x1.d4134ep-1f, 0x1.ced7bp-1f, 0x1.c954b2p-1f,
    0x1.c38b3p-1f, 0x1.bd7c0ap-1f, 0x1.b72834p-1f, 0x1.b090a6p-1f,
    0x1.a9b662p-1f, 0x1.a29a7ap-1f, 0x1.9b3e04p-1f, 0x1.93a224p-1f,
    0x1.8bc806p-1f, 0x1.83b0ep-1f, 0x1.7b5df2p-1f, 0x1.72d084p-1f,
    0x1.6a09e6p-1f, 0x1.610b76p-1f, 0x1.57d694p-1f, 0x1.4e6cacp-1f,
    0x1.44cf32p-1f, 0x1.3affa2p-1f, 0x1.30ff8p-1f, 0x1.26d054p-1f,
    0x1.1c73b4p-1f, 0x1.11eb36p-1f, 0x1.07387ap-1f, 0x1.f8ba4ep-2f,
    0x1.e2b5d4p-2f, 0x1.cc66eap-2f, 0x1.b5d1p-2f, 0x1.9ef794p-2f,
    0x1.87de2ap-2f, 0x1.708854p-2f, 0x1.58f9a8p-2f, 0x1.4135cap-2f,
    0x1.294062p-2f, 0x1.111d26p-2f, 0x1.f19f98p-3f, 0x1.c0b826p-3f,
    0x1.8f8b84p-3f, 0x1.5e2144p-3f, 0x1.2c8106p-3f, 0x1.f564e6p-4f,
    0x1.917a6cp-4f, 0x1.2d520ap-4f, 0x1.91f66p-5f, 0x1.92156p-6f,
    0x1.8aea24p-34f, -0x1.92156p-6f, -0x1.91f66p-5f, -0x1.2d520ap-4f,
    -0x1.917a6cp-4f, -0x1.f564e6p-4f, -0x1.2c8106p-3f, -0x1.5e2144p-3f,
    -0x1.8f8b84p-3f, -0x1.c0b826p-3f, -0x1.f19f98p-3f, -0x1.111d26p-2f,
    -0x1.294062p-2f, -0x1.4135cap-2f, -0x1.58f9a8p-2f, -0x1.708854p-2f,
    -0x1.87de2ap-2f, -0x1.9ef794p-2f, -0x1.b5d1p-2f, -0x1.cc66eap-2f,
    -0x1.e2b5d4p-2f, -0x1.f8ba4ep-2f, -0x1.07387ap-1f, -0x1.11eb36p-1f,
    -0x1.1c73b4p-1f, -0x1.26d054p-1f, -0x1.30ff8p-1f, -0x1.3affa2p-1f,
    -0x1.44cf32p-1f, -0x1.4e6cacp-1f, -0x1.57d694p-1f, -0x1.610b76p-1f,
    -0x1.6a09e6p-1f, -0x1.72d084p-1f, -0x1.7b5df2p-1f, -0x1.83b0ep-1f,
    -0x1.8bc806p-1f, -0x1.93a224p-1f, -0x1.9b3e04p-1f, -0x1.a29a7ap-1f,
    -0x1.a9b662p-1f, -0x1.b090a6p-1f, -0x1.b72834p-1f, -0x1.bd7c0ap-1f,
    -0x1.c38b3p-1f, -0x1.c954b2p-1f, -0x1.ced7bp-1f, -0x1.d4134ep-1f,
    -0x1.d906bcp-1f, -0x1.ddb13cp-1f, -0x1.e2121p-1f, -0x1.e6288ep-1f,
    -0x1.e9f416p-1f, -0x1.ed740ep-1f, -0x1.f0a7fp-1f, -0x1.f38f3ap-1f,
    -0x1.f6297cp-1f, -0x1.f8765p-1f, -0x1.fa7558p-1f, -0x1.fc2648p-1f,
    -0x1.fd88dap-1f, -0x1.fe9cdap-1f, -0x1.ff621ep-1f, -0x1.ffd886p-1f,
    -0x1p+0f, -0x1.ffd886p-1f, -0x1.ff621ep-1f, -0x1.fe9cdap-1f,
    -0x1.fd88dap-1f, -0x1.fc2648p-1f, -0x1.fa7558p-1f, -0x1.f8765p-1f,
    -0x1.f6297cp-1f, -0x1.f38f3ap-1f, -0x1.f0a7fp-1f, -0x1.ed740ep-1f,
    -0x1.e9f416p-1f, -0x1.e6288ep-1f, -0x1.e2121p-1f, -0x1.ddb13cp-1f,
    -0x1.d906bcp-1f, -0x1.d4134ep-1f, -0x1.ced7bp-1f, -0x1.c954b2p-1f,
    -0x1.c38b3p-1f, -0x1.bd7c0ap-1f, -0x1.b72834p-1f, -0x1.b090a6p-1f,
    -0x1.a9b662p-1f, -0x1.a29a7ap-1f, -0x1.9b3e04p-1f, -0x1.93a224p-1f,
    -0x1.8bc806p-1f, -0x1.83b0ep-1f, -0x1.7b5df2p-1f, -0x1.72d084p-1f,
    -0x1.6a09e6p-1f, -0x1.610b76p-1f, -0x1.57d694p-1f, -0x1.4e6cacp-1f,
    -0x1.44cf32p-1f, -0x1.3affa2p-1f, -0x1.30ff8p-1f, -0x1.26d054p-1f,
    -0x1.1c73b4p-1f, -0x1.11eb36p-1f, -0x1.07387ap-1f, -0x1.f8ba4ep-2f,
    -0x1.e2b5d4p-2f, -0x1.cc66eap-2f, -0x1.b5d1p-2f, -0x1.9ef794p-2f,
    -0x1.87de2ap-2f, -0x1.708854p-2f, -0x1.58f9a8p-2f, -0x1.4135cap-2f,
    -0x1.294062p-2f, -0x1.111d26p-2f, -0x1.f19f98p-3f, -0x1.c0b826p-3f,
    -0x1.8f8b84p-3f, -0x1.5e2144p-3f, -0x1.2c8106p-3f, -0x1.f564e6p-4f,
    -0x1.917a6cp-4f, -0x1.2d520ap-4f, -0x1.91f66p-5f, -0x1.92156p-6f,
}};

// Entry i is the cosine of i / 256 of a turn: 1 at 0, -1 at 128. The angles behave as if pi were
// about 9e-11 too small, so the quarter turns miss zero slightly: entry 64 is about 4.5e-11 and
// entry 192 about -1.3e-10. Compare with a tolerance, not with 0. For the same reason the table is
// not an exact copy of SinTable shifted by 64 entries: CosTable[194] is 0x1.91f65ep-5, while
// SinTable[2] is 0x1.91f66p-5.
const std::array<float, 256> CosTable = {{
    0x1p+0f, 0x1.ffd886p-1f, 0x1.ff621ep-1f, 0x1.fe9cdap-1f,
    0x1.fd88dap-1f, 0x1.fc2648p-1f, 0x1.fa7558p-1f, 0x1.f8765p-1f,
    0x1.f6297cp-1f, 0x1.f38f3ap-1f, 0x1.f0a7fp-1f, 0x1.ed740ep-1f,
    0x1.e9f416p-1f, 0x1.e6288ep-1f, 0x1.e2121p-1f, 0x1.ddb13cp-1f,
    0x1.d906bcp-1f, 0x1.d4134ep-1f, 0x1.ced7bp-1f, 0x1.c954b2p-1f,
    0x1.c38b3p-1f, 0x1.bd7c0ap-1f, 0x1.b72834p-1f, 0x1.b090a6p-1f,
    0x1.a9b662p-1f, 0x1.a29a7ap-1f, 0x1.9b3e04p-1f, 0x1.93a224p-1f,
    0x1.8bc806p-1f, 0x1.83b0ep-1f, 0x1.7b5df2p-1f, 0x1.72d084p-1f,
    0x1.6a09e6p-1f, 0x1.610b76p-1f, 0x1.57d694p-1f, 0x1.4e6cacp-1f,
    0x1.44cf32p-1f, 0x1.3affa2p-1f, 0x1.30ff8p-1f, 0x1.26d054p-1f,
    0x1.1c73b4p-1f, 0x1.11eb36p-1f, 0x1.07387ap-1f, 0x1.f8ba4ep-2f,
    0x1.e2b5d4p-2f, 0x1.cc66eap-2f, 0x1.b5d1p-2f, 0x1.9ef794p-2f,
    0x1.87de2ap-2f, 0x1.708854p-2f, 0x1.58f9a8p-2f, 0x1.4135cap-2f,
    0x1.294062p-2f, 0x1.111d26p-2f, 0x1.f19f98p-3f, 0x1.c0b826p-3f,
    0x1.8f8b84p-3f, 0x1.5e2144p-3f, 0x1.2c8106p-3f, 0x1.f564e6p-4f,
    0x1.917a6cp-4f, 0x1.2d520ap-4f, 0x1.91f66p-5f, 0x1.92156p-6f,
    0x1.8aea24p-35f, -0x1.92156p-6f, -0x1.91f66p-5f, -0x1.2d520ap-4f,
    -0x1.917a6cp-4f, -0x1.f564e6p-4f, -0x1.2c8106p-3f, -0x1.5e2144p-3f,
    -0x1.8f8b84p-3f, -0x1.c0b826p-3f, -0x1.f19f98p-3f, -0x1.111d26p-2f,
    -0x1.294062p-2f, -0x1.4135cap-2f, -0x1.58f9a8p-2f, -0x1.708854p-2f,
    -0x1.87de2ap-2f, -0x1.9ef794p-2f, -0x1.b5d1p-2f, -0x1.cc66eap-2f,
    -0x1.e2b5d4p-2f, -0x1.f8ba4ep-2f, -0x1.07387ap-1f, -0x1.11eb36p-1f,
    -0x1.1c73b4p-1f, -0x1.26d054p-1f, -0x1.30ff8p-1f, -0x1.3affa2p-1f,
    -0x1.44cf32p-1f, -0x1.4e6cacp-1f, -0x1.57d694p-1f, -0x1.610b76p-1f,
    -0x1.6a09e6p-1f, -0x1.72d084p-1f, -0x1.7b5df2p-1f, -0x1.83b0ep-1f,
    -0x1.8bc806p-1f, -0x1.93a224p-1f, -0x1.9b3e04p-1f, -0x1.a29a7ap-1f,
    -0x1.a9b662p-1f, -0x1.b090a6p-1f, -0x1.b72834p-1f, -0x1.bd7c0ap-1f,
    -0x1.c38b3p-1f, -0x1.c954b2p-1f, -0x1.ced7bp-1f, -0x1.d4134ep-1f,
    -0x1.d906bcp-1f, -0x1.ddb13cp-1f, -0x1.e2121p-1f, -0x1.e6288ep-1f,
    -0x1.e9f416p-1f, -0x1.ed740ep-1f, -0x1.f0a7fp-1f, -0x1.f38f3ap-1f,
    -0x1.f6297cp-1f, -0x1.f8765p-1f, -0x1.fa7558p-1f, -0x1.fc2648p-1f,
    -0x1.fd88dap-1f, -0x1.fe9cdap-1f, -0x1.ff621ep-1f, -0x1.ffd886p-1f,
    -0x1p+0f, -0x1.ffd886p-1f, -0x1.ff621ep-1f, -0x1.fe9cdap-1f,
    -0x1.fd88dap-1f, -0x1.fc2648p-1f, -0x1.fa7558p-1f, -0x1.f8765p-1f,
    -0x1.f6297cp-1f, -0x1.f38f3ap-1f, -0x1.f0a7fp-1f, -0x1.ed740ep-1f,
    -0x1.e9f416p-1f, -0x1.e6288ep-1f, -0x1.e2121p-1f, -0x1.ddb13cp-1f,
    -0x1.d906bcp-1f, -0x1.d4134ep-1f, -0x1.ced7bp-1f, -0x1.c954b2p-1f,
    -0x1.c38b3p-1f, -0x1.bd7c0ap-1f, -0x1.b72834p-1f, -0x1.b090a6p-1f,
    -0x1.a9b662p-1f, -0x1.a29a7ap-1f, -0x1.9b3e04p-1f, -0x1.93a224p-1f,
    -0x1.8bc806p-1f, -0x1.83b0ep-1f, -0x1.7b5df2p-1f, -0x1.72d084p-1f,
    -0x1.6a09e6p-1f, -0x1.610b76p-1f, -0x1.57d694p-1f, -0x1.4e6cacp-1f,
    -0x1.44cf32p-1f, -0x1.3affa2p-1f, -0x1.30ff8p-1f, -0x1.26d054p-1f,
    -0x1.1c73b4p-1f, -0x1.11eb36p-1f, -0x1.07387ap-1f, -0x1.f8ba4ep-2f,
    -0x1.e2b5d4p-2f, -0x1.cc66eap-2f, -0x1.b5d1p-2f, -0x1.9ef794p-2f,
    -0x1.87de2ap-2f, -0x1.708854p-2f, -0x1.58f9a8p-2f, -0x1.4135cap-2f,
    -0x1.294062p-2f, -0x1.111d26p-2f, -0x1.f19f98p-3f, -0x1.c0b826p-3f,
    -0x1.8f8b84p-3f, -0x1.5e2144p-3f, -0x1.2c8106p-3f, -0x1.f564e6p-4f,
    -0x1.917a6cp-4f, -0x1.2d520ap-4f, -0x1.91f66p-5f, -0x1.92156p-6f,
    -0x1.282f9ap-33f, 0x1.92156p-6f, 0x1.91f65ep-5f, 0x1.2d520ap-4f,
    0x1.917a6cp-4f, 0x1.f564e6p-4f, 0x1.2c8106p-3f, 0x1.5e2144p-3f,
    0x1.8f8b84p-3f, 0x1.c0b826p-3f, 0x1.f19f98p-3f, 0x1.111d26p-2f,
    0x1.294062p-2f, 0x1.4135cap-2f, 0x1.58f9a8p-2f, 0x1.708854p-2f,
    0x1.87de2ap-2f, 0x1.9ef794p-2f, 0x1.b5d1p-2f, 0x1.cc66eap-2f,
    0x1.e2b5d4p-2f, 0x1.f8ba4ep-2f, 0x1.07387ap-1f, 0x1.11eb36p-1f,
    0x1.1c73b4p-1f, 0x1.26d054p-1f, 0x1.30ff8p-1f, 0x1.3affa2p-1f,
    0x1.44cf32p-1f, 0x1.4e6cacp-1f, 0x1.57d694p-1f, 0x1.610b76p-1f,
    0x1.6a09e6p-1f, 0x1.72d084p-1f, 0x1.7b5df2p-1f, 0x1.83b0ep-1f,
    0x1.8bc806p-1f, 0x1.93a224p-1f, 0x1.9b3e04p-1f, 0x1.a29a7ap-1f,
    0x1.a9b662p-1f, 0x1.b090a6p-1f, 0x1.b72834p-1f, 0x1.bd7c0ap-1f,
    0x1.c38b3p-1f, 0x1.c954b2p-1f, 0x1.ced7bp-1f, 0x1.d4134ep-1f,
    0x1.d906bcp-1f, 0x1.ddb13cp-1f, 0x1.e2121p-1f, 0x1.e6288ep-1f,
    0x1.e9f416p-1f, 0x1.ed740ep-1f, 0x1.f0a7fp-1f, 0x1.f38f3ap-1f,
    0x1.f6297cp-1f, 0x1.f8765p-1f, 0x1.fa7558p-1f, 0x1.fc2648p-1f,
    0x1.fd88dap-1f, 0x1.fe9cdap-1f, 0x1.ff621ep-1f, 0x1.ffd886p-1f,
}};

// Entry i is the tangent of i / 256 of a turn: 1 at 32, -1 at 96. The tangent repeats every half
// turn, yet the table spans the whole turn, so it takes the same index as the sine and cosine
// tables. At the poles the slightly short angle gives huge finite numbers instead of infinities:
// about 2.2e10 at 64 and 7.4e9 at 192, both positive, with about 40.7 just before and -40.7 just
// after. Entry 0 is exactly 0, but entry 128 is about -9e-11.
const std::array<float, 256> TanTable = {{
    0x0p+0f, 0x1.923462p-6f, 0x1.927278p-5f, 0x1.2e239cp-4f,
    0x1.936bb8p-4f, 0x1.f93184p-4f, 0x1.2fcac8p-3f, 0x1.635c9ap-3f,
    0x1.975f5ep-3f, 0x1.cbe4cep-3f, 0x1.007fa8p-2f, 0x1.1b6104p-2f,
    0x1.36a084p-2f, 0x1.5248aep-2f, 0x1.6e64ap-2f, 0x1.8b001ap-2f,
    0x1.a8279ap-2f, 0x1.c5e872p-2f, 0x1.e450ep-2f, 0x1.01b81ap-1f,
    0x1.11ab72p-1f, 0x1.220b5ep-1f, 0x1.32e188p-1f, 0x1.44386ep-1f,
    0x1.561b82p-1f, 0x1.689752p-1f, 0x1.7bb99ep-1f, 0x1.8f9198p-1f,
    0x1.a43002p-1f, 0x1.b9a77cp-1f, 0x1.d00cbcp-1f, 0x1.e776eap-1f,
    0x1p+0f, 0x1.0ce29ep+0f, 0x1.1a73d6p+0f, 0x1.28c67p+0f,
    0x1.37efd8p+0f, 0x1.4808ap+0f, 0x1.592d12p+0f, 0x1.6b7df8p+0f,
    0x1.7f218ep+0f, 0x1.9444a8p+0f, 0x1.ab1c36p+0f, 0x1.c3e738p+0f,
    0x1.def13cp+0f, 0x1.fc95acp+0f, 0x1.0ea21ep+1f, 0x1.20c36cp+1f,
    0x1.3504f4p+1f, 0x1.4bd3d8p+1f, 0x1.65bc6cp+1f, 0x1.837626p+1f,
    0x1.a5f59ep+1f, 0x1.ce8856p+1f, 0x1.ff013p+1f, 0x1.1d0144p+2f,
    0x1.41bfeep+2f, 0x1.70d752p+2f, 0x1.af73f4p+2f, 0x1.0372fcp+3f,
    0x1.44e6c6p+3f, 0x1.b1d03cp+3f, 0x1.45affep+4f, 0x1.45e246p+5f,
    0x1.4be64cp+34f, -0x1.45e246p+5f, -0x1.45affep+4f, -0x1.b1d03cp+3f,
    -0x1.44e6c6p+3f, -0x1.0372fcp+3f, -0x1.af73f4p+2f, -0x1.70d752p+2f,
    -0x1.41bfeep+2f, -0x1.1d0144p+2f, -0x1.ff013p+1f, -0x1.ce8856p+1f,
    -0x1.a5f59ep+1f, -0x1.837626p+1f, -0x1.65bc6cp+1f, -0x1.4bd3d8p+1f,
    -0x1.3504f4p+1f, -0x1.20c36cp+1f, -0x1.0ea21ep+1f, -0x1.fc95acp+0f,
    -0x1.def13cp+0f, -0x1.c3e738p+0f, -0x1.ab1c36p+0f, -0x1.9444a8p+0f,
    -0x1.7f218ep+0f, -0x1.6b7df8p+0f, -0x1.592d12p+0f, -0x1.4808ap+0f,
    -0x1.37efd8p+0f, -0x1.28c67p+0f, -0x1.1a73d6p+0f, -0x1.0ce29ep+0f,
    -0x1p+0f, -0x1.e776eap-1f, -0x1.d00cbcp-1f, -0x1.b9a77cp-1f,
    -0x1.a43002p-1f, -0x1.8f9198p-1f, -0x1.7bb99ep-1f, -0x1.689752p-1f,
    -0x1.561b82p-1f, -0x1.44386ep-1f, -0x1.32e188p-1f, -0x1.220b5ep-1f,
    -0x1.11ab72p-1f, -0x1.01b81ap-1f, -0x1.e450ep-2f, -0x1.c5e872p-2f,
    -0x1.a8279ap-2f, -0x1.8b001ap-2f, -0x1.6e64ap-2f, -0x1.5248aep-2f,
    -0x1.36a084p-2f, -0x1.1b6104p-2f, -0x1.007fa8p-2f, -0x1.cbe4cep-3f,
    -0x1.975f5ep-3f, -0x1.635c9ap-3f, -0x1.2fcac8p-3f, -0x1.f93184p-4f,
    -0x1.936bb8p-4f, -0x1.2e239cp-4f, -0x1.927278p-5f, -0x1.923462p-6f,
    -0x1.8aea24p-34f, 0x1.923462p-6f, 0x1.927278p-5f, 0x1.2e239cp-4f,
    0x1.936bb8p-4f, 0x1.f93184p-4f, 0x1.2fcac8p-3f, 0x1.635c9ap-3f,
    0x1.975f5ep-3f, 0x1.cbe4cep-3f, 0x1.007fa8p-2f, 0x1.1b6104p-2f,
    0x1.36a084p-2f, 0x1.5248aep-2f, 0x1.6e64ap-2f, 0x1.8b001ap-2f,
    0x1.a8279ap-2f, 0x1.c5e872p-2f, 0x1.e450ep-2f, 0x1.01b81ap-1f,
    0x1.11ab72p-1f, 0x1.220b5ep-1f, 0x1.32e188p-1f, 0x1.44386ep-1f,
    0x1.561b82p-1f, 0x1.689752p-1f, 0x1.7bb99ep-1f, 0x1.8f9198p-1f,
    0x1.a43002p-1f, 0x1.b9a77cp-1f, 0x1.d00cbcp-1f, 0x1.e776eap-1f,
    0x1p+0f, 0x1.0ce29ep+0f, 0x1.1a73d6p+0f, 0x1.28c67p+0f,
    0x1.37efd8p+0f, 0x1.4808ap+0f, 0x1.592d12p+0f, 0x1.6b7df8p+0f,
    0x1.7f218ep+0f, 0x1.9444a8p+0f, 0x1.ab1c36p+0f, 0x1.c3e738p+0f,
    0x1.def13cp+0f, 0x1.fc95acp+0f, 0x1.0ea21ep+1f, 0x1.20c36cp+1f,
    0x1.3504f4p+1f, 0x1.4bd3d8p+1f, 0x1.65bc6cp+1f, 0x1.837626p+1f,
    0x1.a5f59ep+1f, 0x1.ce8856p+1f, 0x1.ff013p+1f, 0x1.1d0144p+2f,
    0x1.41bfeep+2f, 0x1.70d752p+2f, 0x1.af73f4p+2f, 0x1.0372fcp+3f,
    0x1.44e6c6p+3f, 0x1.b1d03cp+3f, 0x1.45affep+4f, 0x1.45e246p+5f,
    0x1.ba8866p+32f, -0x1.45e246p+5f, -0x1.45affep+4f, -0x1.b1d03cp+3f,
    -0x1.44e6c6p+3f, -0x1.0372fcp+3f, -0x1.af73f4p+2f, -0x1.70d752p+2f,
    -0x1.41bfeep+2f, -0x1.1d0144p+2f, -0x1.ff013p+1f, -0x1.ce8856p+1f,
    -0x1.a5f59ep+1f, -0x1.837626p+1f, -0x1.65bc6cp+1f, -0x1.4bd3d8p+1f,
    -0x1.3504f4p+1f, -0x1.20c36cp+1f, -0x1.0ea21ep+1f, -0x1.fc95acp+0f,
    -0x1.def13cp+0f, -0x1.c3e738p+0f, -0x1.ab1c36p+0f, -0x1.9444a8p+0f,
    -0x1.7f218ep+0f, -0x1.6b7df8p+0f, -0x1.592d12p+0f, -0x1.4808ap+0f,
    -0x1.37efd8p+0f, -0x1.28c67p+0f, -0x1.1a73d6p+0f, -0x1.0ce29ep+0f,
    -0x1p+0f, -0x1.e776eap-1f, -0x1.d00cbcp-1f, -0x1.b9a77cp-1f,
    -0x1.a43002p-1f, -0x1.8f9198p-1f, -0x1.7bb99ep-1f, -0x1.689752p-1f,
    -0x1.561b82p-1f, -0x1.44386ep-1f, -0x1.32e188p-1f, -0x1.220b5ep-1f,
    -0x1.11ab72p-1f, -0x1.01b81ap-1f, -0x1.e450ep-2f, -0x1.c5e872p-2f,
    -0x1.a8279ap-2f, -0x1.8b001ap-2f, -0x1.6e64ap-2f, -0x1.5248aep-2f,
    -0x1.36a084p-2f, -0x1.1b6104p-2f, -0x1.007fa8p-2f, -0x1.cbe4cep-3f,
    -0x1.975f5ep-3f, -0x1.635c9ap-3f, -0x1.2fcac8p-3f, -0x1.f93184p-4f,
    -0x1.936bb8p-4f, -0x1.2e239cp-4f, -0x1.927278p-5f, -0x1.923462p-6f,
}};

// The inverse direction: entry i is the arctangent of i / 256, rounded to the nearest step of 256
// to the turn. Entry 128 stands for the ratio 0.5, whose angle of 26.57 degrees is 18.9 steps,
// hence 19. There are 257 entries because the ratio 1 needs index 256, which gives 32, an eighth
// of a turn. Larger ratios lie outside the table, but the arctangent of r is 64 steps less that of
// 1 / r: the ratio 2 gives 64 - 19 = 45. Entries 0 to 3 are all 0, so very small slopes read as
// flat.
const std::array<int32_t, 257> ArctangentTable = {{
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5,
    5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7,
    8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 10, 10, 10,
    10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12,
    12, 12, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14,
    15, 15, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 16, 16, 17, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 19, 19, 19,
    19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 22, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 26, 26, 26, 26, 26, 26,
    26, 26, 26, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 28, 28, 28,
    28, 28, 28, 28, 28, 28, 28, 28, 29, 29, 29, 29, 29, 29, 29, 29,
    29, 29, 29, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 31, 31,
    31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 32, 32, 32, 32, 32, 32,
    32,
}};
// clang-format on
