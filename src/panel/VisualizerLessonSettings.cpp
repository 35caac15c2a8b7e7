#include "panel/VisualizerLessonSettings.h"

VisualizerLessonSettings VisualizerLessonSettings::fromLessonElement (const juce::XmlElement& element,
                                                                      const GraphDefaults& defaults)
{
    VisualizerLessonSettings settings;

    // Integer keys read the leading integer of the text, so "true" offers nothing.
    auto offered = [&element] (const char* key, bool byDefault)
    {
        return element.getIntAttribute (key, byDefault ? 1 : 0) == 1;
    };

    juce::String list;

    if (offered ("visTypeAmp", defaults.ampEnvelope))          list << "ampEnv";
    if (offered ("visTypeFil", defaults.filterEnvelope))       list << "|filterEnv";
    if (offered ("visTypeMod", defaults.modEnvelope))          list << "|modEnv";
    if (offered ("visTypeLFO", defaults.lfo))                  list << "|lfo";
    if (offered ("visTypeFilterGraph", defaults.filterGraph))  list << "|filterGraph";

    settings.graphList = list;

    static constexpr const char* envelopeKeys[] { "Amp", "Fil", "Mod" };
    static constexpr const char* segmentKeys[] { "a", "d", "s", "r" };

    for (int e = 0; e < 3; ++e)
    {
        for (int s = 0; s < numSegmentKeys (e); ++s)
        {
            const auto key = juce::String (segmentKeys[s]) + envelopeKeys[e] + "Vis";
            settings.segments[(size_t) e][(size_t) s] = { element.getIntAttribute (key, 1),
                                                          element.getIntAttribute (key + "Label", 1) };
        }
    }

    settings.dynamicHeightAllowed = element.getBoolAttribute ("visDynHeight", true);
    settings.dynamicReleaseAllowed = element.getBoolAttribute ("visDynRelease", true);
    settings.polyAllowed = element.getBoolAttribute ("visPoly", true);
    settings.timelineAllowed = element.getBoolAttribute ("visTimeline", true);
    return settings;
}
