#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures of what a test drew, for a person to look at: written as PNG files into
    $KELVORA_SCREENSHOT_DIR when it is set, otherwise nowhere. */
namespace Screenshots
{
    inline void save (const juce::Image& image, const juce::String& name)
    {
        auto folder = juce::SystemStats::getEnvironmentVariable ("KELVORA_SCREENSHOT_DIR", {});

        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder) || image.isNull())
            return;

        auto file = juce::File (folder).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Paints the component (and its children) in software, as the screen would show it. */
    inline juce::Image of (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    /** Lays the images side by side on a dark background, each at its own size. */
    inline juce::Image row (const juce::Array<juce::Image>& images, int gap = 8, juce::Colour background = juce::Colour (0xff3c4348))
    {
        int width = gap, height = 0;

        for (auto& image : images)
        {
            width += image.getWidth() + gap;
            height = juce::jmax (height, image.getHeight());
        }

        juce::Image sheet (juce::Image::ARGB, width, height + 2 * gap, true);
        juce::Graphics g (sheet);
        g.fillAll (background);

        int x = gap;

        for (auto& image : images)
        {
            g.drawImageAt (image, x, gap);
            x += image.getWidth() + gap;
        }

        return sheet;
    }
}
