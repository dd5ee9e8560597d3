#pragma once
// The skin packages the build installs beside the program, loaded into the
// skin engine once for the tests and tools that draw real windows in them.

// Loads the main window's, the panels' and the chooser's packages the first
// time (later calls answer the first one's outcome); false if one failed.
bool LoadInstalledPackages();
