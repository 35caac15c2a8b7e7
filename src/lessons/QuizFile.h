#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The quiz lesson's "Index.xml": a "quiz" root whose every child is one multiple-choice
    question. Names in it (answer texts, suffixes) are outside input: the files they name
    are resolved inside the lesson's "Midi" and "Presets" folders, and one that would
    leave its folder counts as missing. Pure: no widget, no store. */
namespace QuizFile
{
    /** Far larger than any quiz; a bigger file is corrupt. */
    constexpr juce::int64 maxBytes = 1 << 20;

    /** Far more questions than any quiz asks; a quiz with more is corrupt. */
    constexpr int maxQuestions = 500;

    /** The letters in answer order; a letter outside them is no answer. */
    constexpr const char* letters[] = { "a", "b", "c", "d" };

    /** 0 to 3 for "a" to "d" (lower case only), else -1. */
    int letterIndex (const juce::String& letter);

    /** Reads the file; null when it is missing, too large, unparsable, not a "quiz", holds
        no question or more than maxQuestions, or has a question that offers no answer at
        all (it could never be answered). */
    std::unique_ptr<juce::XmlElement> read (const juce::File& indexFile);

    /** Whether a parsed tree is a quiz that can be taken (see read). */
    bool isPlayable (const juce::XmlElement* root);

    bool isAudioQuestion (const juce::XmlElement& question);

    /** The question's phrase: "Midi/Midi" [+ " " + letter] + mSuffix + ".mid" in the lesson
        folder; the letter is used only when the question asks for it. juce::File() when
        the name leaves the "Midi" folder. */
    juce::File midiFile (const juce::File& lessonFolder, const juce::XmlElement& question, const juce::String& letter);

    /** The patch of the answer with that letter: "Presets/" + its text, every "/" a space,
        + pSuffix. juce::File() for an empty answer or a name that leaves "Presets". */
    juce::File presetFile (const juce::File& lessonFolder, const juce::XmlElement& question, const juce::String& letter);
}
