// What the foundation library offers every other subsystem. Include the single headers where only one is needed.
#pragma once

#include "foundation/archive.h"             // CArchive: object graphs saved once and rebuilt with their sharing
#include "foundation/array.h"               // growable arrays of every element kind, sorted arrays, string lists
#include "foundation/block_pool.h"          // per-class pools of equal blocks
#include "foundation/byte_reader.h"         // bounds-checked little-endian readers over byte blocks
#include "foundation/class_registry.h"      // class ids, their factories, CreateObjectByClassId
#include "foundation/console.h"             // CConsole: lines, "@" scripts, scheduled lines, built-in commands
#include "foundation/console_entry.h"       // console variables and commands
#include "foundation/console_line.h"        // number reading for console arguments
#include "foundation/console_script_file.h" // console script texts from the data files
#include "foundation/crash_log.h"           // the crash log
#include "foundation/data_file_header.h"    // the data-file header: compression, title, tag, GUID
#include "foundation/file_stream.h"         // CFileStream: a stream over a file
#include "foundation/file_system.h"         // CFileSystem: virtual names and file GUIDs over folders and archives
#include "foundation/guid_text.h"           // the text form of file GUIDs
#include "foundation/hash_map.h"            // hash maps by name (ignoring case), GUID and integer; node blocks
#include "foundation/install_test.h"        // the installation test
#include "foundation/language_file.h"       // "*.lan" language files: reader and writer
#include "foundation/math_tables.h"         // sine, cosine, tangent and arctangent tables on byte angles
#include "foundation/memory.h"              // AllocZeroed: every block starts zero-filled
#include "foundation/memory_stream.h"       // CMemoryStream: a stream over a memory block
#include "foundation/name_pattern.h"        // wildcard patterns over virtual names, unique names
#include "foundation/object_base.h"         // persistent and counted object bases, holders, small-record I/O
#include "foundation/platform_services.h"   // registry key pairs, version text, display and start-up switches
#include "foundation/stream.h"              // CStream: buffered byte streams with zlib compression
#include "foundation/string.h"              // CString: counted, copy-on-write text
#include "foundation/timing.h"              // processor features, the time-stamp clock and its rate
#include "foundation/translation.h"         // CTranslationMap, Translate, FormatTranslated, LoadLanguages
#include "foundation/vfs_file.h"            // CVfsFile: the stream every loader and saver opens
#include "foundation/wd_archive.h"          // "*.wd" archives: directory reader and writer, the packer
#include "foundation/zlib_block.h"          // whole-block deflate and inflate
