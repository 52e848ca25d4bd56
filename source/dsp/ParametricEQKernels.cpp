#include "ParametricEQKernels.h"

#include "ParametricEQ.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

// KIV_EQ_PORTABLE_ONLY builds the library as it is on a processor without vector kernels.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KIV_EQ_PORTABLE_ONLY)
#define KIV_EQ_X86_KERNELS 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define KIV_EQ_X86_KERNELS 0
#endif

// Advanced SIMD is part of every AArch64 processor, so its kernel needs no check at run time.
#if defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KIV_EQ_PORTABLE_ONLY)
#define KIV_EQ_NEON_KERNEL 1
#include <arm_neon.h>
#else
#define KIV_EQ_NEON_KERNEL 0
#endif

#define KIV_EQ_VECTOR_KERNELS (KIV_EQ_X86_KERNELS || KIV_EQ_NEON_KERNEL)

// Why a pipeline: within one sample the five stages form a serial chain (each stage needs the
// float output of the one before), so a sample costs five stage latencies back to back however
// wide the registers are. Stage j only needs its own state and what stage j - 1 produced, so at
// step t stage j can work on sample t - lag * j while stage j - 1 is already further on: all the
// enabled stages of both channels then advance together in a few registers, and a step costs
// about one stage latency (the lag is explained in ParametricEQPipeline.inl). Every lane does
// exactly what Biquad::process does, in the same order and with the same rounding to float
// between stages, so the output bits do not change. The build keeps -ffp-contract=off: a fused
// multiply-add would change them.

namespace kiv
{
namespace
{

struct ActiveStages
{
    ParametricEQ::Stage* stages[ParametricEQ::numStages];
    int count = 0;
    unsigned mask = 0; // bit k: stage k in filter order is on
};

ActiveStages activeStagesOf(ParametricEQ& eq) noexcept
{
    ActiveStages active;
    unsigned bit = 1;
    for (auto* stage : eq.stages())
    {
        if (stage->on)
        {
            active.stages[active.count++] = stage;
            active.mask |= bit;
        }
        bit <<= 1;
    }
    return active;
}

bool processPortable(const ActiveStages& active, float* const* channels, std::size_t channelCount,
                     std::size_t numSamples) noexcept
{
    for (std::size_t i = 0; i < numSamples; ++i)
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            float x = channels[c][i];
            for (int j = 0; j < active.count; ++j)
                x = (*active.stages[j])[c].process(x);
            channels[c][i] = x;
        }

    bool finite = true;
    for (int j = 0; j < active.count; ++j)
        for (std::size_t c = 0; c < channelCount; ++c)
            finite = finite && std::isfinite((*active.stages[j])[c].z1) &&
                     std::isfinite((*active.stages[j])[c].z2);
    return finite;
}

#if KIV_EQ_VECTOR_KERNELS

constexpr int maxLanes = static_cast<int>(detail::StageLanes::count);

/** Writes only when the bits differ. After a block the lanes already hold the sections' states,
    and a vector load right after scalar stores to its lanes has to wait for those stores. */
void copyIfDifferent(double& lane, double state) noexcept
{
    std::uint64_t laneBits, stateBits;
    std::memcpy(&laneBits, &lane, sizeof lane);
    std::memcpy(&stateBits, &state, sizeof state);
    if (laneBits != stateBits)
        lane = state;
}

/** Where the stages sit in registers of `width` lanes. They are dealt out to the registers in
    turn, from the top lanes down: with R registers, register r holds stage r in its top lanes,
    stage r + R below them, and so on, each stage with its channels in neighbouring lanes. Every
    register but the first then takes as its input exactly what the register before it produced,
    so those inputs are read as they were stored; only the first register's inputs move (the last
    register's outputs one stage down, the block's samples in the top lanes). The last stage ends
    up low in its register, where its samples are cheapest to take out. With one stage per
    register this is plain stage order. */
struct LaneLayout
{
    int channels, stages, width;

    constexpr int registers() const noexcept { return (stages * channels + width - 1) / width; }
    constexpr int stagesPerRegister() const noexcept { return width / channels; }

    constexpr int laneOf(int stage, int channel) const noexcept
    {
        const int position = stagesPerRegister() - 1 - stage / registers();
        return stage % registers() * width + position * channels + channel;
    }

    /** The stage a lane holds: `stages` or more for a lane that holds none. */
    constexpr int stageOf(int lane) const noexcept
    {
        const int position = lane % width / channels;
        return lane / width + registers() * (stagesPerRegister() - 1 - position);
    }
};

/** The lanes for these stages and Channels channels in registers `width` wide, with the sections'
    current states. The coefficients are laid out again only if they are not already laid out
    from this version for this layout. */
template <int Channels>
void layOutLanes(detail::StageLanes& lanes, std::uint64_t coefficientsVersion, const ActiveStages& active,
                 int width) noexcept
{
    if (lanes.coefficientsVersion != coefficientsVersion || lanes.enabledStages != active.mask ||
        lanes.channels != Channels || lanes.width != width)
    {
        const LaneLayout layout{ Channels, active.count, width };
        lanes = {};
        for (int j = 0; j < active.count; ++j)
            for (int c = 0; c < Channels; ++c)
            {
                const Biquad& s = (*active.stages[j])[static_cast<std::size_t>(c)];
                const int l = layout.laneOf(j, c);
                lanes.laneOfSection[j * Channels + c] = static_cast<std::uint8_t>(l);
                lanes.b0[l] = s.b0;
                lanes.b1[l] = s.b1;
                lanes.b2[l] = s.b2;
                lanes.a1[l] = s.a1;
                lanes.a2[l] = s.a2;
            }
        lanes.coefficientsVersion = coefficientsVersion;
        lanes.enabledStages = active.mask;
        lanes.channels = Channels;
        lanes.width = width;
    }

    for (int j = 0; j < active.count; ++j)
        for (int c = 0; c < Channels; ++c)
        {
            const Biquad& s = (*active.stages[j])[static_cast<std::size_t>(c)];
            const int l = lanes.laneOfSection[j * Channels + c];
            copyIfDifferent(lanes.z1[l], s.z1);
            copyIfDifferent(lanes.z2[l], s.z2);
        }
}

template <int Channels>
void returnStates(const detail::StageLanes& lanes, const ActiveStages& active) noexcept
{
    for (int j = 0; j < active.count; ++j)
        for (int c = 0; c < Channels; ++c)
        {
            Biquad& s = (*active.stages[j])[static_cast<std::size_t>(c)];
            const int l = lanes.laneOfSection[j * Channels + c];
            s.z1 = lanes.z1[l];
            s.z2 = lanes.z2[l];
        }
}

// The pipeline's steps must be inlined into one loop for its registers to stay registers.
#define KIV_EQ_INLINE inline __attribute__((always_inline))

#endif // KIV_EQ_VECTOR_KERNELS

#if KIV_EQ_X86_KERNELS

namespace sse2
{
struct Isa
{
    using D = __m128d;
    using F = __m128; // a register's lanes rounded to float, in elements 0 and 1
    using Mask = __m128d;
    // A conversion that reads memory skips the shuffle the one from a register takes.
    static constexpr bool widensFromMemory = true;
    static constexpr int width = 2;

    static D load(const double* p) noexcept { return _mm_load_pd(p); }
    static void store(double* p, D v) noexcept { _mm_store_pd(p, v); }
    static D add(D a, D b) noexcept { return _mm_add_pd(a, b); }
    static D sub(D a, D b) noexcept { return _mm_sub_pd(a, b); }
    static D mul(D a, D b) noexcept { return _mm_mul_pd(a, b); }
    static D broadcast(double x) noexcept { return _mm_set1_pd(x); }

    /** Lanes whose stage has a sample at this step: delay <= now and delay > now - numSamples. */
    static Mask lanesWithSample(D delay, D now, D firstMissing) noexcept
    {
        return _mm_and_pd(_mm_cmple_pd(delay, now), _mm_cmpgt_pd(delay, firstMissing));
    }

    /** Whether no lane is an infinity or a NaN: x - x is 0 for every finite x and NaN otherwise. */
    static bool allFinite(D v) noexcept
    {
        return _mm_movemask_pd(_mm_cmpeq_pd(_mm_sub_pd(v, v), _mm_setzero_pd())) == 0x3;
    }

    /** The lanes whose bit is set in `lanes`. */
    static Mask maskOf(unsigned lanes) noexcept
    {
        return _mm_castsi128_pd(_mm_set_epi64x(lanes & 2u ? -1 : 0, lanes & 1u ? -1 : 0));
    }

    /** mask ? a : b, bit for bit. */
    static D select(Mask mask, D a, D b) noexcept
    {
        return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }

    // Lane 0 from one and lane 1 from the other is a single move.
    template <unsigned lanes>
    static D blend(D a, D b) noexcept
    {
        if constexpr (lanes == 0)
            return b;
        else if constexpr (lanes == 1)
            return _mm_move_sd(b, a);
        else if constexpr (lanes == 2)
            return _mm_move_sd(a, b);
        else
            return a;
    }

    // Two lanes: the floats live in elements 0 and 1.
    static __m128 narrow(D v) noexcept { return _mm_cvtpd_ps(v); }
    static D widen(__m128 v) noexcept { return _mm_cvtps_pd(v); }
    static __m128 loadFloats(const float* p) noexcept { return _mm_load_ps(p); }
    static void storeFloats(float* p, __m128 v) noexcept { _mm_store_ps(p, v); }

    /** The input samples placed where shiftIn takes them. */
    template <int Channels>
    static __m128 carryFromInput(const float* first, const float* second, std::size_t t) noexcept
    {
        if constexpr (Channels == 1)
            return _mm_set1_ps(first[t]);
        else
            return _mm_unpacklo_ps(_mm_load_ss(first + t), _mm_load_ss(second + t));
    }

    /** The first register's inputs: the lanes of `own` moved down by Channels, and in the top Channels lanes
        the lowest Channels lanes of `carry`. */
    template <int Channels>
    static __m128 shiftIn(__m128 carry, __m128 own) noexcept
    {
        if constexpr (Channels == 1)
            return _mm_move_ss(carry, _mm_shuffle_ps(own, own, _MM_SHUFFLE(1, 1, 1, 1)));
        else
            return carry;
    }

    template <int L>
    static float lane(__m128 v) noexcept
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L)));
    }
};

#include "ParametricEQPipeline.inl"
} // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#if __GNUC__ >= 12
// The steady loop's three registers of work, scheduled by GCC so that the adds and multiplies of
// each recursion wait less for a port: before register allocation, which GCC does on x86 only
// where asked, with an eye on register pressure (without it, it spills), and after allocation
// with its selective scheduler. Measured faster with GCC 12 and 14 (docs/kernels.md); SSE2 and
// AVX-512 run slower or no faster with it.
#pragma GCC optimize("schedule-insns", "sched-pressure", "selective-scheduling2")
#endif
#endif

namespace avx
{
struct Isa
{
    using D = __m256d;
    using F = __m128;
    using Mask = __m256d;
    // A conversion that reads memory skips the shuffle the one from a register takes.
    static constexpr bool widensFromMemory = true;
    static constexpr int width = 4;

    static D load(const double* p) noexcept { return _mm256_load_pd(p); }
    static void store(double* p, D v) noexcept { _mm256_store_pd(p, v); }
    static D add(D a, D b) noexcept { return _mm256_add_pd(a, b); }
    static D sub(D a, D b) noexcept { return _mm256_sub_pd(a, b); }
    static D mul(D a, D b) noexcept { return _mm256_mul_pd(a, b); }
    static D broadcast(double x) noexcept { return _mm256_set1_pd(x); }

    static Mask lanesWithSample(D delay, D now, D firstMissing) noexcept
    {
        return _mm256_and_pd(_mm256_cmp_pd(delay, now, _CMP_LE_OQ),
                             _mm256_cmp_pd(delay, firstMissing, _CMP_GT_OQ));
    }

    static bool allFinite(D v) noexcept
    {
        return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(v, v), _mm256_setzero_pd(), _CMP_EQ_OQ)) == 0xf;
    }

    static Mask maskOf(unsigned lanes) noexcept
    {
        return _mm256_castsi256_pd(_mm256_set_epi64x(lanes & 8u ? -1 : 0, lanes & 4u ? -1 : 0,
                                                     lanes & 2u ? -1 : 0, lanes & 1u ? -1 : 0));
    }

    static D select(Mask mask, D a, D b) noexcept { return _mm256_blendv_pd(b, a, mask); }

    template <unsigned lanes>
    static D blend(D a, D b) noexcept
    {
        return _mm256_blend_pd(b, a, lanes);
    }

    static __m128 narrow(D v) noexcept { return _mm256_cvtpd_ps(v); }
    static D widen(__m128 v) noexcept { return _mm256_cvtps_pd(v); }
    static __m128 loadFloats(const float* p) noexcept { return _mm_load_ps(p); }
    static void storeFloats(float* p, __m128 v) noexcept { _mm_store_ps(p, v); }

    template <int Channels>
    static __m128 carryFromInput(const float* first, const float* second, std::size_t t) noexcept
    {
        if constexpr (Channels == 1)
            return _mm_load_ss(first + t);
        else
            return _mm_unpacklo_ps(_mm_load_ss(first + t), _mm_load_ss(second + t));
    }

    template <int Channels>
    static __m128 shiftIn(__m128 carry, __m128 own) noexcept
    {
        if constexpr (Channels == 1)
            return _mm_castsi128_ps(_mm_alignr_epi8(_mm_castps_si128(carry), _mm_castps_si128(own), 4));
        else
            return _mm_shuffle_ps(own, carry, _MM_SHUFFLE(1, 0, 3, 2));
    }

    template <int L>
    static float lane(__m128 v) noexcept
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L)));
    }
};

#include "ParametricEQPipeline.inl"
} // namespace avx

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl")
#endif

namespace avx512
{
// Eight lanes: stereo needs two registers where AVX needs three, and 32 registers hold the whole
// pipeline (coefficients, states, history) without spilling to the stack.
struct Isa
{
    using D = __m512d;
    using F = __m256;
    using Mask = __mmask8;
    // A conversion that reads memory skips the shuffle the one from a register takes.
    static constexpr bool widensFromMemory = true;
    static constexpr int width = 8;

    static D load(const double* p) noexcept { return _mm512_load_pd(p); }
    static void store(double* p, D v) noexcept { _mm512_store_pd(p, v); }
    static D add(D a, D b) noexcept { return _mm512_add_pd(a, b); }
    static D sub(D a, D b) noexcept { return _mm512_sub_pd(a, b); }
    static D mul(D a, D b) noexcept { return _mm512_mul_pd(a, b); }
    static D broadcast(double x) noexcept { return _mm512_set1_pd(x); }

    static Mask lanesWithSample(D delay, D now, D firstMissing) noexcept
    {
        return _mm512_cmp_pd_mask(delay, now, _CMP_LE_OQ) &
               _mm512_cmp_pd_mask(delay, firstMissing, _CMP_GT_OQ);
    }

    static bool allFinite(D v) noexcept
    {
        return _mm512_cmp_pd_mask(_mm512_sub_pd(v, v), _mm512_setzero_pd(), _CMP_EQ_OQ) == 0xff;
    }

    static Mask maskOf(unsigned lanes) noexcept { return static_cast<Mask>(lanes); }

    static D select(Mask mask, D a, D b) noexcept { return _mm512_mask_blend_pd(mask, b, a); }

    template <unsigned lanes>
    static D blend(D a, D b) noexcept
    {
        return _mm512_mask_blend_pd(static_cast<Mask>(lanes), b, a);
    }

    // The zero-masking forms with every lane kept are the plain conversions; GCC 12's plain
    // intrinsics start from an "undefined" register and warn about it.
    static F narrow(D v) noexcept { return _mm512_maskz_cvtpd_ps(0xff, v); }
    static D widen(F v) noexcept { return _mm512_maskz_cvtps_pd(0xff, v); }
    static F loadFloats(const float* p) noexcept { return _mm256_load_ps(p); }
    static void storeFloats(float* p, F v) noexcept { _mm256_store_ps(p, v); }

    template <int Channels>
    static F carryFromInput(const float* first, const float* second, std::size_t t) noexcept
    {
        if constexpr (Channels == 1)
            return _mm256_set1_ps(first[t]);
        else
        {
            const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(first[t]), _mm_set_ss(second[t]));
            return _mm256_castpd_ps(_mm256_broadcastsd_pd(_mm_castps_pd(pair)));
        }
    }

    template <int Channels>
    static F shiftIn(F carry, F own) noexcept
    {
        // [own's lanes Channels .. 7, carry's lanes 0 .. Channels - 1]
        return _mm256_castsi256_ps(
            _mm256_alignr_epi32(_mm256_castps_si256(carry), _mm256_castps_si256(own), Channels));
    }

    template <int L>
    static float lane(F v) noexcept
    {
        const __m128 half = L < 4 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
        return _mm_cvtss_f32(_mm_shuffle_ps(half, half, _MM_SHUFFLE(L % 4, L % 4, L % 4, L % 4)));
    }
};

#include "ParametricEQPipeline.inl"
} // namespace avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool madeByIntel() noexcept
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0 && ebx == signature_INTEL_ebx &&
           ecx == signature_INTEL_ecx && edx == signature_INTEL_edx;
}

ProcessorKernels detectKernels() noexcept
{
    __builtin_cpu_init();
    ProcessorKernels p;
    p.sse2 = true; // part of x86-64
    p.avx = __builtin_cpu_supports("avx");
    p.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    p.avx512KeepsClock = p.avx512 && !madeByIntel();
    return p;
}

#endif // KIV_EQ_X86_KERNELS

#if KIV_EQ_NEON_KERNEL

namespace neon
{
// Two doubles a register, as with SSE2: the ten lanes of five stereo stages fill five registers
// exactly, and a register's floats between stages fit a 64-bit one. Every operation is a separate
// multiply, add or subtract (vmulq, vaddq, vsubq, never vfmaq), and -ffp-contract=off keeps the
// compiler from fusing them: compilers for AArch64 fuse by default.
struct Isa
{
    using D = float64x2_t;
    using F = float32x2_t;
    using Mask = uint64x2_t;
    // A widening load costs a load and a conversion, as a widening from a register costs the
    // conversion alone.
    static constexpr bool widensFromMemory = false;
    static constexpr int width = 2;

    static D load(const double* p) noexcept { return vld1q_f64(p); }
    static void store(double* p, D v) noexcept { vst1q_f64(p, v); }
    static D add(D a, D b) noexcept { return vaddq_f64(a, b); }
    static D sub(D a, D b) noexcept { return vsubq_f64(a, b); }
    static D mul(D a, D b) noexcept { return vmulq_f64(a, b); }
    static D broadcast(double x) noexcept { return vdupq_n_f64(x); }

    static Mask lanesWithSample(D delay, D now, D firstMissing) noexcept
    {
        return vandq_u64(vcleq_f64(delay, now), vcgtq_f64(delay, firstMissing));
    }

    static bool allFinite(D v) noexcept
    {
        const uint64x2_t zero = vceqzq_f64(vsubq_f64(v, v));
        return vminvq_u32(vreinterpretq_u32_u64(zero)) != 0;
    }

    static Mask maskOf(unsigned lanes) noexcept
    {
        return vcombine_u64(vcreate_u64(lanes & 1u ? ~0ull : 0ull), vcreate_u64(lanes & 2u ? ~0ull : 0ull));
    }

    static D select(Mask mask, D a, D b) noexcept { return vbslq_f64(mask, a, b); }

    template <unsigned lanes>
    static D blend(D a, D b) noexcept
    {
        return select(maskOf(lanes), a, b);
    }

    static F narrow(D v) noexcept { return vcvt_f32_f64(v); }
    static D widen(F v) noexcept { return vcvt_f64_f32(v); }
    static F loadFloats(const float* p) noexcept { return vld1_f32(p); }
    static void storeFloats(float* p, F v) noexcept { vst1_f32(p, v); }

    template <int Channels>
    static F carryFromInput(const float* first, const float* second, std::size_t t) noexcept
    {
        if constexpr (Channels == 1)
            return vdup_n_f32(first[t]);
        else
            return vld1_lane_f32(second + t, vdup_n_f32(first[t]), 1);
    }

    template <int Channels>
    static F shiftIn(F carry, F own) noexcept
    {
        if constexpr (Channels == 1)
            return vext_f32(own, carry, 1);
        else
            return carry;
    }

    template <int L>
    static float lane(F v) noexcept
    {
        return vget_lane_f32(v, L);
    }
};

#include "ParametricEQPipeline.inl"
} // namespace neon

#endif // KIV_EQ_NEON_KERNEL

#if KIV_EQ_VECTOR_KERNELS
#if KIV_EQ_NEON_KERNEL
ProcessorKernels detectKernels() noexcept
{
    ProcessorKernels p;
    p.neon = true; // part of AArch64
    return p;
}
#endif

// Read once when the library loads, so the audio thread never waits on a first-use guard. Code
// that runs before that (another library's static initialiser) finds no kernel here and gets the
// portable one.
const ProcessorKernels processorKernels = detectKernels();

/** One kernel's pipeline over a block: lanes laid out for its registers, the states returned. */
template <int Channels, typename Run>
KernelRun runLaidOut(FilterKernel kernel, int width, Run runPipelineFor, detail::StageLanes& lanes,
                     std::uint64_t coefficientsVersion, const ActiveStages& active, float* const* channels,
                     std::size_t numSamples) noexcept
{
    layOutLanes<Channels>(lanes, coefficientsVersion, active, width);
    const bool finite = runPipelineFor(active.count, lanes, channels, numSamples);
    returnStates<Channels>(lanes, active);
    return { finite, kernel };
}

/** Reports the kernel whose pipeline ran, which is not always the one asked for. */
template <int Channels>
KernelRun processPipelined(FilterKernel kernel, detail::StageLanes& lanes, std::uint64_t coefficientsVersion,
                           const ActiveStages& active, float* const* channels,
                           std::size_t numSamples) noexcept
{
#if KIV_EQ_X86_KERNELS
    if (kernel == FilterKernel::avx512)
        return runLaidOut<Channels>(FilterKernel::avx512, avx512::Isa::width,
                                    avx512::runPipelineFor<Channels>, lanes, coefficientsVersion, active,
                                    channels, numSamples);
    if (kernel == FilterKernel::avx)
        return runLaidOut<Channels>(FilterKernel::avx, avx::Isa::width, avx::runPipelineFor<Channels>, lanes,
                                    coefficientsVersion, active, channels, numSamples);
    return runLaidOut<Channels>(FilterKernel::sse2, sse2::Isa::width, sse2::runPipelineFor<Channels>, lanes,
                                coefficientsVersion, active, channels, numSamples);
#else
    static_cast<void>(kernel);
    return runLaidOut<Channels>(FilterKernel::neon, neon::Isa::width, neon::runPipelineFor<Channels>, lanes,
                                coefficientsVersion, active, channels, numSamples);
#endif
}
#else
// No vector kernel exists for this processor: the choice is made at compile time.
constexpr ProcessorKernels processorKernels{};
#endif
/** What automatic follows for blocks of one channel count once the kernels have been measured: a
    kernel for each length, automatic (0) where the rule holds, as everywhere before a measurement.
    Every block reads one byte of it, with a relaxed atomic that costs what a plain load costs. */
std::array<std::atomic<std::uint8_t>, longestChosenLength + 1> kernelChoice[2]{};
static_assert(static_cast<int>(FilterKernel::automatic) == 0, "a zeroed table follows the rule");

/** automatic's kernel for a block; inline, as every block asks. */
inline __attribute__((always_inline)) FilterKernel automaticFor(const FilterBlock& block) noexcept
{
    const auto kernel = static_cast<FilterKernel>(
        kernelChoice[block.channels > 1 ? 1 : 0][std::min(block.frames, longestChosenLength)].load(
            std::memory_order_relaxed));
    return kernel != FilterKernel::automatic ? kernel : chooseFilterKernel(processorKernels, block);
}
} // namespace

const char* filterKernelName(FilterKernel kernel) noexcept
{
    switch (kernel)
    {
        case FilterKernel::automatic:
            return "automatic";
        case FilterKernel::portable:
            return "portable";
        case FilterKernel::sse2:
            return "sse2";
        case FilterKernel::avx:
            return "avx";
        case FilterKernel::avx512:
            return "avx512";
        case FilterKernel::neon:
            return "neon";
    }
    return "unknown";
}

ProcessorKernels thisProcessorsKernels() noexcept
{
    return processorKernels;
}

bool filterKernelAvailable(FilterKernel kernel) noexcept
{
    switch (kernel)
    {
        case FilterKernel::automatic:
        case FilterKernel::portable:
            return true;
        case FilterKernel::sse2:
            return KIV_EQ_X86_KERNELS != 0;
        case FilterKernel::avx:
            return processorKernels.avx;
        case FilterKernel::avx512:
            return processorKernels.avx512;
        case FilterKernel::neon:
            return KIV_EQ_NEON_KERNEL != 0;
    }
    return false;
}

void followKernelChoice(std::size_t channels, const KernelChoiceTable& table) noexcept
{
    auto& followed = kernelChoice[channels > 1 ? 1 : 0];
    for (std::size_t frames = 0; frames <= longestChosenLength; ++frames)
    {
        const FilterKernel kernel =
            filterKernelAvailable(table[frames]) ? table[frames] : FilterKernel::automatic;
        followed[frames].store(static_cast<std::uint8_t>(kernel), std::memory_order_relaxed);
    }
}

FilterKernel automaticFilterKernel(const FilterBlock& block) noexcept
{
    return automaticFor(block);
}

FilterKernel fastestFilterKernel() noexcept
{
    return automaticFilterKernel({ 2, ParametricEQ::numStages, std::numeric_limits<std::size_t>::max() });
}

KernelRun processWithKernel(ParametricEQ& eq, FilterKernel kernel, float* const* channels,
                            std::size_t channelCount, std::size_t numSamples) noexcept
{
    channelCount = std::min(channelCount, ParametricEQ::maxChannels);
    const ActiveStages active = activeStagesOf(eq);

    // With every stage off the bank is an identity, and an empty block has nothing to filter.
    if (active.count == 0 || channelCount == 0 || numSamples == 0)
        return { true, FilterKernel::automatic };

    if (kernel == FilterKernel::automatic || !filterKernelAvailable(kernel))
        kernel = automaticFor({ channelCount, static_cast<std::size_t>(active.count), numSamples });

#if KIV_EQ_VECTOR_KERNELS
    if (kernel != FilterKernel::automatic && kernel != FilterKernel::portable)
        return channelCount == 2 ? processPipelined<2>(kernel, eq.lanes, eq.coefficientsVersion, active,
                                                       channels, numSamples)
                                 : processPipelined<1>(kernel, eq.lanes, eq.coefficientsVersion, active,
                                                       channels, numSamples);
#endif
    // Every other choice, automatic included, filters here: no path leaves audio untouched.
    return { processPortable(active, channels, channelCount, numSamples), FilterKernel::portable };
}

} // namespace kiv
