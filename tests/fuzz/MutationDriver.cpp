// A seeded mutation loop around the fuzz target, for compilers without libFuzzer and for
// CI: every seed is run as it is, then mutated copies (byte flips, inserts, deletes,
// repeats, splices and XML tokens that reach the parser's corners).
//   xml_fuzz_driver <corpus folder> <iterations> [seed]
#include <juce_core/juce_core.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
    const char* const tokens[] {
        "<", ">", "/>", "</", "<a>", "</a>", "<Kelvora ", "</Kelvora>", "<!--", "-->", "<![CDATA[", "]]>",
        "<?xml version=\"1.0\"?>", "<!DOCTYPE Kelvora [", "<!ENTITY e \"&e;&e;\">", "]>", "&", ";", "&#x", "&#",
        "&amp;", "&e;", "\"", "'", "=", "osc1On=\"", "nan", "inf", "-inf", "1e30", "-0", "\xef\xbb\xbf", "\xff\xfe",
        "\xc3", "\xe5\x90\x8d", "\0"
    };

    using Bytes = std::string;

    void mutate (Bytes& b, const std::vector<Bytes>& seeds, std::mt19937& random)
    {
        auto pick = [&] (size_t n) { return n == 0 ? size_t (0) : std::uniform_int_distribution<size_t> (0, n - 1) (random); };
        const auto operations = 1 + pick (8);

        for (size_t k = 0; k < operations; ++k)
        {
            switch (pick (7))
            {
                case 0: if (! b.empty()) b[pick (b.size())] ^= (char) (1 << pick (8)); break;
                case 1: b.insert (pick (b.size() + 1), 1, (char) pick (256)); break;
                case 2: if (! b.empty()) { auto at = pick (b.size()); b.erase (at, pick (b.size() - at) + 1); } break;
                case 3: if (! b.empty()) { auto at = pick (b.size()); auto len = pick (std::min<size_t> (64, b.size() - at)) + 1;
                                           auto piece = b.substr (at, len); for (auto n = pick (40); n > 0; --n) b.insert (at, piece); } break;
                case 4: { const std::string token (tokens[pick (std::size (tokens))]);
                          b.insert (pick (b.size() + 1), token.empty() ? std::string (1, '\0') : token); } break;
                case 5: { const auto& other = seeds[pick (seeds.size())];
                          if (! other.empty()) { auto from = pick (other.size()); b.insert (pick (b.size() + 1), other.substr (from, pick (other.size() - from) + 1)); } } break;
                default: b.resize (pick (b.size() + 1)); break;
            }
        }

        if (b.size() > 300 * 1024)
            b.resize (300 * 1024);
    }
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: xml_fuzz_driver <corpus folder> <iterations> [seed]\n";
        return 2;
    }

    std::vector<Bytes> seeds;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), false, "*", juce::File::findFiles))
    {
        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        seeds.emplace_back (static_cast<const char*> (data.getData()), data.getSize());
    }

    if (seeds.empty())
    {
        std::cerr << "no seeds in " << argv[1] << "\n";
        return 2;
    }

    const auto iterations = std::stoll (argv[2]);
    std::mt19937 random (argc > 3 ? (unsigned) std::stoul (argv[3]) : 20240613u);

    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (seed.data()), seed.size());

    for (long long i = 0; i < iterations; ++i)
    {
        auto input = seeds[(size_t) i % seeds.size()];
        mutate (input, seeds, random);
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
    }

    std::cout << "ran " << iterations + (long long) seeds.size() << " inputs without a fault\n";
    return 0;
}
