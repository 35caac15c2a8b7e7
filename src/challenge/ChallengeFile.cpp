#include "challenge/ChallengeFile.h"
#include "randomizer/PatchRandomizer.h"
#include "users/StoreFiles.h"

namespace
{
    juce::StringArray attributeValues (const juce::XmlElement* element)
    {
        juce::StringArray values;

        if (element != nullptr)
            for (int i = 0; i < element->getNumAttributes(); ++i)
                values.add (element->getAttributeValue (i));

        return values;
    }
}

bool ChallengeFile::readBool (const juce::XmlElement& element, const juce::String& name)
{
    const auto first = element.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

const juce::XmlElement* ChallengeFile::findChildAfter (const juce::XmlElement& root, const juce::XmlElement* after,
                                                       const juce::String& tag)
{
    auto* child = after != nullptr ? after->getNextElement() : root.getFirstChildElement();

    for (; child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

ChallengeFile::Contents ChallengeFile::read (const juce::XmlElement* root, bool randomizerChallenge, bool bonusRound)
{
    Contents c;

    if (root == nullptr)
        return c;

    c.controls = root->getFirstChildElement();

    if (c.controls == nullptr)
    {
        c.problem = Problem::noControls;
        return c;
    }

    if (randomizerChallenge)
    {
        c.randomizerWeights = StoreFiles::findChild (root, "randomizerWeights");
        c.randomizerExcludedRules = StoreFiles::findChild (root, "randomizerExcludedRules");

        if (c.randomizerWeights != nullptr && ! PatchRandomizer::areWeightsWithinBounds (*c.randomizerWeights))
        {
            c.problem = Problem::weightsTooLarge;
            return c;
        }
    }

    c.customReset = readBool (*root, "customReset");
    c.metroOn = readBool (*root, "metroOn");
    c.sameNames = readBool (*root, "sameNames");

    const auto* presets = findChildAfter (*root, c.controls, bonusRound ? "presetsBonus" : "presets");

    if (presets == nullptr)
    {
        if (! randomizerChallenge)
        {
            c.problem = Problem::noPresets;
            return c;
        }

        c.presetNames.add ({});
        c.problem = Problem::none;
        return c;
    }

    if (presets->getNumAttributes() > maxPatches)
    {
        c.problem = Problem::tooManyPatches;
        return c;
    }

    c.presetNames = attributeValues (presets);

    if (c.presetNames.isEmpty())
    {
        c.problem = Problem::emptyPresets;
        return c;
    }

    if (c.customReset)
    {
        c.resetNames = attributeValues (StoreFiles::findChild (root, "resets"));
        c.resetToApply = c.resetNames.isEmpty() ? juce::String ("Reset") : c.resetNames[0];
    }

    c.primaryControls = attributeValues (StoreFiles::findChild (root, "primary"));

    if (c.sameNames)
    {
        c.midiNames = c.presetNames;
    }
    else if (const auto* midiSeqs = findChildAfter (*root, presets, "midiseqs"))
    {
        c.midiNames = attributeValues (midiSeqs);
    }
    else
    {
        c.problem = Problem::noMidiSeqs;
        return c;
    }

    c.problem = Problem::none;
    return c;
}

juce::String ChallengeFile::resetNameFor (const Contents& contents, int patchIndex)
{
    if (! contents.customReset)
        return {};

    if (contents.resetNames.isEmpty())
        return "Reset";

    return juce::isPositiveAndBelow (patchIndex, contents.resetNames.size()) ? contents.resetNames[patchIndex]
                                                                             : contents.resetNames[0];
}

juce::File ChallengeFile::resolveInside (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.startsWithChar ('~') || name.containsChar ('\\'))
        return {};

    const auto file = folder.getChildFile (name);
    return file.isAChildOf (folder) ? file : juce::File();
}

//==============================================================================
juce::StringArray ChallengeFile::finishedLessons (const juce::XmlElement& section, const juce::String& currentLesson)
{
    juce::StringArray lessons;
    const juce::String separator ("/");

    for (auto* level : section.getChildIterator())
        for (auto* lesson : level->getChildIterator())
            if (lesson->getStringAttribute ("type") == "chal"
                && (lesson->getStringAttribute ("finished") == "true" || lesson->getStringAttribute ("name") == currentLesson))
                lessons.add (section.getStringAttribute ("name") + separator + level->getStringAttribute ("path") + separator
                             + lesson->getStringAttribute ("path") + separator + "|" + lesson->getStringAttribute ("name"));

    return lessons;
}

void ChallengeFile::mergeFinishedControls (juce::XmlElement& baseControls, const juce::XmlElement& finishedControls)
{
    for (int i = 0; i < finishedControls.getNumAttributes(); ++i)
    {
        const auto name = finishedControls.getAttributeName (i);

        if (finishedControls.getAttributeValue (i) != "1" || name == "lfoTriOnly" || name == "osc1Tri")
            continue;

        if (baseControls.hasAttribute (name) && baseControls.getStringAttribute (name) == "0")
            baseControls.setAttribute (name, "1");
    }
}

void ChallengeFile::removeRandomizerSettings (juce::XmlElement& root)
{
    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->getTagName().equalsIgnoreCase ("randomizerWeights")
            || child->getTagName().equalsIgnoreCase ("randomizerExcludedRules"))
            root.removeChildElement (child, true);

        child = next;
    }
}
