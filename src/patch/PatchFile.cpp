#include "patch/PatchFile.h"
#include "patch/ControlOrder.h"
#include "patch/ParamChoices.h"
#include "platform/XmlFiles.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace PatchFile
{
    int majorVersion()
    {
        // The first character of the application's version string.
        return juce::String (KELVORA_VERSION_STRING).substring (0, 1).getIntValue();
    }

    void migrate (juce::XmlElement& element)
    {
        if (element.getIntAttribute ("version", 1) != 1)
            return;

        auto amount = std::pow (element.getDoubleAttribute ("lfoAmt", 0.0), 3.0);
        auto destination = element.getIntAttribute ("lfoDest", 0);

        // "PW" and "CUTOFF" moved to a doubled scale in version 2.
        if (destination == LfoDest::pulseWidth || destination == LfoDest::cutoff)
            amount = juce::jmin (amount * 2.0, 1.0);

        element.setAttribute ("lfoAmt", amount);
    }

    ReadResult read (juce::XmlElement& element, PatchValues& values)
    {
        if (element.getTagName() != rootTag)
            return ReadResult::notAPreset;

        migrate (element);

        values = SynthParams::defaultPatch();

        auto readAll = [&] (const auto& order)
        {
            for (auto index : order)
                values[(size_t) index] = (float) element.getDoubleAttribute (SynthParams::ids[(size_t) index], 0.0);
        };

        readAll (ControlOrder::sliders);
        readAll (ControlOrder::comboBoxes);
        readAll (ControlOrder::buttons);
        return ReadResult::ok;
    }

    ReadResult read (const juce::File& file, PatchValues& values)
    {
        if (file.getFileName().isEmpty())
            return ReadResult::noFile;

        auto element = XmlFiles::parse (file);

        if (element == nullptr)
            return ReadResult::notAPreset;

        return read (*element, values);
    }

    juce::String formatSixDigits (double value)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << value;
        return stream.str();
    }

    std::unique_ptr<juce::XmlElement> createPresetElement (const PatchValues& values)
    {
        auto element = std::make_unique<juce::XmlElement> (rootTag);

        for (auto index : ControlOrder::sliders)
            element->setAttribute (SynthParams::ids[(size_t) index], formatSixDigits (values[(size_t) index]));

        for (auto index : ControlOrder::comboBoxes)
            element->setAttribute (SynthParams::ids[(size_t) index], (int) values[(size_t) index]);

        for (auto index : ControlOrder::buttons)
            element->setAttribute (SynthParams::ids[(size_t) index], values[(size_t) index] != 0.0f ? 1 : 0);

        element->setAttribute ("version", majorVersion());
        return element;
    }

    bool writePreset (const PatchValues& values, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        return createPresetElement (values)->writeTo (file);
    }
}
