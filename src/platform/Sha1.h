#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** SHA-1 as FIPS 180-4 defines it (JUCE has none), for inputs shorter than 2^29 bytes.
    Used for the device fingerprint, never for anything that must resist an attacker. */

/** One 64-byte block folded into the five state words. */
void sha1ProcessBlock (uint32_t state[5], const uint8_t block[64]);

/** The 20-byte digest of `numBytes` bytes (none when numBytes is not positive). */
void sha1Digest (const void* data, int numBytes, uint8_t result[20]);

/** 40 lowercase hexadecimal digits of the SHA-1 of the bytes. */
juce::String sha1HexOfBytes (const void* data, int numBytes);

/** 40 lowercase hexadecimal digits of the SHA-1 of the text's UTF-8 bytes, the text lower-cased first. */
juce::String sha1Hex (const juce::String& text);
