// The steady part of the stage pipeline, written once and compiled for each instruction set.
// Included by ParametricEQKernels.cpp inside a namespace that defines `Isa` (vector width and
// operations); see there for the lane layout.

/** Runs pipeline steps t in [tBegin, tEnd), where every lane has a valid sample: stage j works on
    sample t - j. Lane registers are loaded from and stored back to the bank around the loop. */
template <int C, int M>
void runSteady(LaneBank& bank, float* const* channels, std::size_t tBegin, std::size_t tEnd) noexcept
{
    using D = typename Isa::D;
    constexpr int width = Isa::width;
    constexpr int regs = (M * C + width - 1) / width;
    constexpr int lastLane = (M - 1) * C;
    constexpr int lastReg = lastLane / width;
    constexpr int lastPos = lastLane % width;

    D b0[regs], b1[regs], b2[regs], a1[regs], a2[regs], z1[regs], z2[regs];
    __m128 previous[regs];

    for (int r = 0; r < regs; ++r)
    {
        b0[r] = Isa::load(bank.b0 + r * width);
        b1[r] = Isa::load(bank.b1 + r * width);
        b2[r] = Isa::load(bank.b2 + r * width);
        a1[r] = Isa::load(bank.a1 + r * width);
        a2[r] = Isa::load(bank.a2 + r * width);
        z1[r] = Isa::load(bank.z1 + r * width);
        z2[r] = Isa::load(bank.z2 + r * width);
        previous[r] = Isa::loadFloats(bank.out + r * width);
    }

    float* const first = channels[0];
    float* const second = channels[C - 1];

    for (std::size_t t = tBegin; t < tEnd; ++t)
    {
        // Each stage takes what the stage before it produced one step ago; stage 0 takes the input.
        D in[regs];
        in[0] = Isa::widen(Isa::template shiftIn<C>(Isa::template carryFromInput<C>(first, second, t), previous[0]));
        for (int r = 1; r < regs; ++r)
            in[r] = Isa::widen(Isa::template shiftIn<C>(previous[r - 1], previous[r]));

        // Biquad::process, lane by lane, operation by operation.
        for (int r = 0; r < regs; ++r)
        {
            const D y = Isa::add(Isa::mul(b0[r], in[r]), z1[r]);
            z1[r] = Isa::add(Isa::sub(Isa::mul(b1[r], in[r]), Isa::mul(a1[r], y)), z2[r]);
            z2[r] = Isa::sub(Isa::mul(b2[r], in[r]), Isa::mul(a2[r], y));
            previous[r] = Isa::narrow(y);
        }

        const std::size_t n = t - static_cast<std::size_t>(M - 1);
        first[n] = Isa::template lane<lastPos>(previous[lastReg]);
        if constexpr (C > 1)
            second[n] = Isa::template lane<lastPos + 1>(previous[lastReg]);
    }

    for (int r = 0; r < regs; ++r)
    {
        Isa::store(bank.z1 + r * width, z1[r]);
        Isa::store(bank.z2 + r * width, z2[r]);
        Isa::storeFloats(bank.out + r * width, previous[r]);
    }
}

template <int C>
void runSteadyFor(int stages, LaneBank& bank, float* const* channels, std::size_t tBegin,
                  std::size_t tEnd) noexcept
{
    switch (stages)
    {
        case 1:
            runSteady<C, 1>(bank, channels, tBegin, tEnd);
            break;
        case 2:
            runSteady<C, 2>(bank, channels, tBegin, tEnd);
            break;
        case 3:
            runSteady<C, 3>(bank, channels, tBegin, tEnd);
            break;
        case 4:
            runSteady<C, 4>(bank, channels, tBegin, tEnd);
            break;
        case 5:
            runSteady<C, 5>(bank, channels, tBegin, tEnd);
            break;
        default:
            break;
    }
}

void runSteady(int channelCount, int stages, LaneBank& bank, float* const* channels, std::size_t tBegin,
               std::size_t tEnd) noexcept
{
    if (channelCount == 2)
        runSteadyFor<2>(stages, bank, channels, tBegin, tEnd);
    else
        runSteadyFor<1>(stages, bank, channels, tBegin, tEnd);
}
