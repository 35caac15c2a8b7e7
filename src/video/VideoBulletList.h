#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VideoBulletList;

/** One titled group of the summary: its lines after link conversion and wrapping
    (continuations begin with "^"). A click on a link label opens its address. */
class VideoBulletDetailItem : public juce::Component
{
public:
    VideoBulletDetailItem (int number, VideoBulletList& list);

    juce::StringArray lines;
    int number = 1;
    VideoBulletList& list;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The text a line shows: the title as it is, bullets and their continuations indented. */
    juce::String shownText (int lineIndex) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoBulletDetailItem)
};

/** The scrolled panel headed "Summary" that holds the groups. */
class VideoBulletDetail : public juce::Component
{
public:
    explicit VideoBulletDetail (VideoBulletList& list);

    VideoBulletList& list;
    std::vector<std::unique_ptr<VideoBulletDetailItem>> items;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoBulletDetail)
};

/** The written summary beside a video ("<Language>Summary.xml"): a few titled groups of
    bullet points, some with links written [url="address"]label[/url]. Each layout
    rebuilds the panel, numbering the links across the whole file. */
class VideoBulletList : public juce::Component
{
public:
    /** `openLink` receives the address of a clicked link that is an http or https page. */
    VideoBulletList (const juce::String& videoPath, std::function<void (const juce::URL&)> openLink);
    ~VideoBulletList() override;

    struct Link
    {
        juce::String address;
        int x = 0, y = 0, width = 0, height = 0;
    };

    std::vector<Link> links;
    bool hasSummary = false;
    juce::String videoPath;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::XmlElement> summary;
    std::function<void (const juce::URL&)> openLink;

    /** "<folder>/<Language>Summary.xml" beside the video. */
    static juce::File summaryFileFor (const juce::String& videoPath);

    /** Replaces each [url="…"]label[/url] of the line by "[[n]label]", appending a link
        record per tag. A tag without its end stays plain text and ends the conversion. */
    void convertLinks (juce::String& line);

    /** Wraps the lines to the width in pixels, continuations marked "^". */
    static void wrapLines (juce::StringArray& lines, int maxWidth, const juce::Font& font);

    /** Opens the link if its address is a web page. */
    void open (const Link& link);

    VideoBulletDetail* getDetail() const;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoBulletList)
};
