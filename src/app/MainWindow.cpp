#include "app/MainWindow.h"

namespace
{
    /** Shown until the screens exist. */
    class PlaceholderComponent : public juce::Component
    {
    public:
        PlaceholderComponent() { setSize (1024, 700); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1e2a30));
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (36.0f, juce::Font::bold));
            g.drawText ("Kelvora", getLocalBounds(), juce::Justification::centred);
        }
    };
}

MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new PlaceholderComponent(), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
