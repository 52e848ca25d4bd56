#include "PendingFile.h"

#include "RenderError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
juce::File hiddenSiblingOf(const juce::File& target)
{
    // A leading dot keeps the partial file out of globs such as *.wav in batch scripts.
    const auto name = "." + target.getFileName() + ".zelto-render-" +
                      juce::String::toHexString(juce::Random::getSystemRandom().nextInt()) + ".part";
    return target.getSiblingFile(name);
}
} // namespace

PendingFile::PendingFile(const juce::File& targetFile)
    : target(targetFile)
    , temporary(hiddenSiblingOf(targetFile))
{
}

PendingFile::~PendingFile()
{
    if (!committed)
        temporary.deleteFile();
}

void PendingFile::commit()
{
    // rename() replaces an existing target atomically, unlike File::moveFileTo, which deletes first.
    if (std::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        throw RenderError(ExitCode::renderFailed, "could not move the finished file into place as " +
                                                      target.getFullPathName().toStdString() + ": " +
                                                      std::strerror(errno));
    committed = true;
}
