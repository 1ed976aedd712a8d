// The campaigns and tutorials the front end starts, in "Scripts\Campaigns\": the first side's two campaigns
// ("AUR\CampaignAUR.eco" and "AUR\CampaignAUR2.eco"), one campaign of each other side ("KOR\CampaignKOR.eco",
// "SEL\CampaignSEL.eco") and a tutorial of each side ("AUR\TutorialAUR.eco" and so on): each a sample campaign
// script under an identity of its own with a title and a description, so that the front end offers the first
// side's campaign choice and each entry opens its own first mission with its briefing.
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
// Eleven fixed letters, four zero bytes and the number fill the 16 bytes, so two identities differ
// only in their last byte. Each number in the table below must therefore be unique, and changing
// one gives that campaign a new identity.
plat::Guid CampaignGuid(uint8_t number)
{
    const uint8_t bytes[16] = {'V', 'A', 'N', 'T', 'C', 'A', 'M', 'P', 'A', 'U', 'R', 0, 0, 0, 0, number};
    return plat::Guid::FromBytes(bytes);
}
#endif

bool WriteCampaignChoice(const datakit::Context& ctx, std::string& error)
{
#ifdef VANTREL_HAVE_SCRIPTS
    // A row's title is a text key, not the text shown: AddCampaignChoiceTexts must hold the same
    // key, and that key with "Description" added. The script must match an embedded script's name
    // exactly, capitals included.
    const struct
    {
        const char* name;
        const char* title;
        uint8_t number;
        const char* script;
    } copies[] = {{"AUR\\CampaignAUR", "translateCampaignAUROutpostWatch", 1, "SampleCampaign"},
                  {"AUR\\CampaignAUR2", "translateCampaignAURFarFrontier", 2, "FrontierCampaign"},
                  {"KOR\\CampaignKOR", "translateCampaignKORIronRidge", 3, "KorvanCampaign"},
                  {"SEL\\CampaignSEL", "translateCampaignSELMoonfall", 4, "SeleniteCampaign"},
                  {"AUR\\TutorialAUR", "translateTutorialAURFirstSteps", 5, "TutorialCampaignAUR"},
                  {"KOR\\TutorialKOR", "translateTutorialKORFirstSteps", 6, "TutorialCampaignKOR"},
                  {"SEL\\TutorialSEL", "translateTutorialSELFirstSteps", 7, "TutorialCampaignSEL"}};
    for (const auto& copy : copies) {
        const SEmbeddedScript* campaign = nullptr;
        // The list ends at the entry whose name is null. The search runs on after a match, so the
        // last of several entries with one name would be taken.
        for (const SEmbeddedScript* s = kEmbeddedScripts; s->name != nullptr; ++s)
            if (std::strcmp(s->name, copy.script) == 0)
                campaign = s;
        if (!campaign) {
            error = std::string("the campaign script ") + copy.script + " is missing";
            return false;
        }
        DataFileHeader header;
        int32_t offset = 0;
        // The probe supplies the offset at which the script's body starts, so it has to run before
        // the offset is tested. An offset equal to the size passes and gives an empty body.
        if (ProbeDataFileHeader(campaign->bytes, campaign->size, header, offset) != HeaderProbe::Found || offset < 0 ||
            size_t(offset) > campaign->size) {
            error = std::string("the campaign script ") + copy.script + " has no header";
            return false;
        }
        // The new header takes only the tag from the script's own; title and identity come from
        // the row. The flags are worked out from the title and tag, so both must be set before
        // them.
        DataFileHeader own;
        own.title = copy.title;
        own.tag = header.tag;
        own.guid = CampaignGuid(copy.number);
        own.flags = MakeHeaderFlags(false, false, own.title, own.tag, true);
        std::vector<uint8_t> bytes = EncodeDataFileHeader(own);
        // Copying from the offset leaves the script's old header out; otherwise the file would
        // carry two, one behind the other.
        bytes.insert(bytes.end(), campaign->bytes + offset, campaign->bytes + campaign->size);
        // A failed write ends the step at once, and the files of earlier rows stay on disk.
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
    pairs.push_back({"translateCampaignAUROutpostWatch", "Outpost Watch"});
    // The description box breaks lines only at line feeds.
    pairs.push_back({"translateCampaignAUROutpostWatchDescription",
                     "Hold the outpost in the middle of\nthe valley against the three\nwarlords of its corners."});
    pairs.push_back({"translateCampaignAURFarFrontier", "The Far Frontier"});
    pairs.push_back({"translateCampaignAURFarFrontierDescription",
                     "Lead the first column across the\nfrontier and found a base in the\nopen land beyond it."});
    pairs.push_back({"translateCampaignKORIronRidge", "Iron Ridge"});
    pairs.push_back({"translateCampaignKORIronRidgeDescription",
                     "Hold the ridge outpost against\na column and a moon host that\nhave made common cause."});
    pairs.push_back({"translateCampaignSELMoonfall", "Moonfall"});
    pairs.push_back({"translateCampaignSELMoonfallDescription",
                     "Hold the outpost in the valley\nagainst the forges and the\ncolumn that close in on it."});
    // For "KOR" this gives translateTutorialKORFirstSteps and its description key, matching the
    // title in row 6 of the table.
    for (const char* race : {"AUR", "KOR", "SEL"}) {
        pairs.push_back({std::string("translateTutorial") + race + "FirstSteps", "First steps"});
        pairs.push_back({std::string("translateTutorial") + race + "FirstStepsDescription",
                         "Select, move and build on a\nquiet field, one step at a time."});
    }
    pairs.push_back({"translateCampaignMissionOutpost", "The outpost"});
    pairs.push_back({"translateCampaignMissionFrontier", "Across the frontier"});
    pairs.push_back({"translateCampaignMissionIronRidge", "The ridge outpost"});
    pairs.push_back({"translateCampaignMissionMoonfall", "The valley hold"});
    pairs.push_back({"translateCampaignMissionTutorial", "First steps"});
}

// The step is registered outside the script condition, so a build without scripts still has it and
// fails there with its message.
DATAKIT_STEP("campaign choice", 41, WriteCampaignChoice);
