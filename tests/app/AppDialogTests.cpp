// The audio and MIDI settings dialog and the About box on the real controller.
#include "app/AboutWindow.h"
#include "app/AudioPrefsWindow.h"
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "users/StoreTestSupport.h"

using namespace ControllerRig;

namespace
{
    struct ScreenToTell : Module
    {
        void audioSettingsChanged() override { ++told; }
        int told = 0;
    };

    bool pressEscape (juce::Component& window)
    {
        return window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    AudioPrefsWindow* openAudioDialog()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<AudioPrefsWindow*> (modal.getModalComponent (i)))
                return window;

        return nullptr;
    }
}

TEST (AudioSettings, CloseStoresAndToldTheScreenWhileEscapeLeavesEverything)
{
    const struct { bool close; bool written; int told; } ways[] = { { true, true, 1 }, { false, false, 0 } };

    for (const auto& way : ways)
    {
        Controller shell;
        auto* screen = new ScreenToTell();
        shell.top().currentModule.reset (screen);
        ASSERT_TRUE (AppStats::loadUsersMaster());
        const juce::File settings (usersMasterPath);
        ASSERT_TRUE (settings.deleteFile());

        bool closed = false;
        shell.top().showAudioSettings ([&closed] { closed = true; });
        auto* dialog = openAudioDialog();
        ASSERT_NE (dialog, nullptr);

        if (way.close)
            dialog->panel->closeButton->triggerClick();
        else
            EXPECT_TRUE (pressEscape (*dialog));

        runFor (50);
        SCOPED_TRACE (way.close ? "Close" : "Escape");
        EXPECT_TRUE (closed);
        EXPECT_EQ (openAudioDialog(), nullptr);
        EXPECT_EQ (settings.existsAsFile(), way.written);
        EXPECT_EQ (screen->told, way.told);

        if (way.written)
        {
            auto saved = juce::parseXML (settings);
            ASSERT_NE (saved, nullptr);
            EXPECT_NE (saved->getChildByName ("DEVICESETUP"), nullptr);
        }
    }
}

TEST (AudioSettings, CloseTakesTheDeviceStateOnlyWhenItDiffers)
{
    Controller shell;
    ASSERT_TRUE (AppStats::loadUsersMaster());

    if (! shell.openOutputDevice())
        GTEST_SKIP() << "no audio output device on this machine";

    // A set-up restored from a stored state, which the manager then reports as its own.
    auto& devices = shell.top().deviceManager;
    juce::XmlElement chosen ("DEVICESETUP");
    chosen.setAttribute ("deviceType", devices.getCurrentAudioDeviceType());
    chosen.setAttribute ("audioOutputDeviceName", devices.getAudioDeviceSetup().outputDeviceName);
    devices.initialise (0, 2, &chosen, true);
    auto state = devices.createStateXml();
    ASSERT_NE (state, nullptr);

    auto* stale = usersMasterXml->createNewChildElement ("DEVICESETUP");
    stale->setAttribute ("deviceType", "Nothing");

    shell.top().showAudioSettings ({});
    openAudioDialog()->closeButtonPressed();
    runFor (30);

    auto saved = juce::parseXML (juce::File (usersMasterPath));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 1);
    EXPECT_TRUE (saved->getChildByName ("DEVICESETUP")->isEquivalentTo (state.get(), false));
}

TEST (AudioSettings, NewMidiInputsAreAddedAndNoneIsDropped)
{
    const struct { juce::StringArray active, present, expected; } cases[] = {
        { { "Keys" },        { "Keys" },          { "Keys" } },
        { { "Keys" },        { "Keys", "Pads" },  { "Keys", "Pads" } },
        { { "Keys", "Old" }, { "Pads", "Keys" },  { "Keys", "Old", "Pads" } },
        { { "" },            { "Keys" },          { "", "Keys" } },
        { {},                {},                  {} },
    };

    for (const auto& c : cases)
    {
        auto active = c.active;
        AudioPrefsWindow::addPresentMidiInputs (active, c.present);
        EXPECT_EQ (active, c.expected) << c.active.joinIntoString (",") << " + " << c.present.joinIntoString (",");
    }
}

TEST (AudioSettings, Screenshots)
{
    Controller shell;
    shell.top().showAudioSettings ({});
    auto* dialog = openAudioDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getLocalBounds(), juce::Rectangle<int> (0, 0, 740, 575));
    EXPECT_EQ (dialog->panel->getBounds(), juce::Rectangle<int> (0, 20, 740, 555));
    EXPECT_EQ (dialog->panel->closeButton->getBounds(), juce::Rectangle<int> (740 - 105, 555 - 45, 74, 30));
    Screenshots::save (Screenshots::of (*dialog), "audio-settings");
    pressEscape (*dialog);
    runFor (30);
}

//==============================================================================
TEST (About, PackVersionsAreWrittenWithDotsAfterTheFirstTwoDigits)
{
    const struct { int version; const char* shown; } versions[] = {
        { 100, "1.0.0" }, { 231, "2.3.1" }, { 1000, "1.0.00" }, { 12345, "1.2.345" },
    };

    for (const auto& v : versions)
        EXPECT_EQ (AboutComponent::formatVersion (v.version), v.shown) << v.version;

    TemporaryFolder folder;
    const struct { const char* name; const char* text; const char* line; } masters[] = {
        { "versioned.xml", "<master version=\"231\"/>",  "Pack...v2.3.1" },
        { "plain.xml",     "<master/>",                  "Pack...v1.0.0" },
        { "damaged.xml",   "<master version=\"231\">",   "Pack...v" },
        { "missing.xml",   nullptr,                      "Pack...v" },
    };

    for (const auto& m : masters)
    {
        const auto file = folder.file (m.name);
        if (m.text != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (m.text));
        }

        EXPECT_EQ (AboutComponent::describePack ("Pack", file), m.line) << m.name;
    }

    // A huge master is not read whole: it shows no version.
    const auto huge = folder.file ("huge.xml");
    {
        juce::FileOutputStream out (huge);
        out << "<master version=\"231\">";
        const juce::String filler (juce::String::repeatedString ("<level/>", 1024));
        for (int i = 0; i < 1024; ++i)
            out << filler;
        out << "</master>";
    }
    EXPECT_EQ (AboutComponent::describePack ("Pack", huge), "Pack...v");
}

TEST (About, ListsTheSelectorsPacksAndDrawsAtBothScales)
{
    for (float scale : { 1.0f, 1.5f })
    {
        Controller shell;
        ShellGlobals::uiScale = scale;
        const auto& entries = shell.top().lessonPackBox->packNames;
        ASSERT_GE (entries.size(), 3);

        juce::StringArray expected;
        for (int i = 0; i < entries.size() - 1; ++i)
            expected.add (AboutComponent::describePack (entries[i], juce::File (shell.top().getLessonPackMasterFile (entries[i]))));

        const auto list = AboutComponent::installedPackList (shell.top());
        EXPECT_EQ (list, expected.joinIntoString ("\n"));
        EXPECT_TRUE (list.contains ("The Orlimar...v1.0.0")) << list;
        EXPECT_FALSE (list.contains ("Download"));

        auto window = std::make_unique<AboutWindow> (&shell.top());
        EXPECT_EQ (window->getLocalBounds(), juce::Rectangle<int> (0, 0, (int) (642 * scale), (int) (402.6f * scale)));
        EXPECT_EQ (window->getPanel().aboutTextEditor->getText(), list);
        Screenshots::save (Screenshots::of (*window), "about-scale-" + juce::String (scale));
        window = nullptr;
        ShellGlobals::uiScale = 1.0f;
    }
}

TEST (About, TheRightsNoticeTakesItsYearFromTheClockAtEachPaint)
{
    Controller shell;
    AboutWindow window (&shell.top());
    auto& panel = window.getPanel();

    juce::StringArray yearsAsked;
    int year = 2031;
    panel.clock = [&year, &yearsAsked] { yearsAsked.add (juce::String (year)); return juce::Time (year, 5, 1, 12, 0); };

    Screenshots::of (window);
    year = 2032;
    Screenshots::of (window);

    EXPECT_EQ (yearsAsked, juce::StringArray ({ "2031", "2032" }));
    EXPECT_TRUE (AboutComponent::rightsNotice (juce::Time (2032, 0, 1, 0, 0)).contains ("2032"));
    EXPECT_TRUE (AboutComponent::rightsNotice (juce::Time (2032, 0, 1, 0, 0)).contains ("Quendry"));
}
