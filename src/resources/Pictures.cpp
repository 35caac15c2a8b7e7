#include "resources/Pictures.h"
#include "resources/PictureCache.h"
#include "resources/EmbeddedFonts.h"

#include <cmath>
#include <functional>

namespace Pictures
{
    namespace
    {
        // Keys in the framework's image cache; far from the small hash codes that
        // ImageCache::getFromMemory derives from data addresses.
        constexpr juce::int64 cacheKeyBase = 0x4b656c766f7200;

        enum Key
        {
            tickOnKey, tickOffKey, thumbKey, wordmarkKey, lockKey, emailKey, emblemKey, arrowKey,
            trashKey, trashLitKey, pauseKey, resumeKey,
            trackKey,                     // + mark 0..3
            wheelKey = trackKey + 4       // + frame index
        };

        juce::Image cached (int key, const std::function<juce::Image()>& draw)
        {
            return PictureCache::cached (cacheKeyBase + key, draw);
        }

        using PictureCache::blank;
        using PictureCache::drawArrow;

        juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
        {
            return juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false);
        }

        const juce::Colour lightGrey { 0xffd4d9da };

        juce::Image drawTick (bool on)
        {
            auto image = blank (16, 16);
            juce::Graphics g (image);
            auto disc = juce::Rectangle<float> (16.0f, 16.0f).reduced (1.5f);

            if (on)
            {
                g.setGradientFill (vertical (juce::Colour (0xffc3c8cb), juce::Colour (0xff9aa1a6), disc));
                g.fillEllipse (disc);
            }
            else
            {
                g.setColour (juce::Colour (0xffa7adb1));
                g.drawEllipse (disc.reduced (0.75f), 1.5f);
            }

            return image;
        }

        juce::Image drawThumb()
        {
            auto image = blank (170, 183);
            juce::Graphics g (image);
            auto body = juce::Rectangle<float> (170.0f, 183.0f).reduced (8.0f);

            // A soft shadow under the block lifts it off the track.
            juce::Path outline;
            outline.addRoundedRectangle (body, 22.0f);
            juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 }).drawForPath (g, outline);

            g.setGradientFill (vertical (juce::Colour (0xff5a6368), juce::Colour (0xff262b2f), body));
            g.fillPath (outline);

            g.setColour (juce::Colour (0xff7d878c));
            g.strokePath (outline, juce::PathStrokeType (3.0f));

            // The groove: a dark cut with a light lower lip.
            auto groove = juce::Rectangle<float> (body.getX() + 14.0f, body.getCentreY() - 7.0f, body.getWidth() - 28.0f, 10.0f);
            g.setColour (juce::Colour (0xff121517));
            g.fillRoundedRectangle (groove, 5.0f);
            g.setColour (lightGrey.withAlpha (0.85f));
            g.fillRoundedRectangle (groove.withY (groove.getBottom() + 1.0f).withHeight (4.0f), 2.0f);
            return image;
        }

        void drawPlainTrack (juce::Graphics& g, juce::Rectangle<float> area)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c2023), area.getX(), 0.0f,
                                                     juce::Colour (0xff30363a), area.getRight(), 0.0f, false));
            g.fillRoundedRectangle (area, area.getWidth() * 0.5f);
            g.setColour (juce::Colour (0xff0e1012));
            g.fillRoundedRectangle (area.withSizeKeepingCentre (3.0f, area.getHeight() - 14.0f), 1.5f);
        }

        juce::Image drawTrack (int mark)
        {
            if (mark == 0)
            {
                auto image = blank (15, 302);
                juce::Graphics g (image);
                drawPlainTrack (g, image.getBounds().toFloat());
                return image;
            }

            static const juce::uint32 edges[] = { 0, 0xff71dd36, 0xffd22e2e, 0xffffa33f };
            static const int widths[] = { 0, 28, 27, 28 };
            const juce::Colour edge (edges[mark]);

            auto image = blank (widths[mark], 316);
            juce::Graphics g (image);
            auto outer = image.getBounds().toFloat().reduced (1.5f);

            g.setColour (edge.withAlpha (0.3f));
            g.fillRoundedRectangle (outer, outer.getWidth() * 0.5f);
            g.setColour (edge);
            g.drawRoundedRectangle (outer, outer.getWidth() * 0.5f, 3.0f);
            drawPlainTrack (g, image.getBounds().toFloat().withSizeKeepingCentre (15.0f, 302.0f));
            return image;
        }

        juce::Image drawWheel (int index)
        {
            constexpr float width = 109.0f, height = 222.0f;
            auto image = blank ((int) width, (int) height);
            juce::Graphics g (image);

            // The slot the wheel sits in.
            auto slot = juce::Rectangle<float> (width, height).reduced (2.0f);
            g.setGradientFill (vertical (juce::Colour (0xff15181a), juce::Colour (0xff2b3135), slot));
            g.fillRoundedRectangle (slot, 16.0f);
            g.setColour (juce::Colour (0xff4a5257));
            g.drawRoundedRectangle (slot, 16.0f, 2.0f);

            // The wheel, seen edge-on: a cylinder lit from the front.
            auto wheel = slot.reduced (13.0f, 10.0f);
            juce::ColourGradient shade (juce::Colour (0xff0f1113), 0.0f, wheel.getY(),
                                        juce::Colour (0xff0f1113), 0.0f, wheel.getBottom(), false);
            shade.addColour (0.5, juce::Colour (0xff687278));
            g.setGradientFill (shade);
            g.fillRoundedRectangle (wheel, 6.0f);

            // Turned through 100 degrees from fully down to fully up.
            const auto travel = juce::degreesToRadians (100.0f);
            const auto turn = ((float) index / (float) (numWheelFrames - 1) - 0.5f) * travel;
            const auto radius = wheel.getHeight() * 0.5f;
            const auto centreY = wheel.getCentreY();

            // Grip ridges every 12 degrees; only the front half shows, squeezed towards the rims.
            for (int ridge = 0; ridge < 30; ++ridge)
            {
                const auto angle = juce::degreesToRadians ((float) ridge * 12.0f) + turn;
                const auto facing = std::cos (angle);

                if (facing < 0.08f)
                    continue;

                const auto y = centreY - radius * std::sin (angle);
                g.setColour (juce::Colour (0xff0b0d0e).withAlpha (0.25f + 0.5f * facing));
                g.fillRect (juce::Rectangle<float> (wheel.getX() + 2.0f, y - 1.6f * facing, wheel.getWidth() - 4.0f, 3.2f * facing));
            }

            // The position mark turns with the wheel.
            const auto markFacing = std::cos (turn);
            const auto markY = centreY - radius * std::sin (turn);
            g.setColour (juce::Colour (0xff5cc6ed).withAlpha (0.4f + 0.6f * markFacing));
            g.fillRoundedRectangle (juce::Rectangle<float> (wheel.getX() + 1.0f, markY - 4.0f * markFacing,
                                                            wheel.getWidth() - 2.0f, 8.0f * markFacing), 2.0f);
            return image;
        }

        juce::Image drawWordmark()
        {
            auto image = blank (1090, 102);
            juce::Graphics g (image);
            auto font = juce::Font (EmbeddedFonts::createTypeface (EmbeddedFonts::Face::bold)).withHeight (118.0f);
            font.setExtraKerningFactor (0.22f);
            g.setFont (font);
            g.setColour (juce::Colour (0xff8e969b));
            g.drawFittedText ("KELVORA", image.getBounds(), juce::Justification::centred, 1, 1.0f);
            return image;
        }

        juce::Image drawLock()
        {
            auto image = blank (48, 54);
            juce::Graphics g (image);

            juce::Path shackle;
            shackle.startNewSubPath (12.0f, 26.0f);
            shackle.lineTo (12.0f, 15.0f);
            shackle.addCentredArc (24.0f, 15.0f, 12.0f, 12.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                                   juce::MathConstants<float>::halfPi);
            shackle.lineTo (36.0f, 26.0f);
            g.setColour (lightGrey);
            g.strokePath (shackle, juce::PathStrokeType (5.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            juce::Path body;
            body.addRoundedRectangle (juce::Rectangle<float> (4.0f, 24.0f, 40.0f, 29.0f), 5.0f);
            juce::Path keyhole;
            keyhole.addEllipse (20.0f, 31.0f, 8.0f, 8.0f);
            keyhole.addRectangle (22.5f, 36.0f, 3.0f, 9.0f);
            body.addPath (keyhole);
            body.setUsingNonZeroWinding (false);
            g.fillPath (body);
            return image;
        }

        juce::Image drawTrashCan (juce::Colour colour)
        {
            auto image = blank (95, 127);
            juce::Graphics g (image);
            g.setColour (colour);
            g.fillRoundedRectangle (33.0f, 2.0f, 29.0f, 12.0f, 4.0f);
            g.fillRoundedRectangle (4.0f, 12.0f, 87.0f, 12.0f, 4.0f);

            juce::Path can;
            can.startNewSubPath (12.0f, 32.0f);
            can.lineTo (83.0f, 32.0f);
            can.lineTo (77.0f, 124.0f);
            can.lineTo (18.0f, 124.0f);
            can.closeSubPath();

            for (float x : { 31.0f, 45.0f, 59.0f })
                can.addRoundedRectangle (x, 44.0f, 5.0f, 66.0f, 2.5f);

            can.setUsingNonZeroWinding (false);
            g.fillPath (can);
            return image;
        }

        juce::Image drawPause()
        {
            auto image = blank (24, 28);
            juce::Graphics g (image);
            g.setColour (lightGrey);
            g.fillRoundedRectangle (2.0f, 0.0f, 7.0f, 28.0f, 2.0f);
            g.fillRoundedRectangle (15.0f, 0.0f, 7.0f, 28.0f, 2.0f);
            return image;
        }

        juce::Image drawResume()
        {
            auto image = blank (24, 28);
            juce::Graphics g (image);
            juce::Path triangle;
            triangle.addTriangle (2.0f, 0.0f, 24.0f, 14.0f, 2.0f, 28.0f);
            g.setColour (lightGrey);
            g.fillPath (triangle);
            return image;
        }

        juce::Image drawEmailIcon()
        {
            auto image = blank (80, 56);
            juce::Graphics g (image);
            auto area = image.getBounds().toFloat().reduced (3.0f);

            g.setColour (lightGrey);
            g.drawRoundedRectangle (area, 5.0f, 5.0f);

            juce::Path flap;
            flap.startNewSubPath (area.getX() + 3.0f, area.getY() + 4.0f);
            flap.lineTo (area.getCentreX(), area.getCentreY() + 4.0f);
            flap.lineTo (area.getRight() - 3.0f, area.getY() + 4.0f);
            g.strokePath (flap, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            return image;
        }

        // A wide ring around a three-cycle wave: only its upper left shows, behind the
        // user window's lower right corner, so it is drawn faint and large.
        juce::Image drawEmblem()
        {
            auto image = blank (1952, 1957);
            juce::Graphics g (image);
            const auto area = image.getBounds().toFloat().reduced (40.0f);
            const auto centre = area.getCentre();

            g.setColour (juce::Colour (0x26d4d9da));
            g.drawEllipse (area, 90.0f);
            g.drawEllipse (area.reduced (260.0f), 36.0f);

            juce::Path wave;
            const auto left = area.getX() + 330.0f, width = area.getWidth() - 660.0f;
            wave.startNewSubPath (left, centre.y);

            for (int i = 1; i <= 240; ++i)
            {
                const auto t = (float) i / 240.0f;
                wave.lineTo (left + t * width, centre.y - 300.0f * std::sin (t * 3.0f * juce::MathConstants<float>::twoPi));
            }

            g.setColour (juce::Colour (0x3366bad9));
            g.strokePath (wave, juce::PathStrokeType (70.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            return image;
        }
    }

    juce::Image tickOn()        { return cached (tickOnKey, [] { return drawTick (true); }); }
    juce::Image tickOff()       { return cached (tickOffKey, [] { return drawTick (false); }); }
    juce::Image faderThumb()    { return cached (thumbKey, drawThumb); }
    juce::Image wordmark()      { return cached (wordmarkKey, drawWordmark); }
    juce::Image keyboardLock()  { return cached (lockKey, drawLock); }
    juce::Image emailIcon()     { return cached (emailKey, drawEmailIcon); }
    juce::Image emblem()        { return cached (emblemKey, drawEmblem); }
    juce::Image arrow()         { return cached (arrowKey, [] { return drawArrow (lightGrey); }); }
    juce::Image pauseIcon()     { return cached (pauseKey, drawPause); }
    juce::Image resumeIcon()    { return cached (resumeKey, drawResume); }

    juce::Image trashCan (bool highlighted)
    {
        return highlighted ? cached (trashLitKey, [] { return drawTrashCan (juce::Colours::white); })
                           : cached (trashKey, [] { return drawTrashCan (lightGrey); });
    }

    juce::Image faderTrack (int mark)
    {
        if (mark < 0 || mark > 3)
            return {};

        return cached (trackKey + mark, [mark] { return drawTrack (mark); });
    }

    juce::Image wheelFrame (int index)
    {
        index = juce::jlimit (0, numWheelFrames - 1, index);
        return cached (wheelKey + index, [index] { return drawWheel (index); });
    }
}
