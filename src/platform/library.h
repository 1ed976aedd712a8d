// Libraries bound at run time by name. The game asks for the libraries of its original system by their file
// names ("opengl32.dll", "glide3x.dll", "glide2x.dll", "ijl10.dll"); each name maps to a stand-in of ours that
// starts when the library is loaded and answers its entry points by name. A name without a stand-in, or a
// stand-in that cannot start, is a missing library, and the feature that needs it hides itself.
//
// Entry point names may carry the decoration of the old calling convention ("_grGlideInit@0"); stand-ins
// export plain names ("grGlideInit"), and the lookup strips the decoration.
#pragma once
#include <string>

namespace plat {

struct LibraryStandIn
{
    std::string name;          // the file name it stands for, matched ignoring case
    bool (*start)() = nullptr; // false: the library counts as missing
    void* (*find)(const char* name) = nullptr;
    void (*stop)() = nullptr;
};

// Adds a stand-in, or replaces the one of the same name. "opengl32.dll" is built in (the system's OpenGL
// through plat/gl); the others are added by the layers that provide them.
void RegisterLibraryStandIn(const LibraryStandIn& standIn);
void UnregisterLibraryStandIn(const std::string& name);
// Back to the built-in stand-ins alone (tests).
void ResetLibraryStandIns();

struct LoadedLibrary;
using LibraryHandle = LoadedLibrary*;

// Loads by file name; a folder before the name is ignored. None when the library is missing.
LibraryHandle LoadLibrary(const char* fileName);
// An entry point by name (decoration stripped); none when the library lacks it.
void* FindSymbol(LibraryHandle library, const char* name);
void FreeLibrary(LibraryHandle library);

// "_grGlideInit@0" -> "grGlideInit"; other names stay as they are.
std::string UndecorateSymbol(const std::string& name);

} // namespace plat
