#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small measurements on rendered pictures: how much was drawn and where. */
namespace PixelProbes
{
    /** Pixels in the area whose colour differs from the background by more than a little. */
    inline int inkPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto c = image.getPixelAt (x, y);

                if (std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                      + std::abs (c.getBlue() - background.getBlue()) + std::abs (c.getAlpha() - background.getAlpha()) > 40)
                    ++count;
            }

        return count;
    }

    inline int inkPixels (const juce::Image& image, juce::Colour background)
    {
        return inkPixels (image, image.getBounds(), background);
    }

    /** Whether two pixels are the same colour within a tolerance per channel. */
    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    /** How many pixels of two images of one size differ by more than the tolerance. */
    inline int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 12)
    {
        int count = 0;

        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                    ++count;

        return count;
    }

    /** Mean row of the pixels that pass a test; -1 when none does. */
    template <typename Predicate>
    float meanRowWhere (const juce::Image& image, Predicate&& test)
    {
        double sum = 0;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (test (image.getPixelAt (x, y)))
                {
                    sum += y;
                    ++count;
                }

        return count > 0 ? (float) (sum / count) : -1.0f;
    }
}
