#include "navigation/StandaloneIcons.h"

namespace
{
    juce::String svg (int width, int height, const juce::String& body)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + juce::String (width) + " "
               + juce::String (height) + "\">" + body + "</svg>";
    }

    juce::String hex (juce::uint32 colour)
    {
        return "#" + juce::String::toHexString ((int) (colour & 0xffffffu)).paddedLeft ('0', 6);
    }
}

namespace StandaloneIcons
{
    juce::String eraser()
    {
        return svg (13, 13,
                    "<path fill=\"#ffffff\" d=\"M8.2 1.1 12 4.9 6.4 10.5H2.9L1 8.6Z\"/>"
                    "<path fill=\"#2f4855\" d=\"M4.6 5.1 8.0 8.5 6.0 10.5H3.1L1.6 9.0Z\"/>"
                    "<path fill=\"#ffffff\" d=\"M6.4 11.3H12.4V12.3H6.4Z\"/>");
    }

    juce::String faders (juce::uint32 colour)
    {
        const auto c = hex (colour);
        juce::String body;

        const float knobY[] = { 7.0f, 2.0f, 5.0f };

        for (int i = 0; i < 3; ++i)
        {
            const auto x = 1.5f + 5.0f * (float) i;
            body << "<rect fill=\"" << c << "\" x=\"" << x - 0.5f << "\" y=\"0\" width=\"1\" height=\"12\"/>"
                 << "<rect fill=\"" << c << "\" x=\"" << x - 1.5f << "\" y=\"" << knobY[i] << "\" width=\"3\" height=\"3\" rx=\"0.6\"/>";
        }

        return svg (13, 12, body);
    }

    juce::String folder()
    {
        return svg (15, 13,
                    "<path fill=\"#ffffff\" d=\"M0 1.5C0 0.7 0.6 0 1.4 0H5.3L7 1.8H13.6C14.4 1.8 15 2.5 15 3.3V11.6"
                    "C15 12.4 14.4 13 13.6 13H1.4C0.6 13 0 12.4 0 11.6Z\"/>");
    }

    juce::String floppyDisk()
    {
        return svg (14, 14,
                    "<path fill=\"#ffffff\" d=\"M0 1C0 0.4 0.4 0 1 0H11L14 3V13C14 13.6 13.6 14 13 14H1C0.4 14 0 13.6 0 13Z\"/>"
                    "<rect fill=\"#2f4855\" x=\"3\" y=\"1.2\" width=\"7\" height=\"3.6\"/>"
                    "<rect fill=\"#2f4855\" x=\"2.5\" y=\"8\" width=\"9\" height=\"4.8\" rx=\"0.5\"/>");
    }

    juce::String die (int pips)
    {
        // Pip centres on a 3 x 3 grid; three runs corner to corner, six in two columns.
        static const float grid[] = { 4.0f, 7.5f, 11.0f };
        juce::String body ("<rect fill=\"#ffffff\" x=\"0\" y=\"0\" width=\"15\" height=\"15\" rx=\"3\"/>");

        auto pip = [&body] (float x, float y)
        {
            body << "<circle fill=\"#2f4855\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"1.4\"/>";
        };

        if (pips == 3)
        {
            for (int i = 0; i < 3; ++i)
                pip (grid[i], grid[2 - i]);
        }
        else
        {
            for (int row = 0; row < 3; ++row)
            {
                pip (grid[0], grid[row]);
                pip (grid[2], grid[row]);
            }
        }

        return svg (15, 15, body);
    }

    juce::String exitArrow()
    {
        return svg (57, 57,
                    "<path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"5\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
                    "d=\"M24 5H9C6.8 5 5 6.8 5 9V48C5 50.2 6.8 52 9 52H24M22 28.5H51M40 17 51.5 28.5 40 40\"/>");
    }
}
