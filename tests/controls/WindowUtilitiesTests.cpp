#include "controls/WindowUtilities.h"
#include "controls/Mouse.h"

#include <gtest/gtest.h>

TEST (WindowUtilities, DisplayMetricsAreThePrimaryDisplaysUserArea)
{
    mainDisplayWidth = mainDisplayHeight = 0;
    updateDisplayMetrics();

    auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);
    EXPECT_EQ (mainDisplayWidth, primary->userArea.getWidth());
    EXPECT_EQ (mainDisplayHeight, primary->userArea.getHeight());
    EXPECT_GT (mainDisplayWidth, 0);
}

TEST (WindowUtilities, DialogsCentreOverAVisibleMainWindowElseOnTheDisplay)
{
    struct Case { const char* mainName; bool mainVisible; bool overMain; };
    const Case cases[] = {
        { "Kelvora", true, true },
        { "Kelvora", false, false },           // hidden main window
        { "Something else", true, false },     // the first desktop window is not ours
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mainName + juce::String (c.mainVisible ? " visible" : " hidden"));
        ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);

        juce::DocumentWindow main (c.mainName, juce::Colours::black, 0, true);
        main.setUsingNativeTitleBar (false);
        main.setTitleBarHeight (0);
        main.setBounds (100, 120, 600, 400);
        main.setVisible (c.mainVisible);
        Mouse::settle();

        juce::Component dialog;
        centreOverMainWindow (dialog, 201.7f, 99.9f);

        EXPECT_EQ (dialog.getWidth(), 201);
        EXPECT_EQ (dialog.getHeight(), 99);

        if (c.overMain)
        {
            const auto mainBounds = main.getScreenBounds();
            EXPECT_EQ (dialog.getX(), (int) (mainBounds.getX() + mainBounds.getWidth() * 0.5 - 201.7 * 0.5));
            EXPECT_EQ (dialog.getY(), (int) (mainBounds.getY() + mainBounds.getHeight() * 0.5 - 99.9 * 0.5));
        }
        else
        {
            juce::Component expected;
            expected.centreWithSize (201, 99);
            EXPECT_EQ (dialog.getBounds(), expected.getBounds());
        }
    }

    Mouse::settle();
}
