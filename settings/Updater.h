#pragma once
// The hand-off to the separate updater program "Pondel.exe": its two command
// lines and the acknowledgement it sends back through the copy-data channel.
#include <cstddef>
#include <string>

class QByteArray;

namespace settings {

inline constexpr const char* kUpdaterAcknowledgement = "Pondel is ok!";

// "Pondel.exe <base name>" for the start-up check, with " -n" for the tray's
// online upgrade; <base name> is the executable's name without folder and
// extension.
std::string UpdaterCommandLine(bool onlineUpgrade);

// Starts the updater, found beside the program or on PATH, detached; a
// missing updater changes nothing and is not reported.
void StartUpdater(bool onlineUpgrade);

// The acknowledgement rule of a copy-data message: the text at `data` up to
// its NUL (none when `data` is null), cut to `cbData` bytes, equals
// "Pondel is ok!" exactly.
bool IsUpdaterAcknowledgement(const char* data, std::size_t cbData);
bool IsUpdaterAcknowledgement(const QByteArray& data);

}  // namespace settings
