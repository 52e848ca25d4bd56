// The stage pipeline, written once and compiled for each instruction set. Included by
// ParametricEQKernels.cpp inside a namespace that defines `Isa` (vector width and operations);
// see there for the lane layout.

/** All enabled stages of one block in flight at once. At step t, stage j works on sample
    t - lag * j, so each stage takes what the stage before it produced `lag` steps earlier.

    Why the lag: when one register holds several stages, a lag of one step would make that
    register wait on its own previous result (round to float, move lanes, widen, multiply, add)
    at every step, a longer chain than the filter's own recursion (add, multiply, subtract, add).
    Spreading it over three steps takes it off the critical path (measured with AVX: 2 steps is
    about 15 % slower, 1 step about 30 %; with AVX-512: 2 steps about 12 % slower, 1 step twice as
    slow, 4 steps no faster but a longer fill). When each register holds a single stage, nothing
    waits on itself and one step is enough. */
template <int C, int M>
struct Pipeline
{
    using D = typename Isa::D;
    using F = typename Isa::F;
    using Mask = typename Isa::Mask;
    static constexpr int width = Isa::width;
    static constexpr int regs = (M * C + width - 1) / width;
    static constexpr int lag = width > C ? 3 : 1;
    static constexpr std::size_t fill = static_cast<std::size_t>(lag * (M - 1));
    static constexpr int lastLane = (M - 1) * C;
    static constexpr int lastReg = lastLane / width;
    static constexpr int lastPos = lastLane % width;
    static_assert(regs * width <= maxLanes, "the lane bank holds every register's lanes");

    D b0[regs], b1[regs], b2[regs], a1[regs], a2[regs], z1[regs], z2[regs];
    // lag * stage for each lane (huge past the last stage), to tell which lanes have a sample.
    D delay[regs];
    // history[k]: every lane's output k + 1 steps ago, rounded to float.
    F history[lag][regs];

    KIV_EQ_INLINE void load(const LaneBank& bank) noexcept
    {
        for (int r = 0; r < regs; ++r)
        {
            b0[r] = Isa::load(bank.b0 + r * width);
            b1[r] = Isa::load(bank.b1 + r * width);
            b2[r] = Isa::load(bank.b2 + r * width);
            a1[r] = Isa::load(bank.a1 + r * width);
            a2[r] = Isa::load(bank.a2 + r * width);
            z1[r] = Isa::load(bank.z1 + r * width);
            z2[r] = Isa::load(bank.z2 + r * width);

            alignas(64) double laneDelay[width];
            for (int i = 0; i < width; ++i)
            {
                const int stage = (r * width + i) / C;
                laneDelay[i] = stage < M ? static_cast<double>(lag * stage) : 1e300;
            }
            delay[r] = Isa::load(laneDelay);

            for (int k = 0; k < lag; ++k)
                history[k][r] = F{};
        }
    }

    KIV_EQ_INLINE void store(LaneBank& bank) const noexcept
    {
        for (int r = 0; r < regs; ++r)
        {
            Isa::store(bank.z1 + r * width, z1[r]);
            Isa::store(bank.z2 + r * width, z2[r]);
        }
    }

    /** One step. While the pipeline fills or drains (`edge`), lanes without a sample keep their
        state: they still compute, but on an input nobody will use, and the result is dropped. */
    template <bool edge>
    KIV_EQ_INLINE void step(float* first, float* second, std::size_t t, std::size_t numSamples) noexcept
    {
        const F input = !edge || t < numSamples ? Isa::template carryFromInput<C>(first, second, t) : F{};
        const F* source = history[lag - 1];

        D in[regs];
        in[0] = Isa::widen(Isa::template shiftIn<C>(input, source[0]));
        for (int r = 1; r < regs; ++r)
            in[r] = Isa::widen(Isa::template shiftIn<C>(source[r - 1], source[r]));

        for (int k = lag - 1; k > 0; --k)
            for (int r = 0; r < regs; ++r)
                history[k][r] = history[k - 1][r];

        Mask valid[regs];
        if constexpr (edge)
        {
            const D now = Isa::broadcast(static_cast<double>(t));
            const D firstMissing = Isa::broadcast(static_cast<double>(t) - static_cast<double>(numSamples));
            for (int r = 0; r < regs; ++r)
                valid[r] = Isa::lanesWithSample(delay[r], now, firstMissing);
        }

        // Biquad::process, lane by lane, operation by operation.
        for (int r = 0; r < regs; ++r)
        {
            const D y = Isa::add(Isa::mul(b0[r], in[r]), z1[r]);
            const D nextZ1 = Isa::add(Isa::sub(Isa::mul(b1[r], in[r]), Isa::mul(a1[r], y)), z2[r]);
            const D nextZ2 = Isa::sub(Isa::mul(b2[r], in[r]), Isa::mul(a2[r], y));
            if constexpr (edge)
            {
                z1[r] = Isa::select(valid[r], nextZ1, z1[r]);
                z2[r] = Isa::select(valid[r], nextZ2, z2[r]);
            }
            else
            {
                z1[r] = nextZ1;
                z2[r] = nextZ2;
            }
            history[0][r] = Isa::narrow(y);
        }

        if (!edge || t >= fill)
        {
            const std::size_t n = t - fill;
            first[n] = Isa::template lane<lastPos>(history[0][lastReg]);
            if constexpr (C > 1)
                second[n] = Isa::template lane<lastPos + 1>(history[0][lastReg]);
        }
    }
};

template <int C, int M>
void runPipeline(LaneBank& bank, float* const* channels, std::size_t numSamples) noexcept
{
    using P = Pipeline<C, M>;
    P p;
    p.load(bank);

    float* const first = channels[0];
    float* const second = channels[C - 1];
    const std::size_t steps = numSamples + P::fill;

    // Steps [fill, numSamples) have a sample for every stage.
    std::size_t t = 0;
    for (; t < std::min(P::fill, steps); ++t)
        p.template step<true>(first, second, t, numSamples);
    for (; t < numSamples; ++t)
        p.template step<false>(first, second, t, numSamples);
    for (; t < steps; ++t)
        p.template step<true>(first, second, t, numSamples);

    p.store(bank);
}

template <int C>
void runPipelineFor(int stages, LaneBank& bank, float* const* channels, std::size_t numSamples) noexcept
{
    switch (stages)
    {
        case 1:
            runPipeline<C, 1>(bank, channels, numSamples);
            break;
        case 2:
            runPipeline<C, 2>(bank, channels, numSamples);
            break;
        case 3:
            runPipeline<C, 3>(bank, channels, numSamples);
            break;
        case 4:
            runPipeline<C, 4>(bank, channels, numSamples);
            break;
        case 5:
            runPipeline<C, 5>(bank, channels, numSamples);
            break;
        default:
            break;
    }
}

void runPipeline(int channelCount, int stages, LaneBank& bank, float* const* channels,
                 std::size_t numSamples) noexcept
{
    if (channelCount == 2)
        runPipelineFor<2>(stages, bank, channels, numSamples);
    else
        runPipelineFor<1>(stages, bank, channels, numSamples);
}
