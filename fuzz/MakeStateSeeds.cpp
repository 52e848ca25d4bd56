// Writes a seed corpus of real saved states: the defaults, each factory program, and bypass on.
#include "PluginProcessor.h"

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zelto_state_seeds OUTPUT_FOLDER\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    // JUCE's createDirectory also succeeds when the folder already exists, so reruns overwrite the
    // seeds.
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    auto save = [&folder](ZeltoProcessor& p, const juce::String& name)
    {
        juce::MemoryBlock state;
        p.getStateInformation(state);
        return folder.getChildFile(name).replaceWithData(state.getData(), state.getSize());
    };

    bool ok = true;
    ZeltoProcessor processor;
    // save runs before && ok, so a failed write does not stop the remaining files from being
    // written; ok only records that one failed.
    ok = save(processor, "defaults.state") && ok;
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram(program);
        ok = save(processor, "program-" + juce::String(program) + ".state") && ok;
    }
    // This last seed keeps the final program's settings and adds bypass.
    auto* bypass = processor.apvts.getParameter("bypass");
    // A normalised 1.0 turns the switch on.
    bypass->setValueNotifyingHost(1.0f);
    ok = save(processor, "bypass-on.state") && ok;

    return ok ? 0 : 1;
}
