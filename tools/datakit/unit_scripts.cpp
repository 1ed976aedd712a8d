// The sample unit scripts: C sources in scripts/, compiled for the script processor by the build (clang, then
// ecolink) and carried in this program, written out as "Scripts\Units\<name>.eco". Each is given a title, the text
// the designer's script box and the change-script list show: untitled, a script is listed by its file's path.
#include "datakit.h"
#include "embedded_scripts.h"

#include "foundation/data_file_header.h"
#include "foundation/language_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A script's title key: the file's name without the table's digit ("DefaultBuilder1" -> the key of "DefaultBuilder").
std::string UnitScriptTitleKey(const std::string& file)
{
    std::string name = file;
    if (!name.empty() && name.back() >= '0' && name.back() <= '9' && name != "UnitOrders")
        name.pop_back();
    return "translateUnitScript" + name;
}

const std::pair<const char*, const char*> kUnitScriptTitles[] = {
    {"DefaultArmedGround", "Standard"},   {"DefaultUnarmed", "Standard"},
    {"DefaultResourceCarrier", "Standard"}, {"DefaultBuilder", "Builder"},
    {"DefaultHarvester", "Harvester"},    {"DefaultEquipmentCarrier", "Standard"},
    {"DefaultSapper", "Standard"},        {"DefaultSupplier", "Standard"},
    {"DefaultArmedFlier", "Standard"},    {"Platoon", "Platoon"},
    {"UnitOrders", "Spoken orders"},
};

bool WriteUnitScripts(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    for (const SEmbeddedScript* s = kEmbeddedUnitScripts; s->name != nullptr; ++s) {
        DataFileHeader header;
        int32_t offset = 0;
        if (ProbeDataFileHeader(s->bytes, s->size, header, offset) != HeaderProbe::Found || offset < 0 ||
            size_t(offset) > s->size) {
            error = std::string("the unit script ") + s->name + " has no header";
            return false;
        }
        header.title = UnitScriptTitleKey(s->name);
        header.flags = MakeHeaderFlags(false, false, header.title, header.tag, header.guid.has_value());
        std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
        bytes.insert(bytes.end(), s->bytes + offset, s->bytes + s->size);
        if (!datakit::WriteDataFile(ctx, std::string("Scripts\\Units\\") + s->name + ".eco", bytes, error))
            return false;
    }
    return true;
#else
    (void)ctx;
    error = "this datakit was built without clang, so it carries no unit scripts";
    return false;
#endif
}

} // namespace

void AddUnitScriptTexts(LanguagePairs& pairs)
{
    for (const auto& [name, title] : kUnitScriptTitles)
        pairs.emplace_back(std::string("translateUnitScript") + name, title);
}

DATAKIT_STEP("unit scripts", 40, WriteUnitScripts);
