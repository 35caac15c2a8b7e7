#include "platform/XmlFiles.h"

#include <cstring>
#include <string>

namespace XmlFiles
{
    namespace
    {
        bool startsWith (const char* p, const char* end, const char* prefix)
        {
            const auto length = std::strlen (prefix);
            return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
        }

        /** Where `token` begins at or after p; null when it does not occur. */
        const char* find (const char* p, const char* end, const char* token)
        {
            const auto length = std::strlen (token);

            for (; (size_t) (end - p) >= length; ++p)
                if (std::memcmp (p, token, length) == 0)
                    return p;

            return nullptr;
        }

        bool isSpace (char c)
        {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n';
        }

        /** The end of the reference that starts at `p` ('&'), or null when it is not one of
            the five predefined entities or a character reference to a real character.
            JUCE's parser reads an unknown reference that starts with '<' as markup from a
            temporary string, past that string's end, and a cut-off "&#x" past the text's. */
        const char* skipReference (const char* p, const char* end)
        {
            auto semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));

            if (semicolon == nullptr || semicolon - p > 12)
                return nullptr;

            const std::string name (p + 1, semicolon);

            for (auto known : { "amp", "lt", "gt", "quot", "apos" })
                if (name == known)
                    return semicolon + 1;

            if (name.size() < 2 || name[0] != '#')
                return nullptr;

            const bool hex = name[1] == 'x';
            const auto digits = name.substr (hex ? 2 : 1);
            long long code = 0;

            if (digits.empty())
                return nullptr;

            for (auto c : digits)
            {
                const int value = (c >= '0' && c <= '9') ? c - '0'
                                : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;

                if (value < 0)
                    return nullptr;

                code = code * (hex ? 16 : 10) + value;
            }

            const bool isCharacter = code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
            return isCharacter ? semicolon + 1 : nullptr;
        }

        const char* skipSpace (const char* p, const char* end)
        {
            while (p < end && isSpace (*p))
                ++p;

            return p;
        }

        bool isNameStart (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        }

        /** Past an element or attribute name. Our formats use ASCII names only, and JUCE
            asserts on names its own tokenizer lets through (a leading digit, say). */
        const char* skipName (const char* p, const char* end)
        {
            if (p == end || ! isNameStart (*p))
                return nullptr;

            while (p < end && (isNameStart (*p) || (*p >= '0' && *p <= '9') || *p == '-' || *p == '.'))
                ++p;

            return p;
        }

        /** Past a quoted attribute value whose references are all sound; null otherwise. */
        const char* skipValue (const char* p, const char* end)
        {
            if (p == end || (*p != '"' && *p != '\''))
                return nullptr;

            auto close = static_cast<const char*> (std::memchr (p + 1, *p, (size_t) (end - p - 1)));

            if (close == nullptr)
                return nullptr;

            for (auto v = p + 1; v < close;)
            {
                if (*v != '&')
                {
                    ++v;
                    continue;
                }

                v = skipReference (v, close);

                if (v == nullptr)
                    return nullptr;
            }

            return close + 1;
        }
    }

    Problem checkStructure (const juce::String& text, juce::int64 maxBytes)
    {
        if ((juce::int64) text.getNumBytesAsUTF8() > maxBytes)
            return Problem::tooLarge;

        // Every character that shapes the tree is ASCII, so the UTF-8 bytes can be
        // walked directly. The parser stops at the first zero, and so do we.
        const char* p = text.toRawUTF8();
        const char* const end = p + std::strlen (p);

        int depth = 0;
        bool rootSeen = false, rootClosed = false;

        while (p < end)
        {
            if (*p != '<')
            {
                // Only whitespace stands outside the root.
                if (depth == 0 && ! isSpace (*p))
                    return Problem::malformed;

                if (*p == '&')
                {
                    p = skipReference (p, end);

                    if (p == nullptr)
                        return Problem::malformed;

                    continue;
                }

                ++p;
                continue;
            }

            if (startsWith (p, end, "<!--"))
            {
                auto close = find (p + 4, end, "-->");

                if (close == nullptr)
                    return Problem::malformed;

                p = close + 3;
                continue;
            }

            if (startsWith (p, end, "<![CDATA["))
            {
                auto close = find (p + 9, end, "]]>");

                if (depth == 0 || close == nullptr)
                    return Problem::malformed;

                p = close + 3;
                continue;
            }

            if (startsWith (p, end, "<!"))
                return Problem::declaration;

            if (startsWith (p, end, "<?"))
            {
                auto close = find (p + 2, end, "?>");

                // Inside an element, JUCE's parser skips a processing instruction and then
                // steps back before it, for ever, when text follows.
                if (close == nullptr || depth > 0)
                    return Problem::malformed;

                p = close + 2;
                continue;
            }

            if (startsWith (p, end, "</"))
            {
                auto close = find (p + 2, end, ">");

                if (depth == 0 || close == nullptr)
                    return Problem::malformed;

                p = close + 1;

                if (--depth == 0)
                    rootClosed = true;

                continue;
            }

            // An opening tag: a name, then name="value" pairs, then '>' or '/>'.
            if (rootClosed)
                return Problem::malformed;

            auto q = skipName (skipSpace (p + 1, end), end);
            bool selfClosing = false;

            while (q != nullptr)
            {
                q = skipSpace (q, end);

                if (q == end)
                    return Problem::malformed;

                if (*q == '>')
                    break;

                if (*q == '/')
                {
                    selfClosing = true;
                    q = (q + 1 < end && q[1] == '>') ? q + 1 : nullptr;
                    break;
                }

                q = skipName (q, end);
                q = q != nullptr ? skipSpace (q, end) : nullptr;

                if (q == nullptr || q == end || *q != '=')
                    return Problem::malformed;

                q = skipValue (skipSpace (q + 1, end), end);
            }

            if (q == nullptr)
                return Problem::malformed;

            rootSeen = true;

            if (selfClosing)
            {
                if (depth == 0)
                    rootClosed = true;
            }
            else if (++depth > maxDepth)
            {
                return Problem::tooDeep;
            }

            p = q + 1;
        }

        return rootSeen && rootClosed && depth == 0 ? Problem::none : Problem::malformed;
    }

    Parsed parseText (const juce::String& original, juce::int64 maxBytes)
    {
        // A byte order mark that came through as a character is not part of the document.
        const auto text = original.startsWithChar (0xfeff) ? original.substring (1) : original;
        Parsed result;
        result.problem = checkStructure (text, maxBytes);

        if (result.problem != Problem::none)
            return result;

        juce::XmlDocument document (text);
        auto xml = document.getDocumentElement();

        // The parser carries on past some errors (a bad escape, a cut-off tail) and
        // hands back what it has: only a clean parse counts.
        if (xml == nullptr || document.getLastParseError().isNotEmpty())
        {
            result.problem = Problem::malformed;
            return result;
        }

        result.xml = std::move (xml);
        return result;
    }

    bool readText (const juce::File& file, juce::int64 maxBytes, juce::String& text, Problem& problem)
    {
        if (file == juce::File() || ! file.existsAsFile())
        {
            problem = Problem::missing;
            return false;
        }

        if (file.getSize() > maxBytes)
        {
            problem = Problem::tooLarge;
            return false;
        }

        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            problem = Problem::unreadable;
            return false;
        }

        // The size may have changed since it was looked at: never read past the limit.
        juce::MemoryBlock data;

        if (in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
        {
            problem = Problem::tooLarge;
            return false;
        }

        text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
        problem = Problem::none;
        return true;
    }

    Parsed read (const juce::File& file, juce::int64 maxBytes)
    {
        Parsed result;
        juce::String text;

        if (! readText (file, maxBytes, text, result.problem))
            return result;

        return parseText (text, maxBytes);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, juce::int64 maxBytes)
    {
        return read (file, maxBytes).xml;
    }
}
