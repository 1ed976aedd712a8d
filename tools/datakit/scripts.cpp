// The sample scripts: C sources in scripts/, compiled for the script processor by the build (clang, then
// ecolink) and carried in this program, written out as "Scripts\Campaigns\<name>.eco".
#include "datakit.h"
#include "embedded_scripts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool WriteScripts(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    for (const SEmbeddedScript* s = kEmbeddedScripts; s->name != nullptr; ++s)
        if (!datakit::WriteDataFile(ctx, std::string("Scripts\\Campaigns\\") + s->name + ".eco", s->bytes, s->size,
                                    error))
            return false;
    return true;
#else
    (void)ctx;
    error = "this datakit was built without clang, so it carries no scripts";
    return false;
#endif
}

} // namespace

DATAKIT_STEP("scripts", 40, WriteScripts);
