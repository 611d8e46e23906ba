#pragma once

// What the executable hands to the window module (a plain C interface: the module is loaded
// at run time and has its own copy of everything else).
enum class TokiroGuiMode : int { window = 0, snapshot = 1, icon = 2, windowOnFolder = 3 };

struct TokiroGuiRequest {
    TokiroGuiMode mode;
    int argc;
    char** argv;
    const char* first;  // the snapshot's folder, the icon's folder, the window's export or folder
    const char* second; // the snapshot's PNG path
    int tab;
    int light;
    int tiles; // the snapshot's folder tab with tiles instead of the ring
};

using TokiroGuiMain = int (*)(const TokiroGuiRequest*);

// The module's file name and where it lives relative to the executable's folder, both in the
// build tree and when installed.
inline constexpr const char* tokiroGuiModule = "../lib/tokiro/libtokiro_gui.so";
