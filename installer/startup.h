// Bringing the installer up and filling the main window when it is created.
#pragma once

#include <vector>

#include "platform/form.h"

namespace installer {

// The start routine: initialises the form runtime, registers the exit routine, loads the main
// window and runs the message loop until the window is gone. Always answers 0.
int programStart();

// The main window's creation event: lays out the window and gives the install state its values.
void onWindowCreated();

// The first half of the creation work: the three pages on one place, the icon, the version,
// page 1 shown, the window caption from the program-name label.
void layoutPages();

// Every handler that the window template may bind, by name.
const std::vector<platform::EventBinding>& eventHandlers();

}  // namespace installer
