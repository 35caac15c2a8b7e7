// The picture size read from an MP4 file's own header, before libvlc has seen it.
#include "video/Mp4PictureSize.h"
#include "support/SourceTree.h"
#include "video/VlcArguments.h"

#include <gtest/gtest.h>

namespace
{
    const juce::File content = SourceTree::content();

    juce::Rectangle<int> sizeOf (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream stream (bytes, false);
        return Mp4PictureSize::read (stream);
    }
}

TEST (Mp4PictureSize, TheShippedClipsDeclareTheirPicture)
{
    for (auto path : { "shared/Help Videos/Overview/Overview.mp4", "shared/Misc Videos/certificate.mp4" })
        EXPECT_EQ (Mp4PictureSize::read (content.getChildFile (path)), juce::Rectangle<int> (320, 180)) << path;
}

TEST (Mp4PictureSize, AnythingElseHasNoSize)
{
    juce::MemoryBlock noise (4096);
    juce::Random random (7);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // A box that claims more than the file holds, and one that claims to be its own header only.
    const unsigned char oversized[] { 0, 0, 0x10, 0, 'm', 'o', 'o', 'v', 0, 0, 0, 8, 't', 'r', 'a', 'k' };
    const unsigned char tooSmall[] { 0, 0, 0, 4, 'm', 'o', 'o', 'v' };

    EXPECT_TRUE (sizeOf (noise).isEmpty());
    EXPECT_TRUE (sizeOf ({ oversized, sizeof (oversized) }).isEmpty());
    EXPECT_TRUE (sizeOf ({ tooSmall, sizeof (tooSmall) }).isEmpty());
    EXPECT_TRUE (sizeOf ({}).isEmpty());
    EXPECT_TRUE (Mp4PictureSize::read (content.getChildFile ("shared/Missing.mp4")).isEmpty());
    EXPECT_TRUE (Mp4PictureSize::read (content.getChildFile ("shared/Audio/Response0Stars.mp3")).isEmpty());
}

TEST (VlcArguments, FramesFitThePlayerWithoutGrowing)
{
    struct Case { int sourceW, sourceH, limitW, limitH, frameW, frameH; };

    for (auto c : { Case { 320, 180, 672, 493, 320, 180 },       // never scaled up
                    Case { 1920, 1080, 1008, 740, 1008, 567 },   // scaled to the width
                    Case { 1920, 1080, 672, 300, 533, 300 },     // scaled to the height
                    Case { 1920, 1080, 1, 1, 1920, 1080 },       // no player size yet
                    Case { 1920, 1080, 2, 1000, 2, 2 } })
    {
        EXPECT_EQ (VlcArguments::frameSize (c.sourceW, c.sourceH, c.limitW, c.limitH), juce::Rectangle<int> (c.frameW, c.frameH))
            << c.sourceW << "x" << c.sourceH << " into " << c.limitW << "x" << c.limitH;
    }
}
