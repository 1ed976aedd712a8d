// The first side's two campaigns, "Scripts\Campaigns\AUR\CampaignAUR.eco" with a title and a description and
// "AUR\CampaignAUR2.eco" without, both the sample campaign script under identities of their own, so that the
// front end offers its campaign choice in both of its forms.
#include "datakit.h"
#include "embedded_scripts.h"

#include "foundation/data_file_header.h"
#include "foundation/language_file.h"
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef VANTREL_HAVE_SCRIPTS
plat::Guid CampaignGuid(uint8_t number)
{
    const uint8_t bytes[16] = {'V', 'A', 'N', 'T', 'C', 'A', 'M', 'P', 'A', 'U', 'R', 0, 0, 0, 0, number};
    return plat::Guid::FromBytes(bytes);
}
#endif

bool WriteCampaignChoice(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    const SEmbeddedScript* campaign = nullptr;
    for (const SEmbeddedScript* s = kEmbeddedScripts; s->name != nullptr; ++s)
        if (std::strcmp(s->name, "SampleCampaign") == 0)
            campaign = s;
    if (!campaign) {
        error = "the sample campaign script is missing";
        return false;
    }
    DataFileHeader header;
    int32_t offset = 0;
    if (ProbeDataFileHeader(campaign->bytes, campaign->size, header, offset) != HeaderProbe::Found || offset < 0 ||
        size_t(offset) > campaign->size) {
        error = "the sample campaign script has no header";
        return false;
    }
    const struct
    {
        const char* name;
        const char* title;
        uint8_t number;
    } copies[] = {{"AUR\\CampaignAUR", "translateCampaignAURFrontier", 1}, {"AUR\\CampaignAUR2", "", 2}};
    for (const auto& copy : copies) {
        DataFileHeader own;
        own.title = copy.title;
        own.tag = header.tag;
        own.guid = CampaignGuid(copy.number);
        own.flags = MakeHeaderFlags(false, false, own.title, own.tag, true);
        std::vector<uint8_t> bytes = EncodeDataFileHeader(own);
        bytes.insert(bytes.end(), campaign->bytes + offset, campaign->bytes + campaign->size);
        if (!datakit::WriteDataFile(ctx, std::string("Scripts\\Campaigns\\") + copy.name + ".eco", bytes, error))
            return false;
    }
    return true;
#else
    (void)ctx;
    error = "this datakit was built without clang, so it carries no campaigns";
    return false;
#endif
}

} // namespace

void AddCampaignChoiceTexts(LanguagePairs& pairs)
{
    pairs.push_back({"translateCampaignAURFrontier", "Frontier"});
    pairs.push_back({"translateCampaignAURFrontierDescription", "Hold the outpost on the frontier."});
    pairs.push_back({"translateCampaignMissionOutpost", "The outpost"});
}

DATAKIT_STEP("campaign choice", 41, WriteCampaignChoice);
