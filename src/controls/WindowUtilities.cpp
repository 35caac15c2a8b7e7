#include "controls/WindowUtilities.h"

int mainDisplayWidth = 0;
int mainDisplayHeight = 0;

void updateDisplayMetrics()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        mainDisplayWidth = display->userArea.getWidth();
        mainDisplayHeight = display->userArea.getHeight();
    }
}

void centreOverMainWindow (juce::Component& window, float width, float height)
{
    auto& desktop = juce::Desktop::getInstance();
    auto* main = desktop.getNumComponents() > 0 ? desktop.getComponent (0) : nullptr;

    if (main != nullptr && main != &window && main->getName().contains ("Kelvora") && main->isVisible())
    {
        auto bounds = main->getScreenBounds();
        auto x = (double) bounds.getX() + bounds.getWidth() * 0.5 - width * 0.5;
        auto y = (double) bounds.getY() + bounds.getHeight() * 0.5 - height * 0.5;
        window.setBounds ((int) x, (int) y, (int) width, (int) height);
        return;
    }

    window.centreWithSize ((int) width, (int) height);
}
