// The audio and MIDI settings dialog and the About box on the real controller.
#include "app/AboutWindow.h"
#include "app/AudioPrefsWindow.h"
#include "ControllerRig.h"
#include "controls/PixelProbes.h"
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

    /** The smallest rectangle holding every pixel of the area that passes the test; empty when none does. */
    template <typename Predicate>
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, Predicate&& test)
    {
        juce::Rectangle<int> found;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

        return found;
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

TEST (AudioSettings, TheFrameTitleNoteAndCloseButtonAreDrawnWhereTheirLayoutPutsThem)
{
    Controller shell;
    shell.top().showAudioSettings ({});
    auto* dialog = openAudioDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getLocalBounds(), juce::Rectangle<int> (0, 0, 740, 575));
    EXPECT_EQ (dialog->panel->getBounds(), juce::Rectangle<int> (0, 20, 740, 555));
    EXPECT_EQ (dialog->panel->closeButton->getBounds(), juce::Rectangle<int> (740 - 105, 555 - 45, 74, 30));

    const auto shot = Screenshots::of (*dialog);
    Screenshots::save (shot, "audio-settings");

    // The panel's gradient, from its top to the window's bottom.
    EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (4, 22), juce::Colour (0xff495055), 6)) << shot.getPixelAt (4, 22).toDisplayString (true);
    EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (4, 572), juce::Colour (0xff3c4348), 6)) << shot.getPixelAt (4, 572).toDisplayString (true);

    // The white title centred in its band of the panel (y 20 to 40, the window's 40 to 60).
    const auto title = inkBounds (shot, { 0, 40, 740, 20 }, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    ASSERT_FALSE (title.isEmpty());
    EXPECT_NEAR (title.getCentreX(), 370, 3);
    EXPECT_GT (title.getWidth(), 120) << "the whole heading, not a letter";

    // The note across the bottom left, centred in its 462 units, and the button's text in the button.
    const auto note = inkBounds (shot, { 0, 20 + 555 - 40, 462, 24 }, [] (juce::Colour c) { return c.getBrightness() > 0.7f; });
    ASSERT_FALSE (note.isEmpty());
    EXPECT_NEAR (note.getCentreX(), 231, 4);

    const auto button = dialog->panel->closeButton->getBounds().translated (0, 20);
    const auto label = inkBounds (shot, button.reduced (4), [] (juce::Colour c) { return c.getBrightness() > 0.7f; });
    ASSERT_FALSE (label.isEmpty());
    EXPECT_NEAR (label.getCentreX(), button.getCentreX(), 3);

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
    // The demo content's packs as the header's selector orders them, each with the version
    // its master file states: none gives 1.0.0; Bright Corners' "1" has no second digit.
    const juce::String demoPacks ("The Orlimar...v1.0.0\nRemakes...v1.0.0\nBright Corners...v1..");

    for (float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        Controller shell;
        ShellGlobals::uiScale = scale;

        const auto list = AboutComponent::installedPackList (shell.top());
        EXPECT_EQ (list, demoPacks);

        auto window = std::make_unique<AboutWindow> (&shell.top());
        EXPECT_EQ (window->getLocalBounds(), juce::Rectangle<int> (0, 0, (int) (642 * scale), (int) (402.6f * scale)));
        EXPECT_EQ (window->getPanel().aboutTextEditor->getText(), list);

        const auto shot = Screenshots::of (*window);
        Screenshots::save (shot, "about-scale-" + juce::String (scale));
        const auto s = scale;
        const auto panelTop = 9.0f * s;
        auto at = [s] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * s, y * s, w * s, h * s).toNearestInt(); };

        // "Kelvora" in its blue, inside the text column's title box and nowhere else.
        auto blue = [] (juce::Colour c) { return PixelProbes::near (c, juce::Colour (0xff40b9e6), 40) && c.getSaturation() > 0.5f; };
        const auto title = inkBounds (shot, shot.getBounds(), blue);
        const auto titleBox = at (339.0f, 25.2f, 252.0f, 59.4f).translated (0, (int) panelTop).expanded (2);
        EXPECT_TRUE (titleBox.contains (title)) << title.toString() << " not in " << titleBox.toString();
        EXPECT_GT (title.getWidth(), (int) (100 * s)) << title.toString();
        EXPECT_NEAR (title.getCentreY(), titleBox.getCentreY(), 3.0f * s) << title.toString() << " centred in " << titleBox.toString();

        // The dark box behind the pack list, and the page's gradient just above it.
        const auto box = at (339.0f, 241.2f, 252.0f, 60.0f).translated (0, (int) panelTop);
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (box.getRight() - (int) (10 * s), box.getY() + (int) (4 * s)), juce::Colour (0xff2e3337), 6));
        EXPECT_FALSE (PixelProbes::near (shot.getPixelAt (box.getRight() - (int) (10 * s), box.getY() - (int) (4 * s)), juce::Colour (0xff2e3337), 6));

        // The list's heading in white at its place in the box.
        const auto heading = inkBounds (shot, at (339.0f + 18.0f, 259.2f, 200.0f, 10.8f).translated (0, (int) panelTop).expanded (0, 2),
                                        [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
        EXPECT_GT (heading.getWidth(), (int) (60 * s)) << heading.toString();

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
