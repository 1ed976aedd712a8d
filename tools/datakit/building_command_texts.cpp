// The texts of a building's command panel: each entry's name ("translateCommand" and its label) and the line
// that describes it ("translateCommand", the label and "Description"). A name stands on a command button, whose
// width the language's "translateInterfaceButtonWidth" gives: the names are short enough that a building's
// buttons stand in two columns at 640 by 480; the description says the rest.
#include "foundation/language_file.h"

#include <string>

// Appends to the caller's list, in table order, one pair for each entry's name and a second for
// its description where the table gives one. Pairs already in the list are neither searched nor
// replaced, so a second call would append the same keys again. No label occurs twice in the table,
// so one call makes no duplicate keys of its own.
void AddBuildingCommandTexts(LanguagePairs& pairs)
{
    // One table row. The members are filled by position, so their order here must match the order
    // of the strings in the rows below.
    struct Command
    {
        // Goes into the key unchanged, spelling and capitals included: altering a letter here
        // makes a different key, whereas the name and description can be reworded without touching
        // any key.
        const char* label;
        const char* name;
        const char* description; // none where another list already has it
    };
    // Settings with several states have a row for each state: the names differ, while the
    // description is repeated because it tells what the setting does. PowerOn and PowerOff, for
    // example, share one description, so a change of wording belongs in both rows. The longest
    // names have 16 characters, such as "Ask for supplies"; a longer one needs checking against
    // the button width.
    static const Command kCommands[] = {
        {"Attack", "Attack", nullptr},
        {"Autodestruction", "Self-destruct", "Destroy the building after a countdown"},
        {"PowerOn", "Power on", "Switch the building's power"},
        {"PowerOff", "Power off", "Switch the building's power"},
        {"LightAuto", "Lights: auto", "Change how the lights are used"},
        {"LightOff", "Lights: off", "Change how the lights are used"},
        {"LightOn", "Lights: on", "Change how the lights are used"},
        {"ChangeWeapon", "Change weapon", "Put another weapon on the building"},
        {"UpgradeAllWeapons", "Refit weapons", "Upgrade every weapon of this kind to the newest"},
        {"SendSupplyRequest", "Ask for supplies", "Send a supply transporter here"},
        {"Construction", "Design units", "Open the unit designer"},
        {"Research", "Research", "Open the research list"},
        {"ProductionContinuous", "Queue: repeat", "Change how the production queue runs"},
        {"ProductionNormal", "Queue: once", "Change how the production queue runs"},
        {"SetDestination", "Set waypoint", "Choose where new units go"},
        {"ShowDestination", "Show waypoint", "Look at where new units go"},
        {"AddGenerator", "Add generator", "Build another generator on the power plant"},
        {"AddSolarBattery", "Add a battery", "Build another battery on the solar plant"},
        {"AddSilos", "Add silos", "Build missile silos on the ballistic control"},
        {"AddPlasmaCannon", "Add a cannon", "Build a plasma cannon on the building"},
        {"SetTeleportDestination", "Set exit", "Choose where the teleport sends units"},
        {"ShowTeleportDestination", "Show exit", "Look at where the teleport sends units"},
        {"SetSuppliersLandingZone", "Set drop zone", "Choose where the suppliers land"},
        {"ShowSuppliersLandingZone", "Show drop zone", "Look at where the suppliers land"},
        {"SetSuppliersResponseSlow", "Supply: slow", "Change how fast the suppliers answer"},
        {"SetSuppliersResponseAverage", "Supply: normal", "Change how fast the suppliers answer"},
        {"SetSuppliersResponseQuick", "Supply: quick", "Change how fast the suppliers answer"},
        {"TransportCenterActive", "Centre: on", "Choose the side's transport centre"},
        {"TransportCenterInactive", "Centre: off", "Choose the side's transport centre"},
        {"CallTransporter", "Call transport", "Send for a transporter"},
        {"GiveMoney", "Give money", "Give money to an ally"},
        {"CallResourceTransporter", "Call a freighter", "Send for a resource transporter"},
        {"GetMoneyToResourceTransportBase", "Collect money", "Bring the money to the resource base"},
        {"GetMoneyToSpaceStation", "Send money up", "Send money to the space station"},
        {"PutMoneyFromSpaceStation", "Fetch money", "Bring money from the space station"},
        {"HeadquatersAIResearches", "HQ: research", "Let the headquarters choose the research"},
        {"HeadquatersAIConstructions", "HQ: building", "Let the headquarters build the base"},
        {"HeadquatersAICannonsAuto", "HQ: cannons", "Let the headquarters place the cannons"},
        {"HeadquatersAIDefence", "HQ: defence", "Let the headquarters see to the defence"},
        {"HeadquatersAIStop", "HQ: stop", "Take the headquarters' tasks back"},
        {"RainStorm", "Storm", "Send a storm"},
        {"MeteorRain", "Meteor rain", "Send a rain of meteors"},
        {"ClearSky", "Clear sky", "End the weather"},
        {"Rain", "Rain", "Make it rain"},
        {"Snow", "Snow", "Make it snow"},
        {"Wind", "Wind", "Raise the wind"},
    };
    for (const Command& c : kCommands) {
        // The std::string around the prefix is needed, since two plain character pointers cannot
        // be joined with +. The label PowerOn gives "translateCommandPowerOn", and its description
        // then goes under "translateCommandPowerOnDescription".
        const std::string key = std::string("translateCommand") + c.label;
        pairs.push_back({key, c.name});
        // Only a null pointer leaves the description out, as for Attack; an empty string would
        // still add a pair with an empty text.
        if (c.description != nullptr)
            pairs.push_back({key + "Description", c.description});
    }
}
