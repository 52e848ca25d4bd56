// The spectrum through the ports, for a UI that cannot reach the instance: a reply to each block
// that brings a request, with the analyzer samples since the last one, and nothing otherwise.

#include "FakeLv2State.h"
#include "Lv2Harness.h"
#include "SpectrumPortsHost.h"
#include "lv2/SpectrumMessages.h"
#include "testkit/AudioBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** An instance with its audio and spectrum ports connected, and every analyzer sample it wrote. */
struct SpectrumRig
{
    test::FakeLv2State host;
    test::Lv2Harness lv2;
    test::SpectrumPortsHost ports;
    std::vector<float> tapped; // the output's mid mix, as the analyzer ring gets it

    explicit SpectrumRig(std::uint32_t channels, double sampleRate = 48000.0,
                         std::uint32_t capacity = SpectrumMessages::replyBufferSize - sizeof(LV2_Atom))
        : lv2(static_cast<int>(channels), Lv2EqInstance::defaultMaxBlockLength, sampleRate, &host.map)
        , ports(host.map, capacity)
    {
        ports.connect(lv2.instance, channels);
        channelCount = channels;
    }

    void block(int frames)
    {
        auto audio = testkit::noiseBuffer(static_cast<int>(channelCount), frames, ++seed);
        for (std::uint32_t ch = 0; ch < channelCount; ++ch)
            lv2.connectAudio(channelCount, ch, audio.getReadPointer(static_cast<int>(ch)),
                             audio.getWritePointer(static_cast<int>(ch)));
        ports.prepareBlock();
        lv2.instance.run(static_cast<std::uint32_t>(frames));
        for (int i = 0; i < frames; ++i)
            tapped.push_back(channelCount == 2 ? (audio.getSample(0, i) + audio.getSample(1, i)) * 0.5f
                                               : audio.getSample(0, i));
    }

    std::vector<SpectrumMessages::Reply> replies() const
    {
        std::vector<SpectrumMessages::Reply> read;
        ports.forEachReply(
            [&](const LV2_Atom& atom, std::uint32_t size)
            {
                SpectrumMessages::Reply reply;
                EXPECT_TRUE(SpectrumMessages::readReply(atom, size, ports.urids, reply));
                read.push_back(reply);
            });
        return read;
    }

    /** The newest n samples the instance tapped. */
    std::vector<float> newest(std::uint32_t n) const { return { tapped.end() - n, tapped.end() }; }

    std::uint32_t channelCount = 2;
    unsigned seed = 0;
};

std::vector<float> samplesOf(const SpectrumMessages::Reply& reply)
{
    return { reply.samples, reply.samples + reply.count };
}
} // namespace

// No UI asks: every block leaves an empty sequence, in the mono plug-in's ports as in the stereo's.
TEST(Lv2SpectrumPort, WithoutARequestEveryBlockLeavesAnEmptySequence)
{
    for (const std::uint32_t channels : { 1u, 2u })
    {
        SCOPED_TRACE(channels);
        SpectrumRig rig(channels);
        for (const int frames : { 64, 4096, 0, 1 })
        {
            rig.block(frames);
            EXPECT_EQ(rig.ports.replySequence().atom.type, rig.ports.urids.sequence);
            EXPECT_EQ(rig.ports.replySequence().atom.size, sizeof(LV2_Atom_Sequence_Body));
        }
    }
}

// Each reply continues where the last one ended, the newest window at most; requests that come in
// the same block get one reply.
TEST(Lv2SpectrumPort, EachRequestIsAnsweredWithTheSamplesSinceTheLastReply)
{
    for (const std::uint32_t channels : { 1u, 2u })
    {
        SCOPED_TRACE(channels);
        SpectrumRig rig(channels, 44100.0);
        rig.block(512);

        rig.ports.request();
        rig.block(512);
        auto replies = rig.replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].sampleRate, 44100.0);
        EXPECT_EQ(samplesOf(replies[0]), rig.newest(512)) << "the block that asked: none before a UI asked";

        rig.ports.request();
        rig.ports.request();
        rig.block(300);
        replies = rig.replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(samplesOf(replies[0]), rig.newest(300));

        rig.block(3000);
        rig.ports.request();
        rig.block(100);
        replies = rig.replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(samplesOf(replies[0]), rig.newest(SpectrumMessages::maxSamples)) << "the newest window";

        rig.block(64);
        EXPECT_TRUE(rig.replies().empty());
    }
}

// Nothing reads the analyzer's ring while no UI asks, so nothing is mixed into it: a request feeds
// it from the block that brings it, for a second of audio.
TEST(Lv2SpectrumPort, TheAnalyzerIsFedOnlyWhileAUiAsks)
{
    SpectrumRig rig(2);
    const auto& ring = rig.lv2.instance.getAnalyzerRing();
    rig.block(4800);
    EXPECT_EQ(ring.writeCount.load(), 0u) << "no UI has asked";

    rig.ports.request();
    rig.block(480);
    const auto replies = rig.replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(samplesOf(replies[0]), rig.newest(480)) << "the block that asked";

    for (int i = 0; i < 99; ++i)
        rig.block(480);
    EXPECT_EQ(ring.writeCount.load(), 100u * 480u);
    rig.block(480);
    EXPECT_EQ(ring.writeCount.load(), 100u * 480u) << "a second without a request";
}

// The host's buffer decides how much a reply carries: the newest samples that fit. A buffer too
// small for a sequence, or a single float where a host knows no atoms (lv2apply), is left alone.
TEST(Lv2SpectrumPort, AReplyTakesTheRoomTheHostGivesAndNoMore)
{
    struct Case
    {
        std::uint32_t capacity;
        std::uint32_t samples;
    };
    for (const auto& [capacity, samples] : { Case{ 8000, 1980 }, Case{ 104, 6 }, Case{ 100, 4 } })
    {
        SCOPED_TRACE(capacity);
        SpectrumRig rig(2, 48000.0, capacity);
        rig.ports.request();
        rig.block(64);
        rig.block(4096);
        rig.ports.request();
        rig.block(64);
        const auto replies = rig.replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(samplesOf(replies[0]), rig.newest(samples));
        EXPECT_LE(rig.ports.replySequence().atom.size, capacity);
    }

    for (const std::uint32_t tooSmall : { 79u, 8u })
    {
        SpectrumRig rig(2, 48000.0, tooSmall);
        rig.ports.request();
        rig.block(64);
        EXPECT_EQ(rig.ports.replySequence().atom.size, sizeof(LV2_Atom_Sequence_Body)) << tooSmall;
    }

    SpectrumRig rig(2);
    float requestsPort = 0.0f, spectrumPort = 0.0f;
    rig.lv2.instance.connect(Lv2Ports::spectrumRequests(2), &requestsPort);
    rig.lv2.instance.connect(Lv2Ports::spectrum(2), &spectrumPort);
    rig.block(64);
    EXPECT_EQ(spectrumPort, 0.0f);
}

// What reaches the UI came through a host: a reply is read only when it is whole and well formed.
TEST(SpectrumMessages, AReplyIsReadOnlyWhenWholeAndWellFormed)
{
    test::FakeLv2State host;
    const SpectrumMessages::Urids urids(host.map);
    const std::vector<float> samples{ 0.5f, -0.25f, 0.125f };

    struct Case
    {
        const char* what;
        LV2_URID replyType;
        LV2_URID childType;
        double sampleRate;
        std::uint32_t cutBytes;
        bool read;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "a reply", urids.reply, urids.floatType, 48000.0, 0, true },
        { "cut short", urids.reply, urids.floatType, 48000.0, 4, false },
        { "another object", urids.request, urids.floatType, 48000.0, 0, false },
        { "doubles", urids.reply, urids.doubleType, 48000.0, 0, false },
        { "no rate", urids.reply, urids.floatType, 0.0, 0, false },
        { "a rate that is no number", urids.reply, urids.floatType, nan, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> buffer(64);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &host.map);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size() * 8);
        SpectrumMessages::Urids forged = urids;
        forged.reply = c.replyType;
        forged.floatType = c.childType;
        SpectrumMessages::forgeReply(forge, forged, samples.data(),
                                     static_cast<std::uint32_t>(samples.size()), c.sampleRate);

        const auto& sequence = *reinterpret_cast<const LV2_Atom_Sequence*>(buffer.data());
        const auto* event = lv2_atom_sequence_begin(&sequence.body);
        const auto size = static_cast<std::uint32_t>(sizeof(LV2_Atom) + event->body.size) - c.cutBytes;
        SpectrumMessages::Reply reply;
        ASSERT_EQ(SpectrumMessages::readReply(event->body, size, urids, reply), c.read);
        if (c.read)
        {
            EXPECT_EQ(samplesOf(reply), samples);
            EXPECT_EQ(reply.sampleRate, c.sampleRate);
        }
    }
}
