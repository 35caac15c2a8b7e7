#include "resources/Pictures.h"
#include "resources/PictureCache.h"

#include <cmath>
#include <functional>

namespace Pictures
{
    namespace
    {
        // Clear of the keys Pictures.cpp uses (its base + fewer than 256).
        constexpr juce::int64 rewardsKeyBase = 0x4b656c766f7300;

        enum Key
        {
            levelKey = 0,                 // + level 0..3
            arrowDarkKey = 4, arrowLitKey,
            remakesListKey,
            signatureKey,
            artKey = 16,                  // + 0..2 by size
            badgeKey = 32                 // + (milestone index 0..2) * 3 + size index 0..2
        };

        juce::Image cached (int key, const std::function<juce::Image()>& draw)
        {
            return PictureCache::cached (rewardsKeyBase + key, draw);
        }

        using PictureCache::blank;
        using PictureCache::drawArrow;

        const juce::Colour lightBlue { 0xff40b9e5 }, darkPanel { 0xff2e3337 }, keyWhite { 0xffe8ecee },
                           keyBlack { 0xff1d2124 }, gold { 0xffe6c54e }, deepGold { 0xffa3851a };

        /** A keyboard of `whiteKeys` keys in `area`, black keys in the usual pattern. */
        void drawKeys (juce::Graphics& g, juce::Rectangle<float> area, int whiteKeys)
        {
            const auto keyWidth = area.getWidth() / (float) whiteKeys;

            for (int k = 0; k < whiteKeys; ++k)
            {
                auto key = juce::Rectangle<float> (area.getX() + (float) k * keyWidth, area.getY(), keyWidth, area.getHeight()).reduced (1.0f, 0.0f);
                g.setColour (keyWhite);
                g.fillRoundedRectangle (key, 2.5f);
            }

            for (int k = 0; k < whiteKeys - 1; ++k)
            {
                const auto inOctave = k % 7;

                if (inOctave == 2 || inOctave == 6)
                    continue;

                const auto x = area.getX() + (float) (k + 1) * keyWidth - keyWidth * 0.3f;
                g.setColour (keyBlack);
                g.fillRoundedRectangle (x, area.getY(), keyWidth * 0.6f, area.getHeight() * 0.6f, 1.5f);
            }
        }

        /** A keyboard that grows with the level; the higher levels get a synth body with knobs. */
        juce::Image drawLevelKeyboard (int level)
        {
            static const int widths[] = { 120, 176, 186, 186 }, heights[] = { 108, 108, 120, 146 };
            static const int keys[] = { 7, 10, 11, 12 };
            const auto width = (float) widths[level], height = (float) heights[level];

            auto image = blank (widths[level], heights[level]);
            juce::Graphics g (image);

            const auto bodyTop = level >= 2 ? height * 0.08f : height * 0.3f;
            const auto body = juce::Rectangle<float> (2.0f, bodyTop, width - 4.0f, height - bodyTop - 2.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5358), 0.0f, body.getY(), juce::Colour (0xff30373b), 0.0f, body.getBottom(), false));
            g.fillRoundedRectangle (body, 8.0f);
            g.setColour (lightBlue.withAlpha (0.8f));
            g.drawRoundedRectangle (body.reduced (1.0f), 8.0f, 2.0f);

            const auto keysTop = body.getBottom() - body.getHeight() * (level >= 2 ? 0.52f : 0.72f);
            drawKeys (g, { body.getX() + 8.0f, keysTop, body.getWidth() - 16.0f, body.getBottom() - keysTop - 8.0f }, keys[level]);

            // Knobs above the keys, one row more for each level from the second on.
            const int knobRows = juce::jmax (0, level - 1) + (level >= 1 ? 1 : 0);
            const auto rowHeight = (keysTop - body.getY() - 8.0f) / (float) juce::jmax (1, knobRows);

            for (int row = 0; row < knobRows; ++row)
            {
                const auto diameter = juce::jmin (rowHeight * 0.7f, 16.0f);
                const auto cy = body.getY() + 6.0f + rowHeight * ((float) row + 0.5f);
                const int count = (int) ((body.getWidth() - 16.0f) / (diameter * 2.0f));

                for (int k = 0; k < count; ++k)
                {
                    const auto cx = body.getX() + 8.0f + diameter * (2.0f * (float) k + 1.0f);
                    g.setColour (keyBlack);
                    g.fillEllipse (cx - diameter / 2, cy - diameter / 2, diameter, diameter);
                    g.setColour (lightBlue);
                    g.drawLine (cx, cy, cx + diameter * 0.35f * std::cos ((float) k), cy - diameter * 0.35f, 1.5f);
                }
            }

            return image;
        }

        /** The sidebar's remakes: group headers over rows of lessons, each with a title bar
            and three stars. */
        juce::Image drawRemakesList()
        {
            auto image = blank (291, 509);
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff262c2f));

            float y = 14.0f;
            int row = 0;

            for (int group = 0; group < 4; ++group)
            {
                g.setColour (juce::Colour (0xff343c41));
                g.fillRect (0.0f, y, 291.0f, 36.0f);
                g.setColour (lightBlue);
                g.fillEllipse (14.0f, y + 12.0f, 12.0f, 12.0f);
                g.setColour (juce::Colour (0xffd4d9da));
                g.fillRoundedRectangle (36.0f, y + 13.0f, 110.0f + 20.0f * (float) (group % 2), 10.0f, 5.0f);
                y += 44.0f;

                for (int lesson = 0; lesson < 3 && y < 490.0f; ++lesson, ++row)
                {
                    g.setColour (juce::Colour (0xffa4a8ab));
                    g.fillRoundedRectangle (36.0f, y + 8.0f, 120.0f + (float) ((row * 37) % 50), 8.0f, 4.0f);

                    for (int star = 0; star < 3; ++star)
                    {
                        juce::Path shape;
                        shape.addStar ({ 226.0f + 16.0f * (float) star, y + 12.0f }, 5, 3.0f, 6.5f);
                        g.setColour (star < (row % 4) ? lightBlue : juce::Colour (0xff41758a));
                        g.fillPath (shape);
                    }

                    y += 26.0f;
                }

                y += 8.0f;
            }

            return image;
        }

        /** A round badge: a ring in the milestone's colour, a ribbon and as many stars as
            milestones reached. Drawn in a 440-unit space and scaled to `size`. */
        juce::Image drawBadge (int milestoneIndex, int size)
        {
            static const juce::uint32 rings[] = { 0xff66bad9, 0xff9fd3a8, 0xffe6c54e };

            auto image = blank (size, size);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) size / 440.0f));

            const juce::Colour ring (rings[milestoneIndex]);

            juce::Path ribbon;
            ribbon.addTriangle (150.0f, 300.0f, 210.0f, 300.0f, 130.0f, 430.0f);
            ribbon.addTriangle (230.0f, 300.0f, 290.0f, 300.0f, 310.0f, 430.0f);
            g.setColour (ring.darker (0.4f));
            g.fillPath (ribbon);

            g.setGradientFill (juce::ColourGradient (ring.brighter (0.3f), 220.0f, 30.0f, ring.darker (0.5f), 220.0f, 370.0f, false));
            g.fillEllipse (50.0f, 20.0f, 340.0f, 340.0f);
            g.setColour (juce::Colour (0xff242f33));
            g.fillEllipse (80.0f, 50.0f, 280.0f, 280.0f);

            const int stars = milestoneIndex + 1;

            for (int k = 0; k < stars; ++k)
            {
                const auto x = 220.0f + 80.0f * ((float) k - (float) (stars - 1) / 2.0f);
                juce::Path star;
                star.addStar ({ x, 190.0f }, 5, 24.0f, 52.0f);
                g.setGradientFill (juce::ColourGradient (gold, x, 150.0f, deepGold, x, 240.0f, false));
                g.fillPath (star);
            }

            return image;
        }

        /** Overlapping rings and sine traces in the certificate's blues, drawn in the large
            artwork's space and scaled to the width asked for. */
        juce::Image drawCertificateArt (int width, int height)
        {
            auto image = blank (width, height);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) width / 1171.0f, (float) height / 1174.0f));

            for (int k = 0; k < 9; ++k)
            {
                const auto radius = 140.0f + 52.0f * (float) k;
                g.setColour (juce::Colour (0xff66bad9).withAlpha (0.35f - 0.03f * (float) k));
                g.drawEllipse (585.0f - radius, 587.0f - radius, radius * 2.0f, radius * 2.0f, 6.0f);
            }

            for (int trace = 0; trace < 4; ++trace)
            {
                juce::Path wave;
                const auto amplitude = 60.0f + 35.0f * (float) trace;
                const auto cycles = 2.0f + (float) trace;

                for (int x = 0; x <= 1171; x += 6)
                {
                    const auto y = 587.0f + amplitude * std::sin ((float) x / 1171.0f * cycles * juce::MathConstants<float>::twoPi + (float) trace);

                    if (x == 0)
                        wave.startNewSubPath ((float) x, y);
                    else
                        wave.lineTo ((float) x, y);
                }

                g.setColour (juce::Colour (trace % 2 == 0 ? 0xff40b9e5 : 0xffd4d9da).withAlpha (0.5f));
                g.strokePath (wave, juce::PathStrokeType (10.0f - 1.5f * (float) trace, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            return image;
        }

        /** Two loops and a long underline: the shape of a signature, and no one's. */
        juce::Image drawSignaturePlaceholder()
        {
            auto image = blank (802, 204);
            juce::Graphics g (image);

            juce::Path flourish;
            flourish.startNewSubPath (40.0f, 150.0f);
            flourish.cubicTo (120.0f, 20.0f, 200.0f, 20.0f, 180.0f, 130.0f);
            flourish.cubicTo (170.0f, 190.0f, 260.0f, 60.0f, 330.0f, 90.0f);
            flourish.cubicTo (400.0f, 120.0f, 420.0f, 30.0f, 500.0f, 60.0f);
            flourish.cubicTo (580.0f, 90.0f, 600.0f, 140.0f, 680.0f, 100.0f);
            flourish.startNewSubPath (60.0f, 178.0f);
            flourish.cubicTo (300.0f, 160.0f, 520.0f, 170.0f, 760.0f, 150.0f);

            g.setColour (juce::Colour (0xffd4d9da));
            g.strokePath (flourish, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            return image;
        }
    }

    juce::Image levelKeyboard (int level)
    {
        if (level < 0 || level > 3)
            return {};

        return cached (levelKey + level, [level] { return drawLevelKeyboard (level); });
    }

    juce::Image levelArrow (bool lit)
    {
        return lit ? cached (arrowLitKey, [] { return drawArrow (lightBlue); })
                   : cached (arrowDarkKey, [] { return drawArrow (juce::Colour (0xff4a5257)); });
    }

    juce::Image remakesList()           { return cached (remakesListKey, drawRemakesList); }
    juce::Image signaturePlaceholder()  { return cached (signatureKey, drawSignaturePlaceholder); }

    juce::Image milestoneBadge (int milestone, int size)
    {
        const int milestoneIndex = milestone == 2 ? 0 : milestone == 3 ? 1 : 2;
        const int sizeIndex = size <= 165 ? 0 : size <= 220 ? 1 : 2;
        static const int sizes[] = { 165, 220, 440 };

        return cached (badgeKey + milestoneIndex * 3 + sizeIndex,
                       [=] { return drawBadge (milestoneIndex, sizes[sizeIndex]); });
    }

    juce::Image certificateArt (int width)
    {
        static const int widths[] = { 732, 976, 1171 }, heights[] = { 734, 979, 1174 };
        const int index = width <= 732 ? 0 : width <= 976 ? 1 : 2;

        return cached (artKey + index, [index] { return drawCertificateArt (widths[index], heights[index]); });
    }
}
