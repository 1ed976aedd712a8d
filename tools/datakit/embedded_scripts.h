// The compiled sample scripts this program carries: arrays written by the build (tools/ecolink), each ended by an
// entry without a name.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef VANTREL_HAVE_SCRIPTS
struct SEmbeddedScript
{
    const char* name;
    const uint8_t* bytes;
    size_t size;
};
extern const SEmbeddedScript kEmbeddedScripts[];
extern const SEmbeddedScript kEmbeddedUnitScripts[];
extern const SEmbeddedScript kEmbeddedAIScripts[];
extern const SEmbeddedScript kEmbeddedGameTypeScripts[];
extern const SEmbeddedScript kEmbeddedNetworkGameTypeScripts[];
#endif
