// The sample computer-player scripts and game types: C sources in scripts/, compiled for the script processor by
// the build (clang, then ecolink) and carried in this program, written out as "Scripts\AIPlayers\<name>.eco" and
// "Scripts\GameTypes\Single\<name>.eco" (the game types of games against the computer).
#include "datakit.h"
#include "embedded_scripts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool WriteAIScripts(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    for (const SEmbeddedScript* s = kEmbeddedAIScripts; s->name != nullptr; ++s)
        if (!datakit::WriteDataFile(ctx, std::string("Scripts\\AIPlayers\\") + s->name + ".eco", s->bytes, s->size,
                                    error))
            return false;
    return true;
#else
    (void)ctx;
    error = "this datakit was built without clang, so it carries no computer-player scripts";
    return false;
#endif
}

bool WriteGameTypeScripts(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    for (const SEmbeddedScript* s = kEmbeddedGameTypeScripts; s->name != nullptr; ++s)
        if (!datakit::WriteDataFile(ctx, std::string("Scripts\\GameTypes\\Single\\") + s->name + ".eco", s->bytes,
                                    s->size, error))
            return false;
    return true;
#else
    (void)ctx;
    error = "this datakit was built without clang, so it carries no game types";
    return false;
#endif
}

} // namespace

DATAKIT_STEP("computer-player scripts", 40, WriteAIScripts);
DATAKIT_STEP("game types", 40, WriteGameTypeScripts);
