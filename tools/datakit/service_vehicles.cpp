// Sample service vehicles: a supply transporter ("Supplier", a ground vehicle carrying 40 load units whose arm
// lowers to frame 3) and a building carrier ("Crane", a rotor craft climbing 48 a tick) that sets down the
// two-by-two "Hall" hanging from a "Rope" link; the hall names the crane as its flying builder.
#include "datakit.h"
#include "objects/par_source.h"

#include <map>
#include <string>

std::string ServiceVehicleParSource()
{
    std::map<int, std::string> supplier = {{14, "250"}, {37, "0"},  {38, "0"},
                                           {49, "40"},  {51, "3"}, {52, "3"}, {53, "0"}};
    for (int w = 31; w <= 36; ++w)
        supplier[w] = "40";
    std::string s = "class 1 1\n";
    s += "record \"Supplier\"\n" + ParTypeWords(0x1C00101, 54, "Box", supplier);
    s += "class 0 5\n";
    s += "record \"Rope\"\n" + ParTypeWords(0x2100401, 21, "Box", {});
    s += "class 1 4\n";
    s += "record \"Crane\"\n" +
         ParTypeWords(0x1040101, 35, "Crane", {{14, "100"}, {31, "48"}, {32, "1"}, {33, "\"Rope\""}});
    s += "record \"Hall\"\n" +
         ParTypeWords(0x10101, 82, "Hall",
                      {{4, "400"}, {5, "200"}, {14, "600"}, {31, "18"}, {33, "3"}, {49, "\"Crane\""}});
    return s;
}
