#include "controls/ServiceAlert.h"
#include "controls/MyAlertWindow.h"
#include "platform/ServiceSettings.h"

namespace ServiceAlert
{
    juce::String title()
    {
        return juce::translate ("Service not set up");
    }

    juce::String message (const juce::String& settingName)
    {
        const auto file = ServiceSettings::loadedFile();
        const auto where = file == juce::File() ? juce::String ("services.xml") : file.getFullPathName();

        return juce::translate ("This needs the address \"[setting]\" in [file], which is empty or not usable. "
                                "Set it there and start Kelvora again.")
                   .replace ("[setting]", settingName)
                   .replace ("[file]", where);
    }

    MyAlertWindow* show (const juce::String& settingName)
    {
        juce::Logger::writeToLog ("No usable address for \"" + settingName + "\": the command is not available");
        return MyAlertWindow::show (0, title(), juce::translate ("Close"), message (settingName), {}, nullptr);
    }

    juce::String addressOrAlert (const juce::String& settingName)
    {
        auto address = ServiceSettings::address (settingName);

        if (address.isEmpty())
            show (settingName);

        return address;
    }
}
