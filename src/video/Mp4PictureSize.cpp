#include "video/Mp4PictureSize.h"

namespace
{
    struct Box
    {
        juce::int64 bodyStart = 0, end = 0;
        char type[5] {};
    };

    /** The box at the stream's position, which must lie wholly before `limit`. */
    bool readBox (juce::InputStream& in, juce::int64 limit, Box& box)
    {
        auto start = in.getPosition();

        if (limit - start < 8)
            return false;

        auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();
        in.read (box.type, 4);
        juce::int64 header = 8;

        if (size == 1)
        {
            size = in.readInt64BigEndian();
            header = 16;
        }
        else if (size == 0)
        {
            size = limit - start;   // runs to the end of its parent
        }

        if (size < header || size > limit - start)
            return false;

        box.bodyStart = start + header;
        box.end = start + size;
        return true;
    }

    bool is (const Box& box, const char* type)   { return std::memcmp (box.type, type, 4) == 0; }

    /** Width and height of a "tkhd" body; zero for a track without a picture. */
    juce::Rectangle<int> trackHeaderSize (juce::InputStream& in, const Box& box)
    {
        auto version = in.readByte();
        // flags, times, track id, reserved, duration; then reserved, layer, group, volume, matrix
        auto skip = 3 + (version == 1 ? 32 : 20) + 52;

        if (box.end - box.bodyStart < skip + 1 + 8)
            return {};

        in.setPosition (box.bodyStart + 1 + skip);
        auto width = (juce::uint32) in.readIntBigEndian() >> 16;
        auto height = (juce::uint32) in.readIntBigEndian() >> 16;
        return { 0, 0, (int) juce::jmin (width, 65535u), (int) juce::jmin (height, 65535u) };
    }

    /** Walks the children of [from, to) down moov > trak > tkhd. */
    juce::Rectangle<int> search (juce::InputStream& in, juce::int64 from, juce::int64 to, int depth, int& boxesLeft)
    {
        for (auto position = from; position < to && --boxesLeft > 0;)
        {
            Box box;

            if (! in.setPosition (position) || ! readBox (in, to, box))
                return {};

            if (depth == 0 && is (box, "moov"))
                return search (in, box.bodyStart, box.end, 1, boxesLeft);

            if (depth == 1 && is (box, "trak"))
            {
                auto size = search (in, box.bodyStart, box.end, 2, boxesLeft);

                if (! size.isEmpty())
                    return size;
            }

            if (depth == 2 && is (box, "tkhd"))
                return trackHeaderSize (in, box);

            position = box.end;
        }

        return {};
    }
}

namespace Mp4PictureSize
{
    juce::Rectangle<int> read (juce::InputStream& stream)
    {
        int boxesLeft = 10000;   // a hostile file cannot keep us walking
        return search (stream, stream.getPosition(), stream.getTotalLength(), 0, boxesLeft);
    }

    juce::Rectangle<int> read (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() ? read (stream) : juce::Rectangle<int>();
    }
}
