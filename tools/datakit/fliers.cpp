// Sample fliers: a helicopter ("Copter", movement kind 3 on a rotor chassis), a disc ("Gyro", movement kind 4,
// spinning as it flies) and a drifting balloon ("Drifter", movement kind 5), their records for the parameter
// database and their models: a body with a rotor that spins on its own animation channel. Also the service
// aircraft that fly themselves: the unit transporter "Ferry" (rotor, hatch and cargo door), the resource
// carriers "Hauler" (rotor), "Lifter" (climbs forward with its gear out) and "Lofter" (departs in place), each
// with a hook point (mesh point 45) and an exit whose direction turns the vehicles that drive out.
#include "datakit.h"
#include "model_builder.h"
#include "objects/par_source.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The flier records, compiled into the parameter database with the vehicle chassis (parameters.cpp).
std::string FlierParSource()
{
    // Hit points 150; terrain time 8 on the ground classes (a landed flier may stand there) and 8 in the air;
    // the movement word: movement kind in bits 3-5, animation kind in bits 0-2.
    auto words = [](int movement) {
        std::map<int, std::string> w = {{14, "150"}, {38, std::to_string(movement)}};
        for (int i = 31; i <= 37; ++i)
            w[i] = "8";
        return w;
    };
    std::string s;
    s += "record \"Copter\"\n" + ParTypeWords(0xC00101, 49, "Copter", words(24 | 2));
    s += "record \"Gyro\"\n" + ParTypeWords(0xC00101, 49, "Gyro", words(32 | 3));
    s += "record \"Drifter\"\n" + ParTypeWords(0xC00101, 49, "Drifter", words(40));
    return s;
}

// The service aircraft records, compiled with the fliers.
std::string ServiceCraftParSource()
{
    std::string s;
    // Transporter: 400 hit points, climb 32 a tick, rotor and hatch (flags 5), four vehicles, landing 256 above
    // the exit; its door opens over frames 0-5 for a vehicle driving in or out and closes again after.
    s += "record \"Ferry\"\n" + ParTypeWords(0x4040101, 43, "Ferry",
                                             {{14, "400"},
                                              {31, "32"},
                                              {32, "5"},
                                              {33, "4"},
                                              {34, "256"},
                                              {35, "0"},
                                              {36, "5"},
                                              {37, "5"},
                                              {38, "0"},
                                              {39, "0"},
                                              {40, "5"},
                                              {41, "5"},
                                              {42, "0"}});
    // Carriers: kind 1 from a base to the station, kind 3 away with the building's container, kind 4 departing
    // in place (its animation ends at frame 6).
    s += "record \"Hauler\"\n" +
         ParTypeWords(0x2040101, 37, "Hauler", {{8, "\"Exhaust\""}, {14, "200"}, {31, "48"}, {32, "1"}, {33, "1"}});
    s += "record \"Lifter\"\n" + ParTypeWords(0x2040101, 37, "Lifter", {{14, "200"}, {31, "48"}, {32, "2"}, {33, "3"}});
    s += "record \"Lofter\"\n" + ParTypeWords(0x2040101, 37, "Lofter", {{14, "200"}, {31, "48"}, {33, "4"}, {34, "6"}});
    return s;
}

namespace {

// An object made of one box (x east, y south, z up), with extra lines and children.
struct Part
{
    std::string name;
    std::array<float, 6> box; // x0, y0, z0, x1, y1, z1
    std::vector<std::string> lines;
    std::vector<Part> children;
};

datakit::ObjectText Object(const Part& part)
{
    const auto& b = part.box;
    datakit::ObjectText object{part.name, part.lines, {{datakit::Cuboid(b[0], b[1], b[2], b[3], b[4], b[5]), 0}}, {}};
    for (const Part& child : part.children)
        object.children.push_back(Object(child));
    return object;
}

// A flat blade turning a full circle in 16 frames (or more) on animation channel 1.
Part Rotor(float z, float radius, int frames = 16)
{
    return {"Rotor",
            {-radius, -0.04f, 0, radius, 0.04f, 0.02f},
            {"Position 0,0," + datakit::Number(z), "Rotor 1", "Animation 1," + std::to_string(frames), "{",
             "  TcbRotation 0,0,0,1,0", "  TcbRotation " + std::to_string(frames - 1) + ",0,0,1,6", "}"},
            {}};
}

// A panel that slides down over `frames` frames on an animation channel: a hatch (2), a cargo door (3) or
// landing gear (2).
Part Slider(const char* name, int channel, int frames, std::array<float, 6> box)
{
    return {name,
            box,
            {"Animation " + std::to_string(channel) + "," + std::to_string(frames), "{", "  Translation 0,0,0,0",
             "  Translation " + std::to_string(frames - 1) + ",0,0,-0.1", "}"},
            {}};
}

// The exit (mesh point 48, its direction the way vehicles drive out: toward -x, behind the craft) and the hook
// point (45) under the belly.
std::vector<std::string> CraftSlots()
{
    return {"Slots 2", "{", "  Slot LN,0,-0.6,0,0,-1.6,0,0", "  Slot CE,0,0,0,-0.05,1,0,-0.05", "}"};
}

struct FlierModel
{
    const char* name;
    Part root;
};

std::vector<FlierModel> FlierModels()
{
    return {
        {"Copter", {"Copter", {-0.4f, -0.15f, 0, 0.3f, 0.15f, 0.3f}, {}, {Rotor(0.35f, 0.5f)}}},
        {"Gyro", {"Gyro", {-0.35f, -0.35f, 0, 0.35f, 0.35f, 0.12f}, {}, {Rotor(0.14f, 0.3f)}}},
        {"Drifter", {"Drifter", {-0.3f, -0.3f, 0.2f, 0.3f, 0.3f, 0.8f}, {}, {Rotor(0.1f, 0.2f)}}},
        // The rotors have 32 frames: the craft hold frame 24 flying and frame 8 hovering low.
        {"Ferry",
         {"Ferry",
          {-0.6f, -0.3f, 0, 0.6f, 0.3f, 0.4f},
          CraftSlots(),
          {Rotor(0.45f, 0.7f, 32), Slider("Hatch", 2, 8, {-0.2f, -0.3f, 0.35f, 0.2f, 0.3f, 0.42f}),
           Slider("Door", 3, 6, {-0.62f, -0.2f, 0, -0.6f, 0.2f, 0.3f})}}},
        {"Hauler", {"Hauler", {-0.4f, -0.25f, 0, 0.4f, 0.25f, 0.3f}, CraftSlots(), {Rotor(0.35f, 0.5f, 32)}}},
        {"Lifter",
         {"Lifter",
          {-0.4f, -0.25f, 0.1f, 0.4f, 0.25f, 0.35f},
          CraftSlots(),
          {Slider("Gear", 2, 6, {-0.3f, -0.2f, 0, 0.3f, 0.2f, 0.1f})}}},
        {"Lofter",
         {"Lofter",
          {-0.3f, -0.3f, 0, 0.3f, 0.3f, 0.6f},
          CraftSlots(),
          {Slider("Shell", 2, 10, {-0.32f, -0.32f, 0.5f, 0.32f, 0.32f, 0.62f})}}},
    };
}

bool WriteFlierMeshes(const datakit::Context& ctx, std::string& error)
{
    for (const FlierModel& model : FlierModels()) {
        // The craft are the first race's, in its hull.
        if (!datakit::WriteModelFiles(ctx, model.name, datakit::ModelText({"Hull1.tex"}, Object(model.root)), error))
            return false;
    }
    return true;
}

} // namespace

DATAKIT_STEP("fliers", 31, WriteFlierMeshes);
