// zelto-screenshot [output.png]: paints the editor, with pink noise playing through the
// "Vocal Air" program, into a PNG (docs/zelto-editor.png by default). Needs an X display;
// run it under xvfb-run on a headless machine.
#include "EditorScreenshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(
        argc > 1 ? juce::String(argv[1]) : juce::String("docs/zelto-editor.png"));

    const auto image = screenshot::renderEditorPlayingNoise(1);

    output.getParentDirectory().createDirectory();
    output.deleteFile();
    juce::FileOutputStream stream(output);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << output.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")\n";
    return 0;
}
