/*
 * Builds the filler table at compile time and stores it on request. Each index from 0 to 127
 * becomes a template argument whose upper bits pick the pixel format and whose low five bits pick
 * the flags. This decoding must mirror RasterizerTableIndex, or lookups would reach the wrong
 * filler.
 */
#include "raster/SpanFillers.h"

#include "raster/Rasterizer.h"

#include <utility>

namespace Orvo {

namespace {

template <int kFormatBlock>
struct FormatOfBlock;
template <>
struct FormatOfBlock<0> {
    using Type = PixelFormatArgb32;
};
template <>
struct FormatOfBlock<1> {
    using Type = PixelFormatRgb32;
};
template <>
struct FormatOfBlock<2> {
    using Type = PixelFormatRgb565;
};
template <>
struct FormatOfBlock<3> {
    using Type = PixelFormatRgb555;
};

// Member i of the family. Untextured members ignore the blended and filtered bits, so those
// share one instantiation.
template <std::size_t I>
constexpr TriangleSpanFunc MemberAt()
{
    using Format = typename FormatOfBlock<int(I >> 5)>::Type;
    // Index 0x59 has block 2, RGB565, and is textured, blended and filtered.
    constexpr bool kTextured = (I & kRasterTextured) != 0;
    constexpr bool kVertexColours = (I & kRasterVertexColours) != 0;
    constexpr bool kModulated = (I & kRasterModulated) != 0;
    if constexpr (kTextured)
        return &TriangleSpanVariant<Format, true, (I & kRasterBlended) != 0, kVertexColours, kModulated,
                                    (I & kRasterFiltered) != 0>;
    else
        return &TriangleSpanVariant<Format, false, false, kVertexColours, kModulated, false>;
}

// The fold expands to one assignment per index, so no slot stays null.
template <std::size_t... I>
void StoreMembers(std::index_sequence<I...>)
{
    ((RasterizerTable[I] = MemberAt<I>()), ...);
}

} // namespace

void InitRasterizerTable()
{
    StoreMembers(std::make_index_sequence<kRasterizerTableSize>());
}

} // namespace Orvo
