// Everything the platform layer offers the rest of the program: the Linux stand-ins for the system services
// the game was written against. Include the one header you need; this list is the map.
#pragma once

#include "platform/audio.h"        // sound output: one looping buffer that the game's mixer fills
#include "platform/clock.h"        // monotonic time, the processor clock, the performance counter, sleeping
#include "platform/cpu.h"          // processor identification words and feature flags
#include "platform/crash.h"        // fatal-signal and std::terminate hooks that hand a crash record to one handler
#include "platform/description_reader.h" // the line form that describes the stand-in graphics boards and machines
#include "platform/display.h"      // display monitors and full-screen display modes
#include "platform/file.h"         // files, folders, scans, Windows-form names mapped onto the disk, atomic writes
#include "platform/font.h"         // fonts drawn with FreeType for the glyph pages and the setup dialog
#include "platform/gl.h"           // OpenGL: the library, entry points by name, pixel formats, contexts
#include "platform/guid.h"         // 128-bit identifiers: stored and text forms, fresh random ones
#include "platform/input.h"        // keyboard and mouse as buffered devices keyed by their scan codes
#include "platform/jpeg.h"         // JPEG decode and encode over libjpeg-turbo, and the JPEG library's entry points
#include "platform/library.h"      // libraries bound at run time by file name, mapped onto our stand-ins
#include "platform/log.h"          // where the lower layers report problems until the console stands
#include "platform/memory_probe.h" // safe looks at memory that may not be there, for crash reports
#include "platform/message_box.h"  // error boxes, and questions with OK or Yes and No
#include "platform/process.h"      // starting another program, without a shell in between
#include "platform/process_copy.h" // work done on the state of one moment by a copy of the process (fork)
#include "platform/registry.h"     // the settings registry: user and machine hives kept as text files
#include "platform/resource.h"     // string tables and the version block compiled into the program
#include "platform/shared_pages.h" // pages shared with a copy of the process, for large data written once
#include "platform/surface.h"      // windows painted from our own pixels, and the held state of a key
#include "platform/system_info.h"  // facts about the machine and the operating system
#include "platform/text.h"         // names compared without regard to case, the same on every machine
#include "platform/thread.h"       // threads, priorities, semaphores, events, waiting on several, single instance
#include "platform/window.h"       // the main window, its message queue and the clipboard
