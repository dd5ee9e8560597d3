#pragma once
// The sandbox every movie page runs in. The pages are served by the program
// itself under its own URL scheme, which answers exactly the page, the Flash
// player's runtime files and the bridge and title of each movie a control has
// registered; the browser profile refuses every other request (file:, http,
// websockets), downloads and stored state. What a title cannot reach it cannot
// read or send, whatever it tries.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace moviesandbox {

inline constexpr char kScheme[] = "lalora-movie";

// Registers the scheme with the browser engine; must run before the
// QApplication exists (ConfigureWebEngineProcess calls it).
void RegisterScheme();

// The folder (a file-system path, trailing '/') the page and the player's
// runtime files are served from.
void SetRuntimeFolder(const QString& folder);
QString RuntimeFolder();
// Counts the changes of the runtime folder, so that a page opened before one
// can be told apart (it may have been served from both).
int RuntimeFolderChanges();

// The two files the player loads after its script, before it can play: its
// core script and its compiled code (the variant for engines with WebAssembly
// extensions, which this browser engine has). A page that asks for them early
// is ready sooner. Empty when the player's script does not name them as
// expected (another player version): nothing is asked for early then.
struct PlayerParts {
    QString coreScript;
    QString code;
};
PlayerParts PlayerPartsToPreload();

// The profile of every movie page: off the record, no storage, no downloads,
// nothing but the scheme. Created on first use, owned by the application.
QWebEngineProfile* Profile();

// The address of the movie page, and whether an address is it (with any query).
QUrl PageUrl();
bool IsPageUrl(const QUrl& url);

// The files of one movie, served under an unguessable folder until removed:
// the title file as it is on disk, and the bridge bytes once set.
struct MovieUrls {
    QString token;
    QUrl bridge;
    QUrl title;
};
MovieUrls AddMovie(const QString& titleFile);
void SetBridge(const QString& token, QByteArray bridge);
void RemoveMovie(const QString& token);

// A random value no page or movie can guess (128 bits, hex).
QString NewSecret();

}  // namespace moviesandbox
