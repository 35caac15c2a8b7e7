#include "platform/Sha1.h"

namespace
{
    uint32_t rotateLeft (uint32_t value, int bits) noexcept
    {
        return (value << bits) | (value >> (32 - bits));
    }

    void writeBigEndian64 (uint8_t* target, uint64_t value) noexcept
    {
        for (int i = 7; i >= 0; --i, value >>= 8)
            target[i] = (uint8_t) (value & 0xff);
    }
}

void sha1ProcessBlock (uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];

    for (int i = 0; i < 16; ++i)
        w[i] = ((uint32_t) block[i * 4] << 24) | ((uint32_t) block[i * 4 + 1] << 16)
             | ((uint32_t) block[i * 4 + 2] << 8) | (uint32_t) block[i * 4 + 3];

    for (int i = 16; i < 80; ++i)
        w[i] = rotateLeft (w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    auto a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;

        if (i < 20)      { f = (b & c) | (~b & d);          k = 0x5a827999; }
        else if (i < 40) { f = b ^ c ^ d;                   k = 0x6ed9eba1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8f1bbcdc; }
        else             { f = b ^ c ^ d;                   k = 0xca62c1d6; }

        const auto next = rotateLeft (a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft (b, 30);
        b = a;
        a = next;
    }

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha1Digest (const void* data, int numBytes, uint8_t result[20])
{
    uint32_t state[5] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0 };

    const auto* bytes = static_cast<const uint8_t*> (data);
    const auto length = (size_t) juce::jmax (0, numBytes);
    size_t offset = 0;

    for (; offset + 64 <= length; offset += 64)
        sha1ProcessBlock (state, bytes + offset);

    // The tail, the 0x80 marker, zeros and the length in bits: one block, or two
    // when fewer than nine bytes are left for the marker and the length.
    uint8_t tail[128] = {};
    const auto remaining = length - offset;

    if (remaining > 0)
        std::memcpy (tail, bytes + offset, remaining);

    tail[remaining] = 0x80;
    const size_t tailSize = remaining + 9 <= 64 ? 64 : 128;
    writeBigEndian64 (tail + tailSize - 8, (uint64_t) length * 8);

    for (size_t block = 0; block < tailSize; block += 64)
        sha1ProcessBlock (state, tail + block);

    for (int i = 0; i < 5; ++i)
        for (int byte = 0; byte < 4; ++byte)
            result[i * 4 + byte] = (uint8_t) (state[i] >> (24 - 8 * byte));
}

juce::String sha1HexOfBytes (const void* data, int numBytes)
{
    uint8_t digest[20];
    sha1Digest (data, numBytes, digest);
    return juce::String::toHexString (digest, 20, 0);
}

juce::String sha1Hex (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    return sha1HexOfBytes (lower.toRawUTF8(), (int) lower.getNumBytesAsUTF8());
}
