#include "video/VideoBulletList.h"

#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "platform/XmlFiles.h"
#include "users/TranslationUtility.h"

namespace
{
    // A summary is a few paragraphs; anything larger is not one.
    constexpr juce::int64 maxSummaryBytes = 256 * 1024;

    juce::StringArray splitLines (juce::String text)
    {
        juce::StringArray lines;

        if (text.isEmpty())
            return lines;

        text = text.replace ("\r\n", "\n").replace ("\r", "\n");

        for (int start = 0;;)
        {
            auto end = text.indexOfChar (start, '\n');

            if (end < 0)
            {
                lines.add (text.substring (start));
                return lines;
            }

            lines.add (text.substring (start, end));
            start = end + 1;
        }
    }

    int measure (const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil (font.getStringWidthFloat (text));
    }

    struct BreakCharacters
    {
        juce::String comma, bracket, quote;
    };

    BreakCharacters breakCharacters()
    {
        auto language = getCurrentLanguage();

        if (language == "Chinese")
            return { juce::String (juce::CharPointer_UTF8 ("\xef\xbc\x8c")), ")", "\"" };

        if (language == "Japanese")
            return { juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x81")), juce::String (juce::CharPointer_UTF8 ("\xef\xbc\x89")),
                     juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x8d")) };

        return { ",", ")", "\"" };
    }

    /** A shown line's pieces: plain text, or a link label with its number. */
    struct Piece
    {
        juce::String text;
        int link = 0;   // 1-based link number, 0 for plain text
    };

    std::vector<Piece> splitMarkers (const juce::String& text)
    {
        std::vector<Piece> pieces;
        int from = 0;

        for (;;)
        {
            auto open = text.indexOf (from, "[[");
            auto numberEnd = open >= 0 ? text.indexOfChar (open + 2, ']') : -1;
            auto labelEnd = numberEnd >= 0 ? text.indexOfChar (numberEnd + 1, ']') : -1;
            auto number = numberEnd >= 0 ? text.substring (open + 2, numberEnd) : juce::String();

            if (labelEnd < 0 || number.isEmpty() || ! number.containsOnly ("0123456789"))
            {
                pieces.push_back ({ text.substring (from), 0 });
                return pieces;
            }

            pieces.push_back ({ text.substring (from, open), 0 });
            pieces.push_back ({ text.substring (numberEnd + 1, labelEnd), number.getIntValue() });
            from = labelEnd + 1;
        }
    }
}

//==============================================================================
VideoBulletList::VideoBulletList (const juce::String& path, std::function<void (const juce::URL&)> linkOpener)
    : videoPath (path), openLink (std::move (linkOpener))
{
    setName ("VideoBulletList");

    const auto s = ShellGlobals::uiScale;
    viewport = std::make_unique<juce::Viewport> ("viewport");
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness ((int) (13 * s));
    viewport->getVerticalScrollBar().setAutoHide (false);
    viewport->getVerticalScrollBar().setName ("bulletListScrollbar");
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (*viewport);

    auto file = summaryFileFor (path);

    if (file.existsAsFile())
    {
        hasSummary = true;
        summary = XmlFiles::parse (file, maxSummaryBytes);
    }
}

VideoBulletList::~VideoBulletList()
{
    viewport->setViewedComponent (nullptr, true);
}

juce::File VideoBulletList::summaryFileFor (const juce::String& path)
{
    return juce::File (path).getParentDirectory().getChildFile (getCurrentLanguage() + "Summary.xml");
}

VideoBulletDetail* VideoBulletList::getDetail() const
{
    return dynamic_cast<VideoBulletDetail*> (viewport->getViewedComponent());
}

void VideoBulletList::convertLinks (juce::String& line)
{
    for (;;)
    {
        auto start = line.indexOf ("[url=");

        if (start < 0)
            return;

        auto end = line.indexOf (start, "[/url]");

        if (end < 0)
            return;   // unterminated: the rest stays as it is

        auto tag = line.substring (start, end + 6);
        auto quoteEnd = tag.indexOf (6, "\"]");

        if (quoteEnd < 0)
            return;

        links.push_back ({ tag.substring (6, quoteEnd) });
        auto label = tag.substring (quoteEnd + 2, tag.length() - 6);
        line = line.replace (tag, "[[" + juce::String ((int) links.size()) + "]" + label + "]");
    }
}

void VideoBulletList::wrapLines (juce::StringArray& lines, int maxWidth, const juce::Font& font)
{
    const auto breaks = breakCharacters();

    auto cutAfterLast = [] (const juce::String& text, const juce::String& character)
    {
        auto index = text.lastIndexOf (character);
        return index >= 1 ? index + 1 : -1;
    };

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i];

        if (measure (font, line) <= maxWidth)
            continue;

        auto first = line;

        for (int previousCut = -1;;)
        {
            auto cut = first.lastIndexOfChar (' ');

            if (cut < 2)
            {
                cut = cutAfterLast (first, breaks.comma);

                if (cut < 0) cut = cutAfterLast (first, breaks.bracket);
                if (cut < 0) cut = cutAfterLast (first, breaks.quote);
                if (cut < 0) cut = juce::jmin (first.length(), maxWidth);
            }

            if (cut == previousCut)
                break;

            previousCut = cut;
            first = first.substring (0, cut);

            if (measure (font, first) <= maxWidth)
                break;
        }

        // Never split a link marker "[[n]label]": extend to its end.
        auto open = first.lastIndexOf ("[[");

        if (open >= 0)
        {
            auto numberEnd = line.indexOfChar (open + 2, ']');
            auto markerEnd = numberEnd >= 0 ? line.indexOfChar (numberEnd + 1, ']') : -1;

            if (markerEnd >= first.length())
                first = line.substring (0, markerEnd + 1);
        }

        auto remainder = line.substring (first.length()).trim();
        lines.set (i, first);

        if (remainder.isNotEmpty())
            lines.insert (i + 1, "^" + remainder);
    }
}

void VideoBulletList::open (const Link& link)
{
    juce::URL url (link.address);
    auto scheme = link.address.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    // Summaries come with downloaded packs: only web pages open.
    if ((scheme == "http" || scheme == "https") && link.address.containsIgnoreCase ("://") && openLink)
        openLink (url);
}

void VideoBulletList::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto W = (float) getWidth(), H = (float) getHeight();

    links.clear();
    viewport->setBounds (getLocalBounds());

    if (summary == nullptr)
        return;

    auto detail = std::make_unique<VideoBulletDetail> (*this);
    auto y = (int) (58 * s);
    auto itemWidth = (int) (W - 10 * s);
    auto maxWidth = (int) ((float) (itemWidth >= 1 ? itemWidth : 0) - 30 * s);
    auto font = getStyleTypeface ("medium", true).withHeight (16 * s);
    int number = 1;

    for (auto* group : summary->getChildIterator())
    {
        if (group->isTextElement() && group->getText().trim().isEmpty())
            continue;

        auto item = std::make_unique<VideoBulletDetailItem> (number++, *this);
        item->lines = splitLines (group->getAllSubText());

        for (auto& line : item->lines)
            convertLinks (line);

        wrapLines (item->lines, maxWidth, font);

        auto count = item->lines.size();
        item->setBounds (0, y, juce::jmax (0, itemWidth), (int) ((float) count * 20 * s));
        detail->addAndMakeVisible (*item);
        y = (int) (((float) count * 20 + 20) * s + (float) y);
        detail->items.push_back (std::move (item));
    }

    detail->setSize ((int) W, juce::jmax ((int) H, y));
    viewport->setViewedComponent (detail.release(), true);
    viewport->setViewPosition (0, 0);
}

//==============================================================================
VideoBulletDetail::VideoBulletDetail (VideoBulletList& owner) : list (owner)
{
    setName ("VideoBulletDetail");
}

void VideoBulletDetail::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.fillAll (juce::Colour (0xff1b2124));
    g.setColour (juce::Colours::white);
    g.setFont (getStyleTypeface ("medium", true).withHeight (15 * s));
    g.drawText (TRANS ("Summary"), juce::Rectangle<float> (18 * s, 24 * s, (float) getWidth(), 18 * s),
                juce::Justification::centredLeft, true);
}

VideoBulletDetailItem::VideoBulletDetailItem (int groupNumber, VideoBulletList& owner)
    : number (groupNumber), list (owner)
{
    setName ("VideoBulletDetailItem");
}

juce::String VideoBulletDetailItem::shownText (int index) const
{
    const auto& line = lines[index];

    if (index == 0)
        return line;

    if (line.startsWith ("^"))
    {
        bool afterBullet = false;

        for (int i = 1; i < index; ++i)
            afterBullet = afterBullet || ! lines[i].startsWith ("^");

        if (afterBullet)
            return juce::String::repeatedString (" ", 8) + line.substring (1);

        auto text = line.substring (1);
        return text.startsWith (" ") ? text.substring (1) : text;
    }

    return juce::String::repeatedString (" ", 6) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + " " + line;
}

void VideoBulletDetailItem::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    auto font = getStyleTypeface ("light", true).withHeight (12 * s);
    float y = 0.0f;

    for (int i = 0; i < lines.size(); ++i)
    {
        juce::AttributedString text;
        juce::String before;

        for (auto& piece : splitMarkers (shownText (i)))
        {
            if (piece.link > 0 && piece.link <= (int) list.links.size())
            {
                auto& link = list.links[(size_t) piece.link - 1];
                link.x = (int) (std::ceil (font.getStringWidthFloat (before)) + 18 * s);
                link.y = (int) y;
                link.width = (int) std::ceil (font.getStringWidthFloat (piece.text));
                link.height = (int) (25 * s);
                text.append (piece.text, font, juce::Colour (0xff41b4de));
            }
            else
            {
                text.append (piece.text, font, juce::Colour (0xccffffff));
            }

            before << piece.text;
        }

        text.setJustification (juce::Justification::topLeft);
        text.draw (g, { 18 * s, y, (float) getWidth() - 30 * s, 25 * s });
        y = (float) (int) (y + 20 * s);
    }
}

void VideoBulletDetailItem::mouseDown (const juce::MouseEvent& e)
{
    auto point = e.getPosition();

    for (int i = 0; i < lines.size(); ++i)
        for (auto& piece : splitMarkers (shownText (i)))
        {
            if (piece.link <= 0 || piece.link > (int) list.links.size())
                continue;

            const auto& link = list.links[(size_t) piece.link - 1];

            if (point.x >= link.x && point.x <= link.x + link.width && point.y >= link.y && point.y <= link.y + link.height)
            {
                list.open (link);
                return;
            }
        }
}
