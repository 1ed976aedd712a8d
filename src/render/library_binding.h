// Libraries loaded at run time and bound by entry-point name, so the program runs where they are missing:
// OpenGL ("opengl32.dll", loaded by the OpenGL back end), Glide ("glide3x.dll" or "glide2x.dll", by the Glide
// back end) and the JPEG library ("ijl10.dll", once at start for JPEG images inside texture files). The names
// map onto our stand-ins (plat/library). A load fills the library's whole table in order; a name the library
// lacks leaves its slot null and the load still succeeds, so users that need a slot test it.
#pragma once
#include <cstdint>

// 1 when the library loaded and its table was bound, else 0 (the table is not touched).
int LoadOpenGL(const char* path);
// Frees the library when loaded, forgets its handle and empties its table; harmless when not loaded.
void UnloadOpenGL();
bool IsOpenGLLoaded();

constexpr int kGlideEntryCount = 84;
extern const char* const GlideEntryNames[kGlideEntryCount];
// The bound Glide entry points, in GlideEntryNames order (the Glide back end casts them to their types).
extern void* GlideEntryPoints[kGlideEntryCount];
int LoadGlide(const char* path);
void UnloadGlide();
bool IsGlideLoaded();

constexpr int kJpegEntryCount = 6;
extern const char* const JpegEntryNames[kJpegEntryCount];
extern void* JpegEntryPoints[kJpegEntryCount];
int LoadJpegLibrary(const char* path);
void UnloadJpegLibrary();
int IsJpegLibraryLoaded();
