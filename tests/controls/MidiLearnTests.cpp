#include "controls/MidiLearn.h"
#include "controls/Mouse.h"
#include "patch/SynthParams.h"
#include "users/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    int param (const char* id)  { return SynthParams::indexFromId (id); }

    /** A fresh settings document with its file, and an empty binding table, for one test. */
    class MidiLearnTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            MidiLearn::reset();
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterPath = settingsFile.getFullPathName();
        }

        void TearDown() override
        {
            Mouse::settle (10);
            MidiLearn::reset();
            MidiLearn::onSaveFailed = nullptr;
        }

        /** A controller message as the audio thread delivers it to the panel. */
        static void controllerFromAudioThread (int cc)
        {
            std::thread audio ([cc] { MidiLearn::learnIfWaiting (cc); });
            audio.join();
        }

        juce::String storedText() const  { return StoreTest::bytesOf (settingsFile); }

        StoreTest::IsolatedStores stores;
        juce::File settingsFile = stores.account ("UsersMaster2.xml");
    };
}

TEST_F (MidiLearnTest, RebindingAControllerMovesItsStoredAttribute)
{
    MidiLearn::menuItemChosen (1, param ("res"), false);
    EXPECT_TRUE (MidiLearn::isLearning);

    controllerFromAudioThread (74);
    EXPECT_FALSE (MidiLearn::isLearning);
    EXPECT_EQ (MidiLearn::paramForController (74), param ("res"));

    // The settings document is only touched by the message thread, on its next turn.
    EXPECT_EQ (StoreFiles::findChild (usersMasterXml.get(), "midiAssignments"), nullptr);
    Mouse::settle (20);
    EXPECT_TRUE (storedText().contains ("res=\"74\""));

    MidiLearn::menuItemChosen (1, param ("cutoff"), false);
    controllerFromAudioThread (74);
    Mouse::settle (20);

    EXPECT_EQ (MidiLearn::paramForController (74), param ("cutoff"));
    EXPECT_FALSE (MidiLearn::isBound (param ("res")));
    EXPECT_EQ (storedText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                             "<users>\r\n"
                             "  <midiAssignments cutoff=\"74\"/>\r\n"
                             "</users>\r\n");
}

TEST_F (MidiLearnTest, AParameterLearnedTwiceKeepsBothControllersUntilRemoved)
{
    for (int cc : { 20, 30 })
    {
        MidiLearn::startLearning (param ("delayMix"));
        controllerFromAudioThread (cc);
    }

    Mouse::settle (20);
    EXPECT_EQ (MidiLearn::paramForController (20), param ("delayMix"));
    EXPECT_EQ (MidiLearn::paramForController (30), param ("delayMix"));
    EXPECT_TRUE (storedText().contains ("delayMix=\"30\""));     // the stored form holds the newest

    // "Remove MIDI" clears the lowest controller only, and the stored attribute.
    MidiLearn::menuItemChosen (1, param ("delayMix"), true);
    EXPECT_EQ (MidiLearn::paramForController (20), -1);
    EXPECT_EQ (MidiLearn::paramForController (30), param ("delayMix"));
    EXPECT_FALSE (storedText().contains ("delayMix"));
}

TEST_F (MidiLearnTest, TheModWheelAndOutOfRangeNumbersNeverCompleteALearn)
{
    MidiLearn::startLearning (param ("lfoAmt"));

    for (int cc : { 1, -1, 128, 300 })
        controllerFromAudioThread (cc);

    EXPECT_TRUE (MidiLearn::isLearning);
    EXPECT_EQ (MidiLearn::paramAwaitingCc, param ("lfoAmt"));

    for (int cc = 0; cc < MidiLearn::numControllers; ++cc)
        EXPECT_EQ (MidiLearn::paramForController (cc), -1) << cc;

    EXPECT_EQ (MidiLearn::paramForController (128), -1);
    EXPECT_EQ (MidiLearn::paramForController (-5), -1);

    // Only one controller message completes a learn.
    controllerFromAudioThread (7);
    controllerFromAudioThread (8);
    EXPECT_EQ (MidiLearn::paramForController (7), param ("lfoAmt"));
    EXPECT_EQ (MidiLearn::paramForController (8), -1);
}

TEST_F (MidiLearnTest, StoredBindingsAreReadBackOnlyForControllersZeroTo127)
{
    auto* stored = usersMasterXml->createNewChildElement ("MIDIASSIGNMENTS");   // found without regard to case
    stored->setAttribute ("cutoff", "-1");
    stored->setAttribute ("res", "abc");
    stored->setAttribute ("noSuchParameter", "5");
    stored->setAttribute ("delayMix", "200");
    stored->setAttribute ("porta", " 12x");
    stored->setAttribute ("fm", "99999999999999999999");
    stored->setAttribute ("reverbMix", "+127");

    MidiLearn::loadStoredAssignments();

    struct Case { int cc; int param; };
    const Case bound[] = {
        { 0, param ("res") },           // no leading number reads as 0
        { 5, 0 },                       // an unknown name binds parameter 0
        { 12, param ("porta") },
        { 127, param ("reverbMix") },
    };

    for (const auto& c : bound)
        EXPECT_EQ (MidiLearn::paramForController (c.cc), c.param) << c.cc;

    EXPECT_FALSE (MidiLearn::isBound (param ("cutoff")));
    EXPECT_FALSE (MidiLearn::isBound (param ("delayMix")));
    EXPECT_FALSE (MidiLearn::isBound (param ("fm")));
    EXPECT_FALSE (MidiLearn::isLearning);
    EXPECT_FALSE (settingsFile.exists());      // reading writes nothing
}

TEST_F (MidiLearnTest, TheMenuOffersLearnOrRemoveAndIsGreyedOnLockedControls)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: German\n"
                                                                            "\"Remove MIDI\" = \"MIDI entfernen\"\n"
                                                                            "\"MIDI Learn\" = \"MIDI lernen\"\n", false));
    MidiLearn::startLearning (param ("noise"));
    MidiLearn::assignLearnedCc (40, false);

    struct Case { const char* id; int lockState; const char* text; bool enabled; };
    const Case cases[] = {
        { "res",   0, "MIDI Learn",     true },     // shown untranslated
        { "res",   1, "MIDI Learn",     false },
        { "noise", 0, "MIDI entfernen", true },
        { "noise", 2, "MIDI entfernen", false },
    };

    for (const auto& c : cases)
    {
        const auto menu = MidiLearn::createMenu (param (c.id), c.lockState);
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        const auto& item = items.getItem();
        EXPECT_EQ (item.itemID, 1);
        EXPECT_EQ (item.text, juce::String (c.text)) << c.id << c.lockState;
        EXPECT_EQ (item.isEnabled, c.enabled) << c.id << c.lockState;
        EXPECT_FALSE (item.isTicked);
        EXPECT_FALSE (items.next());
    }

    // A dismissed menu does nothing.
    MidiLearn::menuItemChosen (0, param ("res"), false);
    EXPECT_FALSE (MidiLearn::isLearning);
}

TEST_F (MidiLearnTest, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    MidiLearn::startLearning (param ("mainVol"));
    controllerFromAudioThread (11);
    Mouse::settle (20);
    const auto before = storedText();
    ASSERT_TRUE (before.contains ("mainVol=\"11\""));

    int failures = 0;
    MidiLearn::onSaveFailed = [&failures] { ++failures; };
    usersMasterPath = stores.file ("no such folder/UsersMaster2.xml").getFullPathName();

    MidiLearn::startLearning (param ("mainVol"));
    controllerFromAudioThread (12);
    Mouse::settle (20);
    EXPECT_EQ (failures, 1);

    EXPECT_FALSE (MidiLearn::storeAssignment (param ("mainVol"), -1));
    EXPECT_EQ (failures, 2);
    EXPECT_EQ (storedText(), before);
}
