/*
 * Turns a result code into text by searching a table in order. Most rows come from the lists that
 * define the constants, so a code added there gets its name here too; the generic codes are
 * written out by hand.
 */
#include "platform/DXResult.h"

#include <cstdio>

namespace {

struct NamedResult {
    HRESULT code;
    const char* name;
};

// The generic COM codes have several SDK names; these are the ones reports have always shown.
#define ORVO_DX_NAME(name, number) {name, #name},
const NamedResult kNames[] = {
    {HRESULT(0x80004001u), "DDERR_UNSUPPORTED"},
    {HRESULT(0x80004002u), "DSERR_NOINTERFACE"},
    {HRESULT(0x80004005u), "DSERR_GENERIC"},
    {HRESULT(0x80040110u), "DSERR_NOAGGREGATION"},
    {HRESULT(0x800401F0u), "DDERR_NOTINITIALIZED"},
    {HRESULT(0x8007000Eu), "E_OUTOFMEMORY"},
    {HRESULT(0x80070057u), "DDERR_INVALIDPARAMS"},
    ORVO_DDRAW_RESULTS(ORVO_DX_NAME)
    ORVO_D3D_RESULTS(ORVO_DX_NAME)
    ORVO_DSOUND_RESULTS(ORVO_DX_NAME)
};
#undef ORVO_DX_NAME

} // namespace

std::string DXResultName(HRESULT hr)
{
    for (const NamedResult& entry : kNames) {
        if (entry.code == hr)
            return entry.name;
    }
    char text[16];
    // Zero has no row, so DD_OK comes out as "0".
    std::snprintf(text, sizeof(text), "%x", unsigned(uint32_t(hr)));
    return text;
}
