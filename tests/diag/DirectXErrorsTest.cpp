/*
 * Checks the lookup from an HRESULT to its text with a table of raw codes, named or not, and then
 * with the shared constants, so that a constant whose value strays from the table shows up.
 */
#include <gtest/gtest.h>

#include "diag/DirectXErrors.h"

namespace DirectXErrorsTest {

using Orvo::GetDirectXErrorString;

TEST(DirectXErrors, NamesKnownCodesAndFormatsTheRestAsHex)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
    // One value can have names in several DirectX parts, but the lookup gives a single one, so
    // each row holds the name it settles on. Codes without a name come back as lower-case hex with
    // no prefix and no leading zeros: 0x887A0001 gives "887a0001" and 0 gives "0".
    const Case cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        // Group edges.
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        // Codes from the middle of each group.
        {0x88760091u, "DDERR_INVALIDPIXELFORMAT"},
        {0x88760219u, "DDERR_VERTICALBLANKINPROGRESS"},
        {0x88760800u, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760821u, "D3DERR_CONFLICTINGRENDERSTATE"},
        {0x88780064u, "DSERR_BADFORMAT"},
        // Numbers the SDK has but that carry no name here, and other facilities.
        {0x88760242u, "88760242"},
        {0x88760825u, "88760825"},
        {0x00000000u, "0"},
        {0x88760001u, "88760001"},
        {0x887A0001u, "887a0001"},
        {0x00000001u, "1"},
        {0xFFFFFFFFu, "ffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // HRESULT is signed, so codes from 0x80000000 up become negative in this cast. 0xFFFFFFFF
        // goes in as -1 and must still come out as "ffffffff".
        EXPECT_EQ(GetDirectXErrorString(HRESULT(c.code)), c.text);
    }
}

TEST(DirectXErrors, NamedCodesMatchTheSharedConstants)
{
    // Unlike the table above, these go through the names callers use, so they fail if a constant
    // is defined with another value than the lookup expects.
    EXPECT_EQ(GetDirectXErrorString(DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_EQ(GetDirectXErrorString(D3DERR_TEXTURE_BADSIZE), "D3DERR_TEXTURE_BADSIZE");
    EXPECT_EQ(GetDirectXErrorString(DDERR_OUTOFVIDEOMEMORY), "DDERR_OUTOFVIDEOMEMORY");
    // The DirectSound and DirectDraw names of one generic code resolve to the listed one.
    EXPECT_EQ(GetDirectXErrorString(DDERR_GENERIC), "DSERR_GENERIC");
}

}  // namespace DirectXErrorsTest
