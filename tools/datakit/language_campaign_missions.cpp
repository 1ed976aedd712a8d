// The briefing pages and goals of the sample campaigns' first missions, and the tutorial's messages.
#include "foundation/language_file.h"

// Appends fixed keys and texts to the caller's list: for each of four missions an arrival page, an
// orders page and two goals, then two tutorial briefings with shared goals and short step
// messages. WriteLanguage calls it while it gathers the pairs for the whole language file. Nothing
// here checks whether a key is already in the list. The texts hold no placeholders: numbers,
// corners and opponents are written out, so a change to a mission's set-up has to be repeated here
// by hand.
void AddCampaignMissionTexts(LanguagePairs& pairs)
{
    pairs.emplace_back("translateBriefingOutpostArrival",
                       "Commander, the outpost in the middle of the valley is ours again.\n\n"
                       "Its walls are thin, and three warlords hold the corners of the valley around it.");
    // Adjacent literals are joined with nothing between them, so the space that ends a piece must
    // stay: without it this page would read "the ore fieldby the pond".
    pairs.emplace_back("translateBriefingOutpostOrders",
                       "Set your builder to work beside the headquarters and send the harvester to the ore field "
                       "by the pond.\n\nKeep the headquarters standing, then drive the warlords out of the valley.");
    pairs.emplace_back("translateGoalOutpostKeep", "Keep the headquarters standing");
    // The count repeats the one on the arrival page, so both texts change together if the number
    // of warlords does.
    pairs.emplace_back("translateGoalOutpostClear", "Drive the three warlords out of the valley");
    pairs.emplace_back("translateBriefingFrontierArrival",
                       "Commander, the column has reached the frontier.\n\n"
                       "Beyond the ridge lies open land, with ore enough for a city.");
    // Gives no number of opponents, and neither does the goal to find them, so these texts hold
    // for any number of other sides.
    pairs.emplace_back("translateBriefingFrontierOrders",
                       "Other sides are moving in from the far corners. Build the base where the column stands, "
                       "send the harvester out, and find them before they find you.");
    pairs.emplace_back("translateGoalFrontierBase", "Build a base beyond the frontier");
    pairs.emplace_back("translateGoalFrontierFind", "Find the bases of the other sides");
    pairs.emplace_back("translateBriefingIronRidgeArrival",
                       "Commander, the forges have sent you to the ridge outpost in the middle of the valley.\n\n"
                       "A column of the first side holds the south-east corner, a moon host the south-west.");
    // "They" and "both" mean the column and the moon host of the arrival page, so this page makes
    // sense only after that one.
    pairs.emplace_back("translateBriefingIronRidgeOrders",
                       "They have made common cause against us. Put the builder to work, send the harvester to the "
                       "ore, and raise an army before they come.\n\nKeep the headquarters standing, then break them "
                       "both.");
    pairs.emplace_back("translateGoalIronRidgeKeep", "Keep the headquarters standing");
    pairs.emplace_back("translateGoalIronRidgeClear", "Drive the column and the moon host out of the valley");
    pairs.emplace_back("translateBriefingMoonfallArrival",
                       "Commander, our host has come down in the middle of the valley.\n\n"
                       "The forges of the second side smoke in the north-east corner, and a column of the first "
                       "side holds the south-east.");
    // Names no builder, unlike the outpost and ridge orders: this side's buildings come down by
    // air, as on the second tutorial page below.
    pairs.emplace_back("translateBriefingMoonfallOrders",
                       "Both will march on us. Our buildings come down by air from the headquarters: raise a "
                       "refinery and a factory, then an army.\n\nKeep the headquarters standing, then clear "
                       "the valley.");
    pairs.emplace_back("translateGoalMoonfallKeep", "Keep the headquarters standing");
    pairs.emplace_back("translateGoalMoonfallClear", "Drive the forges and the column out of the valley");

    // The first two races build with the builder, whose buildings the list window at the right shows once it is
    // selected; the third race's buildings come down by air, picked on the side panel's Build tab.
    pairs.emplace_back("translateBriefingTutorial",
                       "Commander, this quiet field is yours to practise on: nobody will attack you here.\n\n"
                       "The line at the top of the screen tells you what to do next:\n"
                       "- select: left-click one of your vehicles;\n"
                       "- move: with it selected, left-click open ground;\n"
                       "- build: select the builder; the list window at the right shows the buildings it can put "
                       "up. Left-click one, then the ground where it is to stand.");
    // Word for word the builder's page up to the build step, so a change to the opening or to the
    // first two steps belongs in both.
    pairs.emplace_back("translateBriefingTutorialByAir",
                       "Commander, this quiet field is yours to practise on: nobody will attack you here.\n\n"
                       "The line at the top of the screen tells you what to do next:\n"
                       "- select: left-click one of your vehicles;\n"
                       "- move: with it selected, left-click open ground;\n"
                       "- build: the Build tab of the panel at the bottom left lists your buildings. Left-click "
                       "one, then the ground where it is to stand: it comes down by air.");
    pairs.emplace_back("translateGoalTutorialMove", "Select a vehicle and drive it somewhere else");
    // Names neither the builder nor the air drop, so one goal fits both tutorial pages.
    pairs.emplace_back("translateGoalTutorialBuild", "Raise a building");
    // The message line holds about 45 characters at 640 by 480.
    pairs.emplace_back("translateTutorialSelectBuilder", "Left-click your builder to select it.");
    pairs.emplace_back("translateTutorialSelectUnit", "Left-click one of your units to select it.");
    pairs.emplace_back("translateTutorialMove", "Now left-click open ground to drive there.");
    // At 45 characters this is the longest of the step messages and just fills the line; a longer
    // wording would not fit.
    pairs.emplace_back("translateTutorialBuildWithBuilder", "Select the builder, then a building at right.");
    pairs.emplace_back("translateTutorialBuildByAir", "Pick a building on the Build tab, place it.");
    pairs.emplace_back("translateTutorialDone", "Well done: the tutorial is complete.");
}
