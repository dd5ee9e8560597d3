#pragma once
// What the program writes to the terminal it was started from: nothing,
// unless something is wrong or a logging rule asks for it. The program's own
// traces (the lalora.* categories), the browser engine's settings dump, the
// pages' console and the graphics stack's complaints about windows it cannot
// draw while they are minimised are silent by default; QT_LOGGING_RULES
// turns any of them back on ("lalora.*.info=true", "lalora.graphics=true").
// The browser engine's own log is silenced where it starts (its flags, see
// ConfigureWebEngineProcess).

// Installs the default rules and the message filter. Call once the
// application object exists, before the first window.
void KeepTheTerminalQuiet();
