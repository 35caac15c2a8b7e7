// The controller's window: scale, size limits, header, sidebar and painting.
#include "app/TopComponent.h"
#include "app/MainWindow.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "navigation/LessonPackBox.h"
#include "navigation/SidebarComponent.h"
#include "platform/StartupTimeline.h"
#include "users/TranslationUtility.h"

using namespace ShellGlobals;

namespace
{
    constexpr int designHeight = 641;
    constexpr int narrowDesignWidth = 719, wideDesignWidth = 1000;
    constexpr int openSidebarWidth = 328, narrowSidebarWidth = 47;
}

float TopComponent::startupScale (int usableHeight, double titleBar, float designWidth, bool fillsScreen)
{
    const auto k = (float) (1000.0 / (designHeight - titleBar));
    const auto available = usableHeight >= 1101 ? 1000 : usableHeight - 100;
    const auto x = (float) available * k;

    if (x - designWidth <= 0.0f)
        return 1.0f;

    return fillsScreen ? (float) std::abs (((double) x - titleBar) / designWidth)
                       : std::abs (x / designWidth);
}

float TopComponent::layoutScale (int width, int height, float designWidth, double aspect, bool fillsScreen, double titleBar)
{
    const auto usableWidth = juce::jmin ((double) width, aspect * height);

    if (usableWidth - designWidth <= 0.0)
        return 1.0f;

    return fillsScreen ? (float) std::abs ((usableWidth - titleBar) / designWidth)
                       : (float) std::abs (usableWidth / designWidth);
}

juce::Rectangle<int> TopComponent::defaultWindowBounds (int usableWidth, int usableHeight, double titleBar)
{
    const auto factor = (float) (1000.0 / (designHeight - titleBar));
    const int height = usableHeight < 1101 ? usableHeight - 100 : 1000;
    const int width = (int) ((float) height * factor);

    return { juce::jmax (0, (int) ((usableWidth - width) * 0.5)), juce::jmax (0, (int) ((usableHeight - height) * 0.5)),
             width, height };
}

float TopComponent::getDesignWidth() const
{
    if (isUp (helpVideo) || windowFillsScreen)
        return narrowDesignWidth;

    if (isUp (downloadWindow) || isUp (updateWindow) || isUp (certificateWindow))
        return wideDesignWidth;

    return sidebarClosed ? narrowDesignWidth : wideDesignWidth;
}

void TopComponent::updateScaleFactor()
{
    if (mainWindow == nullptr)
        return;

    const auto w = getDesignWidth();
    const auto h = windowFillsScreen ? designHeight - mainWindow->getPeerFrameTop() : (double) designHeight;
    designAspect = (double) w / h;

    // The menu bar sits in the window: the controller keeps its whole design height.
    const int minWidth = juce::jmax (0, (int) w);
    const int minHeight = juce::jmax (0, (int) (h + titleBarHeight) + mainWindow->getMenuBarHeight());
    mainWindow->setResizeLimits (minWidth, minHeight, juce::jmax (mainDisplayWidth, minWidth),
                                 juce::jmax (mainDisplayHeight, minHeight));

    if (minHeight > mainWindow->getHeight() || minWidth > mainWindow->getWidth())
    {
        mainWindow->setSize (juce::jmax (minWidth, mainWindow->getWidth()), juce::jmax (minHeight, mainWindow->getHeight()));
        userStats->setScreenSize (mainWindow->getWidth(), mainWindow->getHeight());
    }
}

void TopComponent::setupMainWindow()
{
    log ("setupMainWindow start");
    userStats->findCurrentLesson();
    log ("setupMainWindow is sideComp null?");

    if (sideComp == nullptr)
    {
        log ("setupMainWindow sideComp is null so make sidebar");
        log ("createSidebar addAndMakeVisible");
        sideComp = std::make_unique<SidebarComponent> (this, userStats.get());
        addAndMakeVisible (*sideComp);
        log ("createSidebar makes sidecomp always on top");
        sideComp->setAlwaysOnTop (true);
    }

    log ("setupMainWindow finishedCreatingUser = true");
    finishedCreatingUser = true;
    headerShown = true;
}

void TopComponent::adjustMainWindow (bool visible)
{
    log ("adjustMainWindow");
    log ("mainWindow->setVisible(true)");

    if (mainWindow != nullptr)
        mainWindow->setVisible (visible);

    if (visible && sideComp != nullptr)
        sideComp->setCollapsed (sidebarWidth < 48);
}

void TopComponent::toggleSidebar()
{
    sidebarClosed = sidebarWidth >= 48;
    sidebarWidth = sidebarClosed ? narrowSidebarWidth : openSidebarWidth;

    if (sideComp != nullptr)
        sideComp->setCollapsed (sidebarClosed);

    if (userStats->userXml != nullptr && ! userStats->setSidebarVisible (! sidebarClosed))
        reportSaveFailure (userStats->userFile);

    updateScaleFactor();

    if (sideComp != nullptr)
        sideComp->refreshItems();

    resized();

    if (currentModule != nullptr)
        currentModule->resized();

    repaint();

    if (userStats->userXml != nullptr)
        userStats->save();

    // The open sidebar is what the hint points at: it goes, and one still waiting never comes.
    if (! sidebarClosed && userStats->wasHintShown ("toc") && tocHint != nullptr)
        tocHint->hideNow();
}

void TopComponent::updateTooltipWindow (bool challenge)
{
    const auto* preference = challenge ? "showChallengeTooltipsEnabled" : "showStandaloneTooltipsEnabled";

    if (userStats != nullptr && userStats->userXml != nullptr && ! userStats->getBoolPreference (preference))
    {
        tooltipWindow = nullptr;
        return;
    }

    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 1000);
}

void TopComponent::toggleTooltips (bool challenge)
{
    const auto* preference = challenge ? "showChallengeTooltipsEnabled" : "showStandaloneTooltipsEnabled";

    if (userStats->userXml != nullptr)
        UserStats::setBoolAttribute (userStats->userXml.get(), preference, ! userStats->getBoolPreference (preference));

    updateTooltipWindow (challenge);
}

//==============================================================================
void TopComponent::paint (juce::Graphics& g)
{
    if (! windowPainted && mainWindow != nullptr && mainWindow->isVisible())
    {
        windowPainted = true;
        StartupTimeline::mark ("window painted");
    }

    const auto s = uiScale;
    const auto G = (float) sidebarWidth;
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.fillAll (juce::Colour (0xff3c4348));

    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (G * s, 0.0f, s, H);

    const juce::Rectangle<float> header (G * s, 0.0f, (W - G + 5.0f) * s, 44.0f * s);
    g.setColour (juce::Colour (0xff272b2f));
    g.fillRect (header);

    if (! statusLabel->isVisible())
    {
        g.setColour (juce::Colours::black);
        g.fillRect (header);
    }
    else if (! spinner->isRunning())
    {
        g.setColour (juce::Colour (0xff66bad9));
        g.fillEllipse ((G + 15.0f) * s, 19.0f * s, 6.0f * s, 6.0f * s);
    }

    if (headerStarsVisible)
    {
        for (int i = 0; i < 3; ++i)
        {
            juce::Path star;
            star.addStar ({ W - 100.0f * s + (float) i * 35.0f * s, 22.0f * s }, 5, 13.0f * s, 6.5f * s, 0.65f);
            g.setColour (headerPatchStars > (float) i ? juce::Colour (0xff5cc5ec) : juce::Colour (0xff65696c));
            g.fillPath (star);
        }
    }

    if (currentModule != nullptr
        && (((currentModuleType == 2 || currentModuleType == 7) && currentModule->isVisible()) || currentModuleType == 5))
        currentModule->focusKeyboard();
}

void TopComponent::resized()
{
    if (finishedCreatingUser && mainWindow != nullptr)
    {
        if (mainWindow->isFullScreen() || mainWindow->isKioskMode())
        {
            if (! fillsScreen && mainWindow->getHeight() >= mainDisplayHeight)
            {
                fillsScreen = windowFillsScreen = true;
                updateScaleFactor();

                if (currentModule != nullptr && currentModule->getCurrentTab() == 0)
                    currentModule->reloadVideo();

                if (getWidth() < mainDisplayWidth && sidebarWidth >= 48)
                    toggleSidebar();
            }
        }
        else
        {
            if (fillsScreen && mainWindow->getHeight() < mainDisplayHeight)
            {
                fillsScreen = windowFillsScreen = false;
                updateScaleFactor();

                if (currentModule != nullptr && currentModule->getCurrentTab() == 0)
                    currentModule->reloadVideo();
            }

            // The window's size, which the set-up gives back to the window: the menu bar
            // inside it makes the controller shorter.
            userStats->setScreenSize (mainWindow->getWidth(), mainWindow->getHeight());
        }
    }

    if (headerShown)
        layOutHeader (getWidth(), getHeight());

    const auto s = uiScale;
    spinner->setBounds ((int) ((sidebarWidth + 8) * s), (int) (12 * s), (int) (20 * s), (int) (20 * s));

    if (isUp (downloadWindow))
        downloadWindow->setBounds (getLocalBounds());

    if (isUp (updateWindow))
        updateWindow->setBounds (getLocalBounds());

    if (isUp (helpVideo))
        helpVideo->setBounds (getLocalBounds());
}

void TopComponent::layOutHeader (int W, int H)
{
    const auto d = getDesignWidth();
    uiScale = layoutScale (W, H, d, designAspect, windowFillsScreen, titleBarHeight);
    const auto s = uiScale;
    const bool narrowed = sidebarWidth < 48;
    auto scaled = [s] (double units) { return (int) (units * s); };

    contentHeight = (float) (designHeight + (s - 1.0) * titleBarHeight);
    contentLeft = sidebarWidth;

    sideBarHeader->setVisible (true);
    sideBarHeader->setBounds (scaled (12), scaled (10), scaled (narrowed ? 27 : sidebarWidth - 24), scaled (30));
    sideBarHeader->textX = 28.0f;
    sideBarHeader->iconJustificationX = narrowed ? juce::Justification::left : juce::Justification::centred;
    sideBarHeader->setIconMargins (4.0f, 8.0f, 10.0f, 10.5f);

    if (isJapaneseOrChinese())
    {
        headerFont = std::make_unique<juce::Font> (getLanguageTypeface (TranslationUtility::currentLanguage, "bold", true).withHeight (16.0f));
        sideBarHeader->font = *headerFont;
        sideBarHeader->fontHeight = 16.0f;
    }

    const int m = narrowed ? 6 : 12;

    if (tocHint != nullptr && tocHint->getParentComponent() == this)
        tocHint->placeAt ((float) sideBarHeader->getRight(), (float) sideBarHeader->getY() - 5.0f * s,
                          225.0f * s, (float) sideBarHeader->getHeight() + 10.0f * s);

    lessonPackBox->setVisible (true);
    lessonPackBox->setBounds (scaled (m), scaled (44), scaled (narrowed ? 37 : sidebarWidth - 24), scaled (30));

    if (sideComp != nullptr)
        sideComp->setBounds (scaled (m), scaled (82), scaled (sidebarWidth), H - scaled (82));

    contentWidth = W - scaled (sidebarWidth);
    synthAreaMargin = (int) ((contentWidth - (layoutSynthAreaOn ? 672.0 : 0.0) * s) * 0.5);

    if (currentModule != nullptr)
        currentModule->setBounds (scaled (contentLeft), scaled (44), contentWidth, H - scaled (44));

    if (isJapaneseOrChinese())
        statusFont = std::make_unique<juce::Font> (getLanguageTypeface (TranslationUtility::currentLanguage, "bold", true));

    statusFont->setHeight (18.0f * s);
    statusLabel->setBounds (scaled (sidebarWidth + 33), scaled (7), (int) (contentWidth * 0.55 * s), scaled (28));
    statusLabel->font = *statusFont;
    statusLabel->setFont (*statusFont);

    if (isUp (certificateWindow))
        certificateWindow->setBounds (getLocalBounds());
}
