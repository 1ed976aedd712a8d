// The text source from which our tools compile a parameter database. One statement a line; '#' starts a
// comment; texts are in double quotes (no escapes, so "Meshes\Tank" is taken as it stands).
//
//   class <side> <category>          starts a record class
//   record "<name>" | -              starts a type record in it ("-": a record without name)
//   research <index | "research name">...   research indexes of the record
//   word <value>...                  appends record words: a number (decimal or 0x hex, may be negative),
//                                    a class layout name (CVehicle, CWeapon ...) for its class id,
//                                    a "text", or none for a text field without text
//   research_record "<name>"         starts a research record, then:
//     word1 <n> | side <n> | cost <multi world> <single world> | time <multi world> <single world>
//     video "<text>" | tab <n> | tree_mesh "<text>" | tree_mesh_view <n>
//     requires <index | "research name">...
//
// Compiling resolves research names, builds the name index (a repeated type name is an error), checks the
// records against the program's record layouts and writes the type id of every referenced name into its
// id word, so the file loads and saves back unchanged.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CParDatabase;

struct ParSourceResult
{
    std::vector<std::string> errors;   // "file:line: message"; the database is unusable when any
    std::vector<std::string> warnings; // checks that failed without making the file unusable
};

bool CompileParSource(std::string_view text, const std::string& fileName, CParDatabase& out, ParSourceResult& result);

// One "word" line of the text source for an object type record of the class: every type reference the class
// takes starts empty (none, -1), every other word 0, word 0 the class id and word 1 the mesh; then the
// overrides (word index to its text). For the sample data and the tests, which write their sources in code.
std::string ParTypeWords(uint32_t classId, int words, const char* mesh, const std::map<int, std::string>& overrides);
