#include "resources/EmbeddedFonts.h"

#include "KelvoraFontData.h"

namespace EmbeddedFonts
{
    FontFile fileFor (Face face)
    {
        switch (face)
        {
            case Face::medium:            return { KelvoraFontData::NotoSansMedium_ttf, KelvoraFontData::NotoSansMedium_ttfSize };
            case Face::bold:              return { KelvoraFontData::NotoSansBold_ttf, KelvoraFontData::NotoSansBold_ttfSize };
            case Face::light:             return { KelvoraFontData::NotoSansLight_ttf, KelvoraFontData::NotoSansLight_ttfSize };
            case Face::roman:             return { KelvoraFontData::NotoSansRegular_ttf, KelvoraFontData::NotoSansRegular_ttfSize };
            case Face::simplifiedChinese: return { KelvoraFontData::NotoSansCJKscRegularSubset_otf, KelvoraFontData::NotoSansCJKscRegularSubset_otfSize };
            case Face::japanese:          return { KelvoraFontData::NotoSansCJKjpRegularSubset_otf, KelvoraFontData::NotoSansCJKjpRegularSubset_otfSize };
        }

        return {};
    }

    juce::Typeface::Ptr createTypeface (Face face)
    {
        auto file = fileFor (face);
        return juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);
    }
}
