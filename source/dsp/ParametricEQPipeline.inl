// The stage pipeline (fill, steady part, drain, and blocks shorter than the fill), written once
// and compiled for each instruction set. Included by ParametricEQKernels.cpp inside a namespace
// that defines `Isa` (vector width and operations); see there for the lane layout.

/** All enabled stages of one block in flight at once. At step t, stage j works on sample
    t - lag * j, so each stage takes what the stage before it produced `lag` steps earlier.

    Why the lag: when one register holds several stages, a lag of one step would make that
    register wait on its own previous result (round to float, move lanes, widen, multiply, add)
    at every step, a longer chain than the filter's own recursion (add, multiply, subtract, add).
    Spreading it over three steps takes it off the critical path: fewer steps are measurably
    slower with AVX and AVX-512, more are no faster and make the fill longer. When each register
    holds a single stage, nothing waits on itself and one step is enough. */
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
    static_assert(regs * width <= maxLanes, "the lanes hold every register's lanes");

    D b0[regs], b1[regs], b2[regs], a1[regs], a2[regs], z1[regs], z2[regs];
    // lag * stage for each lane (huge past the last stage), to tell which lanes have a sample.
    D delay[regs];
    // history[k]: every lane's output k + 1 steps ago, rounded to float.
    F history[lag][regs];

    struct LaneDelays
    {
        alignas(64) double lanes[regs * width];
    };

    // A constant table rather than lanes written one by one: a register loaded right after such
    // writes waits for all of them, and this is read at the start of every block.
    static constexpr LaneDelays laneDelays() noexcept
    {
        LaneDelays table{};
        for (int l = 0; l < regs * width; ++l)
            table.lanes[l] = l / C < M ? static_cast<double>(lag * (l / C)) : 1e300;
        return table;
    }
    static constexpr LaneDelays delays = laneDelays();

    KIV_EQ_INLINE void load(const detail::StageLanes& lanes) noexcept
    {
        for (int r = 0; r < regs; ++r)
        {
            b0[r] = Isa::load(lanes.b0 + r * width);
            b1[r] = Isa::load(lanes.b1 + r * width);
            b2[r] = Isa::load(lanes.b2 + r * width);
            a1[r] = Isa::load(lanes.a1 + r * width);
            a2[r] = Isa::load(lanes.a2 + r * width);
            z1[r] = Isa::load(lanes.z1 + r * width);
            z2[r] = Isa::load(lanes.z2 + r * width);
            delay[r] = Isa::load(delays.lanes + r * width);

            for (int k = 0; k < lag; ++k)
                history[k][r] = F{};
        }
    }

    /** The lanes of register r that hold a stage. The others run on zero coefficients and after
        an infinite input hold NaN (0 x inf); they are saved as zero and left out of the check. */
    static constexpr unsigned usedLanes(int r) noexcept
    {
        unsigned lanes = 0;
        for (int i = 0; i < width; ++i)
            if (r * width + i < M * C)
                lanes |= 1u << i;
        return lanes;
    }

    /** Returns whether every state is finite. */
    KIV_EQ_INLINE bool store(detail::StageLanes& lanes) const noexcept
    {
        constexpr unsigned everyLane = (1u << width) - 1u;
        bool finite = true;
        for (int r = 0; r < regs; ++r)
        {
            D s1 = z1[r], s2 = z2[r];
            if (usedLanes(r) != everyLane)
            {
                const Mask used = Isa::maskOf(usedLanes(r));
                s1 = Isa::select(used, s1, Isa::broadcast(0.0));
                s2 = Isa::select(used, s2, Isa::broadcast(0.0));
            }
            Isa::store(lanes.z1 + r * width, s1);
            Isa::store(lanes.z2 + r * width, s2);
            finite = finite && Isa::allFinite(s1) && Isa::allFinite(s2);
        }
        return finite;
    }

    /** What a step has to do besides filtering. In the steady part of a block every stage has a
        sample; while the pipeline fills or drains, lanes without one keep their state (they still
        compute, on an input nobody will use, and the result is dropped). */
    enum class Phase
    {
        steady,
        filling,  // an input sample, no output yet
        draining, // no input left, an output
        short_    // a block shorter than the fill: either may be missing
    };

    /** The lanes of register r whose stage has a sample at fill step k (filling) or at drain
        step k, that is step numSamples + k (draining). */
    static constexpr unsigned lanesWithSampleAt(Phase phase, std::size_t k, int r) noexcept
    {
        unsigned lanes = 0;
        for (int i = 0; i < width; ++i)
        {
            const int stage = (r * width + i) / C;
            const auto delayed = static_cast<std::size_t>(lag * stage);
            if (stage < M && (phase == Phase::filling ? delayed <= k : delayed > k))
                lanes |= 1u << i;
        }
        return lanes;
    }

    /** One step: stage j works on sample t - lag * j. Fill and drain steps are numbered by k. */
    template <Phase phase, std::size_t edgeStep = 0>
    KIV_EQ_INLINE void step(float* first, float* second, std::size_t t, std::size_t numSamples) noexcept
    {
        const bool hasInput =
            phase == Phase::steady || phase == Phase::filling || (phase == Phase::short_ && t < numSamples);
        const bool hasOutput =
            phase == Phase::steady || phase == Phase::draining || (phase == Phase::short_ && t >= fill);

        const F input = hasInput ? Isa::template carryFromInput<C>(first, second, t) : F{};
        const F* source = history[lag - 1];

        D in[regs];
        in[0] = Isa::widen(Isa::template shiftIn<C>(input, source[0]));
        for (int r = 1; r < regs; ++r)
            in[r] = Isa::widen(Isa::template shiftIn<C>(source[r - 1], source[r]));

        for (int k = lag - 1; k > 0; --k)
            for (int r = 0; r < regs; ++r)
                history[k][r] = history[k - 1][r];

        Mask valid[regs];
        if constexpr (phase == Phase::filling || phase == Phase::draining)
        {
            // Known when compiling: a lane that never has a sample in this step costs nothing.
            for (int r = 0; r < regs; ++r)
                valid[r] = Isa::maskOf(lanesWithSampleAt(phase, edgeStep, r));
        }
        else if constexpr (phase == Phase::short_)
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
            if constexpr (phase != Phase::steady)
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

        if (hasOutput)
        {
            const std::size_t n = t - fill;
            first[n] = Isa::template lane<lastPos>(history[0][lastReg]);
            if constexpr (C > 1)
                second[n] = Isa::template lane<lastPos + 1>(history[0][lastReg]);
        }
    }

    /** The fill and the drain written out step by step, for a block of at least `fill` samples.
        Which lanes have a sample is then known at every step when compiling, so the compiler
        drops the work of registers that have none (the last stage while filling, the first ones
        while draining) and the selects of those that are full. That is most of what a block costs
        besides its samples, which matters for short blocks; the cost per sample is unchanged. */
    template <std::size_t... k>
    KIV_EQ_INLINE void fillAndDrain(float* first, float* second, std::size_t numSamples,
                                    std::index_sequence<k...>) noexcept
    {
        (step<Phase::filling, k>(first, second, k, numSamples), ...);
        for (std::size_t t = fill; t < numSamples; ++t)
            step<Phase::steady>(first, second, t, numSamples);
        (step<Phase::draining, k>(first, second, numSamples + k, numSamples), ...);
    }
};

/** Returns whether every state is finite afterwards. */
template <int C, int M>
bool runPipeline(detail::StageLanes& lanes, float* const* channels, std::size_t numSamples) noexcept
{
    using P = Pipeline<C, M>;
    P p;
    p.load(lanes);

    float* const first = channels[0];
    float* const second = channels[C - 1];

    if (numSamples >= P::fill)
        p.fillAndDrain(first, second, numSamples, std::make_index_sequence<P::fill>{});
    else
        for (std::size_t t = 0; t < numSamples + P::fill; ++t)
            p.template step<P::Phase::short_>(first, second, t, numSamples);

    return p.store(lanes);
}

template <int C>
bool runPipelineFor(int stages, detail::StageLanes& lanes, float* const* channels,
                    std::size_t numSamples) noexcept
{
    switch (stages)
    {
        case 1:
            return runPipeline<C, 1>(lanes, channels, numSamples);
        case 2:
            return runPipeline<C, 2>(lanes, channels, numSamples);
        case 3:
            return runPipeline<C, 3>(lanes, channels, numSamples);
        case 4:
            return runPipeline<C, 4>(lanes, channels, numSamples);
        case 5:
            return runPipeline<C, 5>(lanes, channels, numSamples);
        default:
            return true;
    }
}
