#include "controls/FileChoosers.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (FileChoosers, AResponderAnswersInPlaceOfTheBrowser)
{
    TemporaryFolder folder;
    FileChoosers::Request seen;
    FileChoosers::setResponder ([&] (const FileChoosers::Request& request, FileChoosers::Answer answer)
    {
        seen = request;
        answer (folder.file ("chosen.kvp"));
    });

    juce::File answered;
    FileChoosers::choose ({ FileChoosers::Request::Kind::saveFile, "Save...", folder.get(), "*.kvp" },
                          [&] (const juce::File& file) { answered = file; });
    FileChoosers::setResponder ({});

    EXPECT_EQ (answered, folder.file ("chosen.kvp"));
    EXPECT_EQ (seen.kind, FileChoosers::Request::Kind::saveFile);
    EXPECT_EQ (seen.title, "Save...");
    EXPECT_EQ (seen.patterns, "*.kvp");
}

TEST (FileChoosers, TheBrowserIsJucesOwnAndACancelAnswersAnEmptyFile)
{
    TemporaryFolder folder;
    bool answered = false;
    juce::File result { folder.file ("not yet") };

    FileChoosers::choose ({ FileChoosers::Request::Kind::openFile, "Open...", folder.get(), "*.kvp" },
                          [&] (const juce::File& file) { answered = true; result = file; });

    juce::Component* dialog = nullptr;

    for (int i = 0; i < 100 && dialog == nullptr; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    ASSERT_NE (dialog, nullptr) << "no browser came up";
    EXPECT_NE (dynamic_cast<juce::FileChooserDialogBox*> (dialog), nullptr);

    dialog->exitModalState (0);

    for (int i = 0; i < 100 && ! answered; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (answered);
    EXPECT_EQ (result, juce::File());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}
