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
}
