#include "platform/Sha1.h"

#include <gtest/gtest.h>

#include <string>

// Reference digests from FIPS 180-4's examples and from Python's hashlib.
TEST (Sha1, MatchesTheStandardDigests)
{
    struct Case { std::string message; const char* digest; };

    const Case cases[] = {
        { "",    "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        // Around the block edges: the length needs its own block from 56 bytes on.
        { std::string (55, 'a'),  "c1c8bbdc22796e28c0e15163d20899b65621d65a" },
        { std::string (56, 'a'),  "c2db330f6083854c99d4b5bfb6e8f29f201be699" },
        { std::string (63, 'a'),  "03f09f5b158a7a8cdad920bddc29b81c18a551f5" },
        { std::string (64, 'a'),  "0098ba824b5c16427bd7a1122a5a442a25ec644d" },
        { std::string (65, 'a'),  "11655326c708d70319be2610e8a57d9a5b959d3b" },
        { std::string (119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56" },
        { std::string (120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6" },
        { std::string (1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (sha1HexOfBytes (c.message.data(), (int) c.message.size()), juce::String (c.digest))
            << c.message.size() << " bytes";

        uint8_t digest[20];
        sha1Digest (c.message.data(), (int) c.message.size(), digest);
        EXPECT_EQ (juce::String::toHexString (digest, 20, 0), juce::String (c.digest));
    }
}

TEST (Sha1, HexLowerCasesTheTextAndHashesItsUtf8Bytes)
{
    EXPECT_EQ (sha1Hex ("ABC"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ (sha1Hex (juce::String::fromUTF8 ("H\xc3\xa9llo W\xc3\xb6rld")), "24e9f5c07847ff8a2a9fa77456655792f5bc7f9f");
    EXPECT_EQ (sha1Hex ({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST (Sha1, ANegativeCountHashesNothing)
{
    const char byte = 'x';
    EXPECT_EQ (sha1HexOfBytes (&byte, -1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}
