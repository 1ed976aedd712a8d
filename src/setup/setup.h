// The setup program: what it offers, header by header.
#pragma once

#include "setup/dialog_model.h"    // a dialog's controls as state, built from a template
#include "setup/dialog_template.h" // the classic binary dialog template
#include "setup/dialog_window.h"   // the window that draws a dialog and takes its input
#include "setup/program_host.h"    // the real host: window system, OpenGL, posix_spawn
#include "setup/render_test.h"     // the 99-frame render test and its generator
#include "setup/setup_dialog.h"    // the setup dialog's procedure, mode lines and settings writes
#include "setup/setup_host.h"      // what the flow and the dialog ask of the outside world
#include "setup/setup_program.h"   // start-up, the test window, device listing and the main flow
#include "setup/setup_settings.h"  // the setup program's settings store and the autorun switch
