// Releasing the payload that the installer carries into the temp folder, from where it is
// extracted.
#pragma once

namespace installer {

// Writes the payload archive, unchanged, to the payload copy's path (packagePath), replacing any
// file there, then reports success and waits 500 ms. When it cannot be written (an empty path
// too, as when there is no temp folder) it reports the failure in the status line and an error
// box and ends the program with exit code 0: it returns only with the payload complete on disk.
void writePackage();

}  // namespace installer
