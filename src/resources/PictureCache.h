#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Pictures drawn in code are drawn once and kept in the framework's image cache under
    keys of their own. */
namespace PictureCache
{
    inline juce::Image cached (juce::int64 hash, const std::function<juce::Image()>& draw)
    {
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (image.isNull())
        {
            image = draw();
            juce::ImageCache::addImageToCache (image, hash);
        }

        return image;
    }

    /** A transparent canvas to draw a picture on. */
    inline juce::Image blank (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    /** The right-pointing arrow of "go on" buttons and of the sidebar's level rows. */
    inline juce::Image drawArrow (juce::Colour colour)
    {
        auto image = blank (51, 46);
        juce::Graphics g (image);

        juce::Path arrow;
        arrow.startNewSubPath (6.0f, 23.0f);
        arrow.lineTo (43.0f, 23.0f);
        arrow.startNewSubPath (26.0f, 7.0f);
        arrow.lineTo (43.0f, 23.0f);
        arrow.lineTo (26.0f, 39.0f);

        g.setColour (colour);
        g.strokePath (arrow, juce::PathStrokeType (7.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        return image;
    }
}
