// The parameter database "Parameters\VANTREL.par": a vehicle chassis, two pieces of equipment, the named data
// records and update lists every database carries, and two research records, compiled from text by the
// program's own compiler.
#include "datakit.h"

#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/record_types.h"

#include <map>

namespace {

std::string SampleParSource()
{
    std::string s;
    s += "class 1 1\n";
    s += "record \"Tank\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Tank", {{27, "1"}, {28, "1"}, {29, "1"}, {30, "1"}});
    s += "class 1 2\n";
    s += "record \"Cannon\"\n" + ParTypeWords(0x102, 37, "Meshes\\Cannon", {{16, "1"}, {26, "4"}});
    s += "record \"Radar\"\n" + ParTypeWords(0x102, 37, "Meshes\\Radar", {{26, "9"}});
    s += "class 0 7\n";
    s += "record \"Shield1\"\nword 1 2 3 4 5\n";
    s += "class 0 8\n";
    s += "record \"TankSounds\"\nword \"Sounds\\Tank\" 1 2 3 4 5 6 7\n";
    s += "class 0 10\n";
    s += "record \"Level0\"\nword 0 0 0 0 0 0\n";
    s += "class 0 9\n";
    s += "record \"__SPECIAL_UPDATES_FIRST__\"\nword \"Tank\" 0\n";
    s += "record \"FirstList\"\nword \"Level0\" 0\n";
    s += "record \"SecondList\"\nword \"Shield1\" 0\n";
    s += "research_record \"Armour\"\nside 1\ncost 400 200\ntime 3 2\ntab 2\n";
    s += "research_record \"Engines\"\ncost 15 15\ntime 3 3\nrequires \"Armour\"\n";
    return s;
}

bool WriteParameters(const datakit::Context& ctx, std::string& error)
{
    CParDatabase database;
    ParSourceResult result;
    if (!CompileParSource(SampleParSource(), "datakit", database, result)) {
        error = result.errors.empty() ? "the sample database does not compile" : result.errors.front();
        return false;
    }
    return datakit::WriteDataFile(ctx, "Parameters\\VANTREL.par", database.SaveBytes(), error);
}

} // namespace

DATAKIT_STEP("parameters", 10, WriteParameters);
