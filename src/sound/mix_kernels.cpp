/*
 * Mixes 16-bit voices, and a stereo base if there is one, into 32-bit frames with the left sample
 * in the low half. MixInputs is filled first, then an entry of MixKernelTable is called; the
 * kernels take no arguments and share that one record, so two mixes cannot run at once with
 * different inputs. The plain form adds full 32-bit products and shifts once at the end. The
 * packed forms keep only the high half of each product, which lets SSE2 handle eight frames
 * together.
 */
#include "sound/mix_kernels.h"

#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

MixKernelInputs MixInputs;
MixKernel MixKernelTable[kMixKernelCount];

namespace {

// Signed wrap-around without undefined behaviour.
inline int32_t WrapAdd32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Takes one of four signed 16-bit values, the lowest being lane 0: lane 1 of 0x0000000200030004 is
// 3.
inline int16_t Lane(uint64_t lanes, int k)
{
    return static_cast<int16_t>(static_cast<uint16_t>(lanes >> (16 * k)));
}

// Reads the voice count and the presence of a base at run time, so this one function serves all
// table indices.
void PlainKernel()
{
    const MixKernelInputs& in = MixInputs;
    uint32_t voices = in.voiceCount <= kMaxMixVoices ? in.voiceCount : kMaxMixVoices;
    int32_t baseFactor = Lane(in.baseFactor, 0);
    for (uint32_t i = 0; i < in.frameCount; ++i) {
        int32_t left = 0;
        int32_t right = 0;
        if (in.base) {
            uint32_t frame = in.base[i];
            left = int32_t(int16_t(frame & 0xFFFF)) * baseFactor;
            right = int32_t(int16_t(frame >> 16)) * baseFactor;
        }
        for (uint32_t j = 0; j < voices; ++j) {
            int32_t s = in.voiceData[j][i];
            left = WrapAdd32(left, s * Lane(in.leftVolume[j], 0));
            right = WrapAdd32(right, s * Lane(in.rightVolume[j], 0));
        }
        // The result is cut to 16 bits, so a loud sum wraps instead of being limited. A sample of
        // 16384 at volume 16384 gives 268435456, which becomes 4096 without a base and 8192 with
        // one.
        int shift = in.base ? 15 : 16;
        uint16_t l = static_cast<uint16_t>(left >> shift);
        uint16_t r = static_cast<uint16_t>(right >> shift);
        in.output[i] = uint32_t(l) | uint32_t(r) << 16;
    }
}

// Rounding adds half of 65536 before the shift: 3 x 16384 is 49152, which gives 0 cut off and 1
// rounded. Even the largest product, 2 to the 30th, leaves room for the addition.
template <bool Round> inline int16_t HighProduct(int16_t a, int16_t b)
{
    int32_t p = int32_t(a) * int32_t(b);
    if (Round)
        p += 32768;
    return static_cast<int16_t>(p >> 16);
}

// Wraps like _mm_add_epi16, so 32767 + 1 gives -32768 here just as in the SSE2 loop.
inline int16_t Add16(int16_t a, int16_t b)
{
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

// One frame of a packed form; `i` counts from the start of the call, whose parity picks the base factor's
// lane pair as the 64-bit form does.
template <int V, bool Base, bool Round> inline uint32_t PackedFrame(const MixKernelInputs& in, uint32_t i)
{
    int16_t left = 0;
    int16_t right = 0;
    for (int j = 0; j < V; ++j) {
        int16_t s = in.voiceData[j][i];
        left = Add16(left, HighProduct<Round>(s, Lane(in.leftVolume[j], 0)));
        right = Add16(right, HighProduct<Round>(s, Lane(in.rightVolume[j], 0)));
    }
    if (Base) {
        uint32_t frame = in.base[i];
        // Even frames take lanes 0 and 1 for left and right, odd frames lanes 2 and 3.
        int pair = (i & 1) * 2;
        left = Add16(left, HighProduct<Round>(int16_t(frame & 0xFFFF), Lane(in.baseFactor, pair)));
        right = Add16(right, HighProduct<Round>(int16_t(frame >> 16), Lane(in.baseFactor, pair + 1)));
    }
    // Taking the high half divides by 65536, and the doubling makes that 32768: 16384 x 16384
    // gives 4096, then 8192. The lowest bit of the output is therefore always 0.
    uint16_t l = static_cast<uint16_t>(static_cast<uint16_t>(left) << 1);
    uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>(right) << 1);
    return uint32_t(l) | uint32_t(r) << 16;
}

#if defined(__SSE2__)
template <bool Round> inline __m128i HighProduct8(__m128i a, __m128i b)
{
    __m128i high = _mm_mulhi_epi16(a, b);
    if (!Round)
        return high;
    // (a x b + 32768) >> 16 is the high half plus bit 15 of the low half; the sum never leaves 16 bits.
    return _mm_add_epi16(high, _mm_srli_epi16(_mm_mullo_epi16(a, b), 15));
}
#endif

template <int V, bool Base, bool Round> void PackedKernel()
{
    const MixKernelInputs& in = MixInputs;
    uint32_t n = in.frameCount;
    uint32_t i = 0;
#if defined(__SSE2__)
    // One element more than needed, because V can be 0 and an array cannot be empty.
    __m128i leftVolume[V + 1];
    __m128i rightVolume[V + 1];
    for (int j = 0; j < V; ++j) {
        // Both halves get the same four lanes, so frame i + k is scaled by lane k mod 4, while
        // PackedFrame reads lane 0. The two paths agree only when all four lanes of a volume are
        // equal.
        leftVolume[j] = _mm_set1_epi64x(static_cast<long long>(in.leftVolume[j]));
        rightVolume[j] = _mm_set1_epi64x(static_cast<long long>(in.rightVolume[j]));
    }
    __m128i factor = _mm_set1_epi64x(static_cast<long long>(in.baseFactor));
    // For 19 frames this runs twice and leaves three to the loop below. As i grows by 8 it stays
    // even, which keeps the base factor's lane pairs in step with PackedFrame.
    for (; i + 8 <= n; i += 8) {
        __m128i left = _mm_setzero_si128();
        __m128i right = _mm_setzero_si128();
        for (int j = 0; j < V; ++j) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.voiceData[j] + i));
            left = _mm_add_epi16(left, HighProduct8<Round>(s, leftVolume[j]));
            right = _mm_add_epi16(right, HighProduct8<Round>(s, rightVolume[j]));
        }
        // Interleaves the sums into left and right pairs, the layout of base and output: low holds
        // the first four frames, high the other four.
        __m128i low = _mm_unpacklo_epi16(left, right);
        __m128i high = _mm_unpackhi_epi16(left, right);
        if (Base) {
            __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.base + i));
            __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.base + i + 4));
            low = _mm_add_epi16(low, HighProduct8<Round>(b0, factor));
            high = _mm_add_epi16(high, HighProduct8<Round>(b1, factor));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.output + i), _mm_slli_epi16(low, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.output + i + 4), _mm_slli_epi16(high, 1));
    }
#endif
    // The rest one frame at a time, with the same arithmetic.
    for (; i < n; ++i)
        in.output[i] = PackedFrame<V, Base, Round>(in, i);
}

// Entries without a base come first, by voice count, then those with one. Three voices with a base
// thus stand at index kMaxMixVoices + 4.
template <bool Round, size_t... V>
constexpr std::array<MixKernel, kMixKernelCount> PackedTable(std::index_sequence<V...>)
{
    return {PackedKernel<int(V), false, Round>..., PackedKernel<int(V), true, Round>...};
}

const std::array<MixKernel, kMixKernelCount> kPackedKernels =
    PackedTable<false>(std::make_index_sequence<kMaxMixVoices + 1>());
const std::array<MixKernel, kMixKernelCount> kRoundedKernels =
    PackedTable<true>(std::make_index_sequence<kMaxMixVoices + 1>());

// Fills the table while statics are built, so its entries hold the plain kernel until another form
// is selected.
struct InitialTable
{
    InitialTable() { SelectMixKernels(kMixFormPlain); }
} initialTable;

} // namespace

MixKernel GetMixKernel(int form, int index)
{
    if (index < 0 || index >= kMixKernelCount)
        return nullptr;
    switch (form) {
    case kMixFormPlain:
        return &PlainKernel;
    case kMixFormPacked:
        return kPackedKernels[size_t(index)];
    case kMixFormPackedRounded:
        return kRoundedKernels[size_t(index)];
    default:
        return nullptr;
    }
}

void SelectMixKernels(int form)
{
    // An unknown form leaves the present table as it is, so no null from GetMixKernel gets into
    // it.
    if (form < kMixFormPlain || form > kMixFormPackedRounded)
        return;
    for (int i = 0; i < kMixKernelCount; ++i)
        MixKernelTable[i] = GetMixKernel(form, i);
}
