// The construction site that the construction vehicles of the first and second races raise a building under: it
// takes the building's price in instalments while it counts the build time down. A section of its own for no
// race, so that no side is given the site itself to build; compiled after every other section.
#include "datakit.h"

#include "objects/par_source.h"

#include <string>

namespace datakit {

std::string BuildingSiteParSource()
{
    return "class 0 4\nrecord \"BuildingSite\"\n" + ParTypeWords(0x10101, 82, "Site", {{14, "800"}, {31, "26"}});
}

} // namespace datakit
