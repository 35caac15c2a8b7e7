// What the transport's play button shows: the play triangle while the video is paused and
// the two pause bars while it plays, whole and centred in the button, in the lesson player
// and in the help-video window.
#include "video/HelpVideoComponent.h"
#include "video/VideoTestSupport.h"
#include "controls/CurrentLearner.h"
#include "controls/LanguageScope.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
    bool isWhite (juce::Colour c)  { return c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220; }

    /** Where a button's picture drew its white symbol. */
    struct Symbol
    {
        juce::Rectangle<int> box;             // all white pixels
        juce::Array<int> columnRuns;          // widths of the runs of columns that hold white
    };

    Symbol whiteSymbolOf (const juce::Image& shot)
    {
        Symbol symbol;
        int run = 0;

        for (int x = 0; x < shot.getWidth(); ++x)
        {
            bool any = false;

            for (int y = 0; y < shot.getHeight(); ++y)
                if (isWhite (shot.getPixelAt (x, y)))
                {
                    any = true;
                    symbol.box = symbol.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                      : symbol.box.getUnion ({ x, y, 1, 1 });
                }

            if (any)
                ++run;
            else if (run > 0)
                symbol.columnRuns.add (run), run = 0;
        }

        if (run > 0)
            symbol.columnRuns.add (run);

        return symbol;
    }

    /** The button's pictures paused (state 2) and playing (state 3), checked and saved. */
    void expectCentredSymbols (ButtonKelvora& button, const juce::String& where)
    {
        SCOPED_TRACE (where.toStdString());
        ASSERT_GT (button.getWidth(), 0);
        juce::Array<juce::Image> shots;

        for (auto state : { 2, 3 })
        {
            button.setActiveState (state);
            shots.add (Screenshots::of (button));
        }

        button.setActiveState (2);
        Screenshots::save (Screenshots::row (shots), "video-transport-" + where);

        for (int i = 0; i < 2; ++i)
        {
            const auto symbol = whiteSymbolOf (shots[i]);
            const auto name = i == 0 ? "play triangle" : "pause bars";

            if (symbol.box.isEmpty())
            {
                ADD_FAILURE() << name << ": no white symbol in the " << button.getWidth() << " x " << button.getHeight() << " button";
                continue;
            }

            const auto left = symbol.box.getX(), right = button.getWidth() - symbol.box.getRight();
            const auto top = symbol.box.getY(), bottom = button.getHeight() - symbol.box.getBottom();
            EXPECT_GE (left, 4) << name << " starts at the button's left edge";
            EXPECT_LE (std::abs (left - right), 2) << name << ": " << left << " px free on the left, " << right << " on the right";
            EXPECT_LE (std::abs (top - bottom), 2) << name << ": " << top << " px free above, " << bottom << " below";

            if (i == 0)
            {
                EXPECT_EQ (symbol.columnRuns.size(), 1) << "one triangle";
            }
            else if (symbol.columnRuns.size() != 2)
            {
                ADD_FAILURE() << "two bars, not " << symbol.columnRuns.size();
            }
            else
            {
                EXPECT_LE (std::abs (symbol.columnRuns[0] - symbol.columnRuns[1]), 1)
                    << "bars of " << symbol.columnRuns[0] << " and " << symbol.columnRuns[1] << " px: one is cut";
            }
        }
    }
}

TEST (VideoTransport, PlayAndPauseAreWholeAndCentredInTheLessonPlayer)
{
    for (auto scale : { 1.0f, 0.8f, 1.5f })
    {
        LanguageScope language ("English", scale);
        CurrentLearner learner;
        RecordingVideoHost host;
        MyVideoComponent player (&host, VideoParameters(), std::make_unique<FakePlayer>());
        player.setSize ((int) (700 * scale), (int) (600 * scale));

        expectCentredSymbols (player.playButton, "lesson-" + juce::String (scale, 1));
        drainMessages();
    }
}

TEST (VideoTransport, PlayAndPauseAreWholeAndCentredInTheHelpVideoWindow)
{
    for (auto scale : { 1.0f, 0.8f, 1.5f })
    {
        LanguageScope language ("English", scale);
        CurrentLearner learner;
        RecordingVideoHost host;
        HelpVideoComponent window (&host, "Help Video", false, std::make_unique<FakePlayer>());
        window.setBounds (0, 0, (int) (1000 * scale), (int) (700 * scale));

        expectCentredSymbols (window.playButton, "help-" + juce::String (scale, 1));

        // The band around the button, as the learner sees it.
        Screenshots::save (window.createComponentSnapshot (window.playButton.getBounds().expanded ((int) (120 * scale), 8)),
                           "video-transport-help-band-" + juce::String (scale, 1));
        drainMessages();
    }
}
