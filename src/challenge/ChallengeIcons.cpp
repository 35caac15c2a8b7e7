#include "challenge/ChallengeIcons.h"

namespace
{
    // Path data on a 24 x 24 grid.
    const char* pathFor (ChallengeIcons::Icon icon)
    {
        using I = ChallengeIcons::Icon;

        switch (icon)
        {
            case I::play:         return "<path d='M6 3 L21 12 L6 21 Z'/>";
            case I::stop:         return "<rect x='4' y='4' width='16' height='16'/>";
            case I::question:     return "<path d='M7 8 C7 2 17 2 17 8 C17 12 13 12 13 15 L11 15 C11 11 15 11 15 8 C15 5 9 5 9 8 Z'/>"
                                         "<circle cx='12' cy='19.5' r='1.8'/>";
            case I::heart:        return "<path d='M12 21 L3 12 C-1 7 5 0 12 6 C19 0 25 7 21 12 Z'/>";
            case I::backArrow:    return "<path d='M3 10 L10 3 L10 7 C18 7 22 11 22 20 C19 14 16 13 10 13 L10 17 Z'/>";
            case I::eraser:       return "<path d='M14 3 L22 11 L12 21 L6 21 L2 17 Z'/><rect x='12' y='19' width='10' height='2'/>";
            case I::visiblePatch: return "<path d='M1 12 C5 4 19 4 23 12 C19 20 5 20 1 12 Z M12 7 A5 5 0 1 0 12.01 7 Z'/>"
                                         "<circle cx='12' cy='12' r='2.5'/>";
            case I::hiddenPatch:  return "<path d='M1 12 C5 4 19 4 23 12 C19 20 5 20 1 12 Z M12 7 A5 5 0 1 0 12.01 7 Z'/>"
                                         "<path d='M3 21 L21 3 L22.5 4.5 L4.5 22.5 Z'/>";
            case I::autoPlay:     return "<path d='M12 2 A10 10 0 1 1 2.5 9 L5 9.8 A7.4 7.4 0 1 0 12 4.6 L12 8 L7 3.3 L12 -1.4 Z'/>"
                                         "<path d='M9.5 8 L17 12 L9.5 16 Z'/>";
            case I::metronome:    return "<path d='M9 2 L15 2 L20 22 L4 22 Z M10.5 4 L7 20 L17 20 L13.5 4 Z'/>"
                                         "<path d='M11 16 L18 5 L19.5 6 L12.5 17 Z'/>";
            case I::loop:         return "<path d='M4 12 C4 7 7 5 11 5 L16 5 L16 2 L21 6.5 L16 11 L16 8 L11 8 C8 8 7 9.5 7 12 Z'/>"
                                         "<path d='M20 12 C20 17 17 19 13 19 L8 19 L8 22 L3 17.5 L8 13 L8 16 L13 16 C16 16 17 14.5 17 12 Z'/>";
        }

        return "";
    }
}

juce::String ChallengeIcons::svg (Icon icon, juce::Colour colour)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='#"
           + colour.toDisplayString (false) + "'>" + pathFor (icon) + "</svg>";
}

juce::Image ChallengeIcons::stampImage()
{
    juce::Image image (juce::Image::ARGB, 512, 512, true);
    juce::Graphics g (image);
    const juce::Colour ink (0xff2a2f33);

    juce::Path eye;
    eye.startNewSubPath (40.0f, 256.0f);
    eye.cubicTo (130.0f, 90.0f, 382.0f, 90.0f, 472.0f, 256.0f);
    eye.cubicTo (382.0f, 422.0f, 130.0f, 422.0f, 40.0f, 256.0f);
    eye.closeSubPath();

    g.setColour (ink);
    g.strokePath (eye, juce::PathStrokeType (28.0f));
    g.fillEllipse (186.0f, 186.0f, 140.0f, 140.0f);

    juce::Path bar;
    bar.addLineSegment ({ 90.0f, 440.0f, 422.0f, 72.0f }, 40.0f);
    g.fillPath (bar);
    return image;
}
