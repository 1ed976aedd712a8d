// skirmish_run: one process of the end-to-end skirmish test. It starts the Frontier skirmish (or loads a save of
// it), steps it to a tick, writes the state hash of every tick to a file, and on the way can save, dump the
// state of one tick and report the sides and the live objects. At the end it can load damaged copies of a save
// of the running game into it.
//
//   skirmish_run --data DIR --output DIR --ticks N [--seed S] [--hashes FILE] [--save-at T --save NAME
//                --random FILE] [--load NAME --random FILE] [--dump-at T --dump FILE] [--report-every K]
//                [--damage-cuts C --damage-fields F] [--outpost SCRIPT [--start-units U] [--raid-at T]]
//                [--campaign 1] [--person active|new] [--restart-at T]
//
// --outpost plays the Outpost mission instead: a person who does nothing in the first slot against a computer
// side with the computer-player script SCRIPT ("-" for none); the run ends early once the person has nothing
// left, with the line "person defeated at tick N". --raid-at sends the person's armed units at the computer
// side's first building at that tick ("raid of N units"). --campaign plays the first mission of the first side's
// first campaign instead, with the same early end. In both, --person active has the person set up a defence and
// keep it at home (PlayActivePerson) instead of doing nothing, and --person new plays as a new player
// (PlayNewPerson). Both print "first harm at tick N" when the person's side first loses hit points and "attack of
// N units at tick T by side S" when a computer side's platoons first set out on an attack (a line a side, the
// earliest first). --campaign ends with "warlords allied" when its computer sides are allies of one another and
// of no one else, else "warlords not allied". --restart-at loads the start-of-game save once at that tick, as the
// game menu's Restart does ("restarted at tick T"); the ticks are counted from the start again.
//
// A hash line is "tick state-hash saved-form-hash", the last "-" on the ticks that do not compute it.
// Lines starting with "PROBLEM" name a log line, a script error or an object left in a sector list after its
// removal. The exit code is 0 unless the game could not be started, saved or loaded.
#include "skirmish_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Ends at once: a game half started may hold the tick thread that an orderly exit would wait for.
int Fail(const std::string& why)
{
    // The log says why a start or a load went wrong.
    for (const std::string& line : TakeSkirmishProblems())
        std::fprintf(stderr, "skirmish_run: %s\n", line.c_str());
    std::fprintf(stderr, "skirmish_run: %s\n", why.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

std::string Hex(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            return Fail(std::string("unexpected ") + argv[i]);
        args[argv[i] + 2] = argv[i + 1];
    }
    auto number = [&](const char* name, long long fallback) {
        auto it = args.find(name);
        return it == args.end() ? fallback : std::strtoll(it->second.c_str(), nullptr, 10);
    };
    if (!args.count("data") || !args.count("output") || !args.count("ticks"))
        return Fail("usage: skirmish_run --data DIR --output DIR --ticks N [options]; see the source");
    const uint32_t ticks = uint32_t(number("ticks", 0));
    const long long saveAt = number("save-at", -1);
    const long long dumpAt = number("dump-at", -1);
    const long long reportEvery = number("report-every", 0);

    std::string error = InitSkirmishProcess(args["data"], args["output"]);
    if (!error.empty())
        return Fail(error);
    // Ticks are counted from the start of the game; a save's side file keeps the clock the game started at.
    uint32_t startClock = 0;
    if (args.count("load")) {
        uint32_t random = 0;
        std::FILE* in = std::fopen(args["random"].c_str(), "r");
        const bool read = in && std::fscanf(in, "%u %u", &random, &startClock) == 2;
        if (in)
            std::fclose(in);
        if (!read)
            return Fail("no random state in " + args["random"]);
        error = LoadSkirmish(args["load"], random);
    } else {
        if (args.count("campaign"))
            error = StartOutpostCampaign(uint32_t(number("seed", 1)));
        else if (args.count("outpost"))
            error = StartOutpost(uint32_t(number("seed", 1)), args["outpost"] == "-" ? "" : args["outpost"],
                                 int32_t(number("start-units", -1)));
        else
            error = StartSkirmish(uint32_t(number("seed", 1)));
        startClock = SkirmishTick();
    }
    if (!error.empty())
        return Fail(error);

    std::FILE* hashes = args.count("hashes") ? std::fopen(args["hashes"].c_str(), "w") : nullptr;
    if (args.count("hashes") && !hashes)
        return Fail("cannot write " + args["hashes"]);
    // A loaded game can be dumped as it was read, before its first step.
    if (SkirmishTick() - startClock == dumpAt) {
        std::FILE* dump = std::fopen(args["dump"].c_str(), "w");
        if (!dump)
            return Fail("cannot write " + args["dump"]);
        DumpSkirmishState(dump, args["dump"] + ".body");
        std::fclose(dump);
    }
    int32_t problems = 0;
    const bool againstPerson = args.count("outpost") || args.count("campaign");
    const bool active = args.count("person") && args["person"] == "active";
    const bool newPerson = args.count("person") && args["person"] == "new";
    int32_t lastHitPoints = againstPerson ? SideHitPoints(0) : 0;
    bool harmed = false, restarted = false, attacked[4] = {};
    while (SkirmishTick() - startClock < ticks) {
        StepSkirmish();
        if (reportEvery > 0)
            NoteSkirmishCarriers();
        const uint32_t tick = SkirmishTick() - startClock;
        if (hashes) {
            uint64_t saved = 0;
            const bool full = SkirmishSavedFormHash(saved);
            std::fprintf(hashes, "%u %016llx %s\n", tick, static_cast<unsigned long long>(SkirmishStateHash()),
                         full ? Hex(saved).c_str() : "-");
        }
        for (const std::string& line : TakeSkirmishProblems()) {
            std::printf("PROBLEM at %u: %s\n", tick, line.c_str());
            ++problems;
        }
        if (tick == dumpAt) {
            std::FILE* dump = std::fopen(args["dump"].c_str(), "w");
            if (!dump)
                return Fail("cannot write " + args["dump"]);
            DumpSkirmishState(dump, args["dump"] + ".body");
            std::fclose(dump);
        }
        if (reportEvery > 0 && tick % reportEvery == 0) {
            PrintSkirmishReport(stdout);
            if (againstPerson)
                PrintArmyReport(stdout);
            const SkirmishObjectCount count = CountSkirmishObjects();
            if (count.offMap > 0) {
                std::printf("PROBLEM at %u: %d objects left in sector lists after their removal\n", tick, count.offMap);
                ++problems;
            }
            std::fflush(stdout);
        }
        if (tick == number("raid-at", -1))
            std::printf("raid of %d units at tick %u\n", RaidComputerBase(), tick);
        if (againstPerson) {
            if (active || newPerson)
                for (const std::string& line : active ? PlayActivePerson(1) : PlayNewPerson())
                    std::printf("%s\n", line.c_str());
            const int32_t hitPoints = SideHitPoints(0);
            if (!harmed && hitPoints < lastHitPoints) {
                harmed = true;
                std::printf("first harm at tick %u\n", tick);
            }
            lastHitPoints = hitPoints;
            for (int32_t slot = 1; slot < 4; ++slot)
                if (const int32_t n = attacked[slot] ? 0 : UnitsOnAttack(slot); n > 0) {
                    attacked[slot] = true;
                    std::printf("attack of %d units at tick %u by side %d\n", n, tick, slot);
                }
            const std::vector<SkirmishSide> sides = SkirmishSides();
            if (!sides.empty() && sides[0].buildings + sides[0].units == 0) {
                std::printf("person defeated at tick %u\n", tick);
                break;
            }
        }
        if (!restarted && tick == number("restart-at", -1)) {
            restarted = true;
            error = RestartSkirmish();
            if (!error.empty())
                return Fail(error);
            std::printf("restarted at tick %u\n", tick);
            lastHitPoints = againstPerson ? SideHitPoints(0) : 0;
            continue;
        }
        if (tick == saveAt) {
            uint32_t random = 0;
            error = SaveSkirmish(args["save"], random);
            if (!error.empty())
                return Fail(error);
            std::FILE* out = std::fopen(args["random"].c_str(), "w");
            if (!out)
                return Fail("cannot write " + args["random"]);
            std::fprintf(out, "%u %u\n", random, startClock);
            std::fclose(out);
        }
    }
    if (hashes)
        std::fclose(hashes);
    if (args.count("damage-cuts")) {
        int32_t refused = 0;
        error = LoadDamagedSaves(int32_t(number("damage-cuts", 0)), int32_t(number("damage-fields", 0)), refused);
        if (!error.empty())
            return Fail(error);
        std::printf("damaged loads refused %d\n", refused);
    }
    PrintSkirmishReport(stdout);
    if (args.count("campaign"))
        std::printf("warlords %s\n", SidesAllied(1, 2) && SidesAllied(1, 3) && SidesAllied(2, 3) &&
                                             !SidesAllied(0, 1) && !SidesAllied(0, 2) && !SidesAllied(0, 3)
                                         ? "allied"
                                         : "not allied");
    std::printf("problems %d\n", problems);
    FinishSkirmishProcess();
    return 0;
}
