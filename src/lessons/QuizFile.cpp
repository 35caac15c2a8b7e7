#include "lessons/QuizFile.h"
#include "challenge/ChallengeFile.h"
#include "platform/XmlFiles.h"

int QuizFile::letterIndex (const juce::String& letter)
{
    for (int i = 0; i < 4; ++i)
        if (letter == letters[i])
            return i;

    return -1;
}

bool QuizFile::isPlayable (const juce::XmlElement* root)
{
    if (root == nullptr || ! root->hasTagName ("quiz") || root->getNumChildElements() == 0
        || root->getNumChildElements() > maxQuestions)
        return false;

    for (auto* question : root->getChildIterator())
    {
        bool offersAnswer = false;

        for (auto* letter : letters)
            offersAnswer = offersAnswer || question->getStringAttribute (letter).isNotEmpty();

        if (! offersAnswer)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> QuizFile::read (const juce::File& indexFile)
{
    auto root = XmlFiles::parse (indexFile, maxBytes);
    return isPlayable (root.get()) ? std::move (root) : nullptr;
}

bool QuizFile::isAudioQuestion (const juce::XmlElement& question)
{
    return question.getStringAttribute ("type") == "audio";
}

juce::File QuizFile::midiFile (const juce::File& lessonFolder, const juce::XmlElement& question, const juce::String& letter)
{
    juce::String name ("Midi");

    if (letter.isNotEmpty() && question.getBoolAttribute ("addLetterToMidiPath", false))
        name << " " << letter;

    name << question.getStringAttribute ("mSuffix") << ".mid";
    return ChallengeFile::resolveInside (lessonFolder.getChildFile ("Midi"), name);
}

juce::File QuizFile::presetFile (const juce::File& lessonFolder, const juce::XmlElement& question, const juce::String& letter)
{
    if (letterIndex (letter) < 0)
        return {};

    const auto text = question.getStringAttribute (letter);

    if (text.isEmpty())
        return {};

    return ChallengeFile::resolveInside (lessonFolder.getChildFile ("Presets"),
                                         text.replaceCharacter ('/', ' ') + question.getStringAttribute ("pSuffix"));
}
