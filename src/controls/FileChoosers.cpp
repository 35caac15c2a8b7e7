#include "controls/FileChoosers.h"

namespace
{
    std::function<void (const FileChoosers::Request&, FileChoosers::Answer)>& responder()
    {
        static std::function<void (const FileChoosers::Request&, FileChoosers::Answer)> replacement;
        return replacement;
    }

    int flagsFor (FileChoosers::Request::Kind kind)
    {
        using Kind = FileChoosers::Request::Kind;

        switch (kind)
        {
            case Kind::saveFile:     return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting;
            case Kind::chooseFolder: return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
            case Kind::openFile:     break;
        }

        return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    }
}

namespace FileChoosers
{
    void choose (const Request& request, Answer answer)
    {
        if (auto& replacement = responder())
        {
            replacement (request, std::move (answer));
            return;
        }

        // The chooser lives until it has answered.
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.start, request.patterns, false);

        chooser->launchAsync (flagsFor (request.kind), [chooser, answer = std::move (answer)] (const juce::FileChooser& fc) mutable
        {
            if (answer)
                answer (fc.getResult());

            juce::MessageManager::callAsync ([keep = std::move (chooser)] {});
        });
    }

    void setResponder (std::function<void (const Request&, Answer)> newResponder)
    {
        responder() = std::move (newResponder);
    }
}
