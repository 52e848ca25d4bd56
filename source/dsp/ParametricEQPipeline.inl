// The stage pipeline (fill, steady part, drain, and blocks shorter than the fill), written once
// and compiled for each instruction set. Included by ParametricEQKernels.cpp inside a namespace
// that defines `Isa` (vector width and operations); see there for the lane layout.

/** All enabled stages of one block in flight at once. At step t, stage j works on sample
    t - lag * j, so each stage takes what the stage before it produced `lag` steps earlier.

    The stages are dealt out to the registers in turn (LaneLayout), so register r > 0 takes the
    outputs of register r - 1 as they are. The outputs, rounded to float, go to a small ring in
    memory, a row a step, and are widened again as they are read: on x86 a conversion that reads
    memory costs less than one from a register, and nothing is copied from step to step. Register
    0 takes the last register's outputs one stage down with the block's samples in the top lanes;
    the last register stores them that way for it, so that its row too is read as it is. The
    steady loop is not unrolled: where every row is known when compiling, the compiler keeps the
    values in registers again and converts them there.

    Why the lag: register 0's inputs come round from its own outputs through the other registers,
    and a lag of one step would make that round trip (round to float, store, load, widen,
    multiply, add, for each register) part of every step, a longer chain than the filter's own
    recursion (add, multiply, subtract, add). Three steps take it off the critical path. Fewer
    are measurably slower with AVX and AVX-512, and so is one step between registers with more on
    the way round; more make the fill longer and are no faster. When each register holds a
    single stage, nothing comes round and one step is enough. */
template <int Channels, int Stages>
struct Pipeline
{
    using D = typename Isa::D;
    using F = typename Isa::F;
    using Mask = typename Isa::Mask;
    static constexpr int width = Isa::width;
    static constexpr LaneLayout layout{ Channels, Stages, width };
    static constexpr int regs = layout.registers();
    static constexpr int lag = static_cast<int>(pipelineLag(width, Channels));
    static constexpr std::size_t fill = pipelineFill(width, Channels, Stages);
    static constexpr int lastLane = layout.laneOf(Stages - 1, 0);
    static constexpr int lastReg = lastLane / width;
    static constexpr int lastPos = lastLane % width;
    static_assert(regs * width <= maxLanes, "the lanes hold every register's lanes");

    // A register's outputs as floats, as F holds them (SSE2 keeps two lanes in four floats).
    static constexpr int floatsPerRegister = static_cast<int>(sizeof(F) / sizeof(float));
    // A step reads the row written `lag` steps earlier, all of it before it writes its own, so
    // `lag` rows are enough: each step reads and then writes its own row. With a lag of one step
    // that would be a single row, which the compiler keeps in registers; that suits NEON, which
    // widens from a register as cheaply, but on x86 two rows keep the widening reading memory.
    static constexpr std::size_t rows =
        static_cast<std::size_t>(Isa::widensFromMemory ? std::max(lag, 2) : lag);
    static constexpr std::size_t rowFloats = static_cast<std::size_t>(regs * floatsPerRegister);
    static constexpr bool readsOwnRow = rows == static_cast<std::size_t>(lag);

    D b0[regs], b1[regs], b2[regs], a1[regs], a2[regs], z1[regs], z2[regs];
    // lag * stage for each lane (huge past the last stage), to tell which lanes have a sample.
    D delay[regs];

    /** Every register's outputs of the last `rows` steps, rounded to float: step t's in row
        t % rows (the last register's as register 0 takes them). It lives apart from the
        pipeline's own values, which the compiler keeps in registers only while nothing in them
        is indexed at run time. */
    struct Ring
    {
        alignas(64) float row[rows][regs * floatsPerRegister];
    };
    Ring* ring = nullptr;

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
            table.lanes[l] =
                layout.stageOf(l) < Stages ? static_cast<double>(lag * layout.stageOf(l)) : 1e300;
        return table;
    }
    static constexpr LaneDelays delays = laneDelays();

    KIV_EQ_INLINE void load(const detail::StageLanes& lanes, Ring& outputs, const float* first,
                            const float* second, std::size_t numSamples) noexcept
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
        }
        ring = &outputs;
        // Rows not yet written read as zeros. Zeroed here, next to the stores below: value-
        // initialising the ring where it is declared made short blocks measurably slower.
        for (auto& row : ring->row)
            for (auto& x : row)
                x = 0.0f;

        // The first register's inputs for the first `lag` steps, as the steps before them would
        // have left them.
        for (std::size_t t = 0; t < static_cast<std::size_t>(lag); ++t)
        {
            const F input = t < numSamples ? Isa::template carryFromInput<Channels>(first, second, t) : F{};
            Isa::storeFloats(ring->row[(t + rows - lag) % rows] + (regs - 1) * floatsPerRegister,
                             Isa::template shiftIn<Channels>(input, F{}));
        }
    }

    /** The lanes of register r that hold a stage. The others run on zero coefficients and after
        an infinite input hold NaN (0 x inf); they are saved as zero and left out of the check. */
    static constexpr unsigned usedLanes(int r) noexcept
    {
        unsigned lanes = 0;
        for (int i = 0; i < width; ++i)
            if (layout.stageOf(r * width + i) < Stages)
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
            const int stage = layout.stageOf(r * width + i);
            const auto delayed = static_cast<std::size_t>(lag * stage);
            if (stage < Stages && (phase == Phase::filling ? delayed <= k : delayed > k))
                lanes |= 1u << i;
        }
        return lanes;
    }

    /** A state's next value in the lanes whose stage has a sample at this step, its current one
        in the others. While filling or draining they are known when compiling: a register all
        of whose stages have one selects nothing, and the others blend by an immediate, which
        takes one operation where a blend by a mask in a register takes up to three. */
    template <Phase phase, std::size_t edgeStep>
    static KIV_EQ_INLINE D keepWhereSample(int r, Mask valid, D next, D current) noexcept
    {
        if constexpr (phase == Phase::steady)
            return next;
        else if constexpr (phase == Phase::short_)
            return Isa::select(valid, next, current);
        else
            return keepWhereSampleIn<phase, edgeStep>(r, next, current,
                                                      std::make_integer_sequence<int, regs>{});
    }

    // The register loops are unrolled, so r is known when compiling and one of these remains
    // (tests/dsp/ImmediateBlends.cmake reads the built code for it).
    template <Phase phase, std::size_t edgeStep, int... registers>
    static KIV_EQ_INLINE D keepWhereSampleIn(int r, D next, D current,
                                             std::integer_sequence<int, registers...>) noexcept
    {
        D kept = next;
        ((r == registers ? (kept = keepWhereSampleAt<phase, edgeStep, registers>(next, current), 0) : 0),
         ...);
        return kept;
    }

    template <Phase phase, std::size_t edgeStep, int r>
    static KIV_EQ_INLINE D keepWhereSampleAt(D next, D current) noexcept
    {
        constexpr unsigned lanes = lanesWithSampleAt(phase, edgeStep, r);
        if constexpr (lanes == usedLanes(r))
            return next;
        else
            return Isa::template blend<lanes>(next, current);
    }

    /** Whether the block has a sample `lag` steps after a step's own: in the steady part of a
        block the caller knows. */
    enum class Later
    {
        sample,
        none,
        ifAny
    };

    /** One step: stage j works on sample t - lag * j. Fill and drain steps are numbered by k. */
    template <Phase phase, Later laterSample, std::size_t edgeStep = 0>
    KIV_EQ_INLINE void step(float* first, float* second, std::size_t t, std::size_t numSamples) noexcept
    {
        step<phase, laterSample, edgeStep>(first, second, t, numSamples, ring->row[t % rows]);
    }

    /** The row after this one, round the ring. */
    KIV_EQ_INLINE float* rowAfter(float* row) const noexcept
    {
        if constexpr (rows == 1)
            return row;
        else
            return row == ring->row[rows - 1] ? ring->row[0] : row + rowFloats;
    }

    /** One step that writes the given row (step t's, t % rows). */
    template <Phase phase, Later laterSample, std::size_t edgeStep = 0>
    KIV_EQ_INLINE void step(float* first, float* second, std::size_t t, std::size_t numSamples,
                            float* const outputs) noexcept
    {
        // With more rows than the lag (two rows, one step), the row of `lag` steps ago is the next.
        const float* const source = readsOwnRow ? outputs : rowAfter(outputs);
        const bool hasOutput =
            phase == Phase::steady || phase == Phase::draining || (phase == Phase::short_ && t >= fill);
        const std::size_t later = t + static_cast<std::size_t>(lag);
        const bool hasLaterInput =
            laterSample == Later::sample || (laterSample == Later::ifAny && later < numSamples);

        // Register r > 0 reads register r - 1's outputs; register 0 reads what the last register
        // left for it (below).
        D in[regs];
        for (int r = 0; r < regs; ++r)
            in[r] = Isa::widen(Isa::loadFloats(source + (r == 0 ? regs - 1 : r - 1) * floatsPerRegister));

        // While the pipeline fills or drains, which lanes have a sample is known when compiling
        // (keepWhereSample); only blocks shorter than the fill tell it at run time.
        Mask valid[regs]{};
        if constexpr (phase == Phase::short_)
        {
            const D now = Isa::broadcast(static_cast<double>(t));
            const D firstMissing = Isa::broadcast(static_cast<double>(t) - static_cast<double>(numSamples));
            for (int r = 0; r < regs; ++r)
                valid[r] = Isa::lanesWithSample(delay[r], now, firstMissing);
        }

        const F laterInput =
            hasLaterInput ? Isa::template carryFromInput<Channels>(first, second, later) : F{};

        // Biquad::process, lane by lane, operation by operation.
        F lastOutputs{};
        for (int r = 0; r < regs; ++r)
        {
            // While the pipeline fills or drains, a register none of whose stages has a sample
            // does nothing: what it would have stored is read only by lanes without a sample.
            // Only the block's sample it passes on to register 0 is needed.
            if ((phase == Phase::filling || phase == Phase::draining) &&
                lanesWithSampleAt(phase, edgeStep, r) == 0)
            {
                if (r == regs - 1)
                    Isa::storeFloats(outputs + r * floatsPerRegister,
                                     Isa::template shiftIn<Channels>(laterInput, F{}));
                continue;
            }

            const D y = Isa::add(Isa::mul(b0[r], in[r]), z1[r]);
            const D nextZ1 = Isa::add(Isa::sub(Isa::mul(b1[r], in[r]), Isa::mul(a1[r], y)), z2[r]);
            const D nextZ2 = Isa::sub(Isa::mul(b2[r], in[r]), Isa::mul(a2[r], y));
            z1[r] = keepWhereSample<phase, edgeStep>(r, valid[r], nextZ1, z1[r]);
            z2[r] = keepWhereSample<phase, edgeStep>(r, valid[r], nextZ2, z2[r]);
            F floats = Isa::narrow(y);
            if (r == lastReg)
                lastOutputs = floats;
            // The last register stores its outputs as register 0 takes them `lag` steps on: one
            // stage down, with the block's sample for that step in the top lanes.
            if (r == regs - 1)
                floats = Isa::template shiftIn<Channels>(laterInput, floats);
            Isa::storeFloats(outputs + r * floatsPerRegister, floats);
        }

        if (hasOutput)
        {
            const std::size_t n = t - fill;
            first[n] = Isa::template lane<lastPos>(lastOutputs);
            if constexpr (Channels > 1)
                second[n] = Isa::template lane<lastPos + 1>(lastOutputs);
        }
    }

    /** The fill and the drain written out step by step, for a block of at least `fill` samples.
        Which lanes have a sample is then known at every step when compiling, so registers that
        have none skip their work (the last stages while filling, the first ones while draining)
        and those that are full skip the selects. That is most of what a block costs besides its
        samples, which matters for short blocks; the cost per sample is unchanged. */
    template <std::size_t... k>
    KIV_EQ_INLINE void fillAndDrain(float* first, float* second, std::size_t numSamples,
                                    std::index_sequence<k...>) noexcept
    {
        (step<Phase::filling, Later::ifAny, k>(first, second, k, numSamples), ...);
        // The steady part up to the last `lag` samples, whose steps have no sample `lag` on.
        const std::size_t laterInputEnd =
            numSamples - std::min(numSamples - fill, static_cast<std::size_t>(lag));
        std::size_t t = fill;
        // A pointer walks round the rows: t % rows took several integer operations a step, on
        // the ports the vector operations need.
        float* row = ring->row[fill % rows];
        for (; t < laterInputEnd; ++t, row = rowAfter(row))
            step<Phase::steady, Later::sample>(first, second, t, numSamples, row);
        for (; t < numSamples; ++t, row = rowAfter(row))
            step<Phase::steady, Later::none>(first, second, t, numSamples, row);
        (step<Phase::draining, Later::none, k>(first, second, numSamples + k, numSamples), ...);
    }
};

/** Returns whether every state is finite afterwards. */
template <int Channels, int Stages>
bool runPipeline(detail::StageLanes& lanes, float* const* channels, std::size_t numSamples) noexcept
{
    using P = Pipeline<Channels, Stages>;
    float* const first = channels[0];
    float* const second = channels[Channels - 1];

    typename P::Ring ring;
    P p;
    p.load(lanes, ring, first, second, numSamples);

    if (numSamples >= P::fill)
        p.fillAndDrain(first, second, numSamples, std::make_index_sequence<P::fill>{});
    else
        for (std::size_t t = 0; t < numSamples + P::fill; ++t)
            p.template step<P::Phase::short_, P::Later::ifAny>(first, second, t, numSamples);

    return p.store(lanes);
}

template <int Channels>
bool runPipelineFor(int stages, detail::StageLanes& lanes, float* const* channels,
                    std::size_t numSamples) noexcept
{
    switch (stages)
    {
        case 1:
            return runPipeline<Channels, 1>(lanes, channels, numSamples);
        case 2:
            return runPipeline<Channels, 2>(lanes, channels, numSamples);
        case 3:
            return runPipeline<Channels, 3>(lanes, channels, numSamples);
        case 4:
            return runPipeline<Channels, 4>(lanes, channels, numSamples);
        case 5:
            return runPipeline<Channels, 5>(lanes, channels, numSamples);
        default:
            return true;
    }
}
