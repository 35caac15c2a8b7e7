#include "patch/PatchFile.h"
#include "patch/ControlOrder.h"
#include "patch/ParamChoices.h"
#include "platform/AtomicFile.h"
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

    namespace
    {
        /** The oscillator section's attributes: every patch the program writes has them. */
        bool hasAnOscillatorAttribute (const juce::XmlElement& element)
        {
            for (int index = 0; index <= 17; ++index)
                if (index != 5 && element.hasAttribute (SynthParams::ids[(size_t) index]))
                    return true;

            return false;
        }

        ReadResult check (const juce::XmlElement& element)
        {
            if (element.getTagName() != rootTag)
                return ReadResult::notAPreset;

            return hasAnOscillatorAttribute (element) ? ReadResult::ok : ReadResult::damaged;
        }
    }

    juce::String describe (ReadResult result)
    {
        switch (result)
        {
            case ReadResult::damaged:    return TRANS ("It is damaged and cannot be read.");
            case ReadResult::tooLarge:   return TRANS ("It is too large to be a Kelvora preset.");
            case ReadResult::notAPreset: return TRANS ("It is not a Kelvora preset.");
            case ReadResult::noFile:
            case ReadResult::ok:         break;
        }

        return {};
    }

    Loaded load (const juce::File& file)
    {
        Loaded loaded;

        if (file.getFileName().isEmpty())
            return loaded;

        juce::String text;
        XmlFiles::Problem problem;

        if (! XmlFiles::readText (file, maxBytes, text, problem))
        {
            loaded.result = problem == XmlFiles::Problem::tooLarge ? ReadResult::tooLarge : ReadResult::notAPreset;
            return loaded;
        }

        auto parsed = XmlFiles::parseText (text, maxBytes);

        if (! parsed.ok())
        {
            // Text that opens like one of our patches was one before it was damaged.
            const bool startedAsPatch = text.contains ("<" + rootTag);
            const bool hostile = parsed.problem == XmlFiles::Problem::declaration
                              || parsed.problem == XmlFiles::Problem::tooDeep;
            loaded.result = startedAsPatch || hostile ? ReadResult::damaged : ReadResult::notAPreset;
            return loaded;
        }

        loaded.result = check (*parsed.xml);

        if (loaded.result == ReadResult::ok)
            loaded.element = std::move (parsed.xml);

        return loaded;
    }

    ReadResult read (juce::XmlElement& element, PatchValues& values)
    {
        if (auto result = check (element); result != ReadResult::ok)
            return result;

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
        auto loaded = load (file);

        if (loaded.element == nullptr)
            return loaded.result;

        return read (*loaded.element, values);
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

        return AtomicFile::saveXml (*createPresetElement (values), file);
    }
}
