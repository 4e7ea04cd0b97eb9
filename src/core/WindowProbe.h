// The installer watch's probe: finding a top-level window by its class and a fragment of its title.
// A unit of its own, so that the benchmark times the very code the watch runs.
#pragma once

#include "Platform.h"

// The first top-level window in z-order of class className whose lower-cased title holds
// titleFragment; 0 when there is none. Class names and titles are read up to 127 characters.
Win::WindowHandle FindTopLevelWindow(const char* className, const char* titleFragment);
