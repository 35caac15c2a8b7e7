// The bullet summary beside a video: groups, numbered links that open only web pages,
// wrapping with continuations, and files that are missing or broken.
#include "video/VideoBulletList.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/Screenshots.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    struct Summary
    {
        Summary (const juce::String& language, const juce::String& xml, int width = 500, int height = 400)
            : scope (language)
        {
            if (xml.isNotEmpty())
                folder.file (language + "Summary.xml").replaceWithText (xml);

            list = std::make_unique<VideoBulletList> (folder.file ("Demo.mp4").getFullPathName(),
                                                      [this] (const juce::URL& url) { opened.add (url.toString (false)); });
            list->setSize (width, height);
        }

        VideoBulletDetail& detail() { return *list->getDetail(); }
        VideoBulletDetailItem& item (int i) { return *detail().items[(size_t) i]; }

        /** Paints the panel, which places the link rectangles. */
        juce::Image paint()
        {
            auto& panel = detail();
            return panel.createComponentSnapshot (panel.getLocalBounds());
        }

        void clickLink (int number)
        {
            auto& link = list->links[(size_t) number - 1];

            for (auto& it : detail().items)
                for (auto& line : it->lines)
                    if (line.contains ("[[" + juce::String (number) + "]"))
                    {
                        Mouse::press (*it, { (float) (link.x + link.width / 2), (float) (link.y + link.height - 5) });
                        return;
                    }
        }

        LanguageScope scope;
        TemporaryFolder folder;
        juce::StringArray opened;
        std::unique_ptr<VideoBulletList> list;
    };

    const char* twoGroups = R"x(<summary>
  <group>Listen for
A link to [url="https://example.com/one"]the first page[/url] here.
Also [url="https://example.com/two"]a second[/url].</group>
  <group>Next
[url="https://example.com/three"]the first page[/url] at the start.</group>
</summary>)x";
}

TEST (VideoBulletList, LinksAreNumberedAcrossGroupsAndOpenTheirOwnAddress)
{
    Summary s ("English", twoGroups);
    ASSERT_TRUE (s.list->hasSummary);
    ASSERT_EQ (s.detail().items.size(), 2u);
    ASSERT_EQ (s.list->links.size(), 3u);
    EXPECT_EQ (s.item (0).lines[1], "A link to [[1]the first page] here.");
    EXPECT_EQ (s.item (0).lines[2], "Also [[2]a second].");
    EXPECT_EQ (s.item (1).lines[1], "[[3]the first page] at the start.");

    Screenshots::save (s.paint(), "video-bullet-summary");
    EXPECT_EQ (s.list->links[2].y, s.list->links[0].y) << "both sit on their group's second line";

    s.clickLink (3);
    s.clickLink (2);
    EXPECT_EQ (s.opened.joinIntoString (" "), "https://example.com/three https://example.com/two");

    s.opened.clear();
    Mouse::press (s.item (0), { 2.0f, 2.0f });
    EXPECT_TRUE (s.opened.isEmpty()) << "the title is not a link";
}

TEST (VideoBulletList, OnlyWebPagesOpen)
{
    Summary s ("English", R"x(<summary><group>Links
[url="javascript:alert(1)"]script[/url]
[url="file:///etc/passwd"]file[/url]
[url="HTTP://example.com/upper"]upper[/url]</group></summary>)x");
    s.paint();

    for (int n = 1; n <= 3; ++n)
        s.clickLink (n);

    EXPECT_EQ (s.opened.joinIntoString (" "), "HTTP://example.com/upper");
}

TEST (VideoBulletList, UnterminatedLinkStaysPlainText)
{
    Summary s ("English", R"x(<summary><group>Title
Before [url="https://example.com/a"]a[/url] and [url="https://example.com/b"]never closed</group></summary>)x");
    ASSERT_EQ (s.list->links.size(), 1u);
    EXPECT_EQ (s.item (0).lines[1], "Before [[1]a] and [url=\"https://example.com/b\"]never closed");
}

TEST (VideoBulletList, LongLinesWrapWithContinuationsAndIndents)
{
    Summary s ("English", R"x(<summary><group>A title that is far too long to fit on one line of this narrow summary panel
A bullet that is also much too long for the panel, so it continues on a second line below.</group></summary>)x",
               260, 400);

    auto& lines = s.item (0).lines;
    ASSERT_GE (lines.size(), 4);
    EXPECT_TRUE (lines[1].startsWith ("^"));
    EXPECT_FALSE (s.item (0).shownText (1).startsWith (" ")) << "a wrapped title has no indent";

    int bullet = lines.indexOf (lines[0]) + 1;
    while (lines[bullet].startsWith ("^")) ++bullet;
    EXPECT_TRUE (s.item (0).shownText (bullet).startsWith (juce::String::repeatedString (" ", 6) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2"))));
    ASSERT_TRUE (lines[bullet + 1].startsWith ("^"));
    EXPECT_TRUE (s.item (0).shownText (bullet + 1).startsWith (juce::String::repeatedString (" ", 8)));
    EXPECT_FALSE (s.item (0).shownText (bullet + 1).startsWith (juce::String::repeatedString (" ", 9)));
}

TEST (VideoBulletList, JapaneseBreaksAfterItsCommaAndLinksStayWhole)
{
    auto comma = juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x81"));
    auto word = juce::String (juce::CharPointer_UTF8 ("\xe6\xb3\xa2\xe5\xbd\xa2\xe3\x81\xa8\xe5\x80\x8d\xe9\x9f\xb3"));
    auto line = word + word + comma + word + word + word;
    Summary s ("Japanese", "<summary><group>T\n" + line + "</group></summary>", 260, 400);

    auto& lines = s.item (0).lines;
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[1], word + word + comma);
    EXPECT_EQ (lines[2], "^" + word + word + word);

    // A cut that would fall inside a link's label takes the whole marker.
    juce::StringArray wrapped { "Read [[12]a label that is long] now" };
    LanguageScope english ("English");
    VideoBulletList::wrapLines (wrapped, 70, juce::Font (16.0f));
    for (auto& l : wrapped)
        EXPECT_EQ (l.contains ("[["), l.contains ("[[12]a label that is long]")) << l;
}

TEST (VideoBulletList, MissingBrokenOrEmptySummaries)
{
    {
        Summary missing ("English", {});
        EXPECT_FALSE (missing.list->hasSummary);
        EXPECT_EQ (missing.list->getDetail(), nullptr);
    }
    {
        Summary broken ("English", "<summary><group>never closed");
        EXPECT_TRUE (broken.list->hasSummary) << "the toggle still shows";
        EXPECT_EQ (broken.list->getDetail(), nullptr);
    }
    {
        Summary empty ("English", "<summary/>");
        EXPECT_TRUE (empty.detail().items.empty());
        EXPECT_GT (empty.paint().getWidth(), 0);
    }
    {
        Summary emptyGroup ("English", "<summary><group/><group>Second\nline</group></summary>");
        EXPECT_EQ (emptyGroup.item (1).getY() - emptyGroup.item (0).getY(), 20) << "an empty group still moves the next down";
    }
}
