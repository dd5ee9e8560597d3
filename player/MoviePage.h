#pragma once
// The web page a movie plays in, and the spare view the movie controls hand
// on. The page stays where the program put it (no navigation, windows, file
// choosers, permissions or full screen) and passes on only the console
// messages that carry its secret. A control gives its view back when it goes:
// the old movie's player ends at once (picture, sound, its script objects and
// stored values go with it) and the next control takes the view over with a
// new player and a new secret, which spares it starting a browser view and
// the player's code. A page that has played many or large movies, or that
// failed, is opened afresh as a new document.
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineView;

class RufflePage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit RufflePage(QObject* parent = nullptr);

    // Starts a new movie page (a new document: no script, sound or state of
    // the one before) that no messages are believed from until SetSecret.
    // With a movie (the addresses of its bridge and title, and its
    // generation), the page asks for both at once and starts playing it as
    // soon as its player code is there.
    void OpenFresh(const QString& bridgeUrl = {}, const QString& titleUrl = {}, int generation = 0);
    void SetSecret(const QString& secret) { m_secret = secret; }
    // Ends the movie shown and readies the page for the next control: a new
    // player in this document, or a new document once this one has had its share.
    void Recycle();
    // A movie of `bytes` (uncompressed) goes into the page.
    void NoteMovie(qint64 bytes);
    // The fresh page has loaded, or is loading.
    bool IsLoaded() const { return m_loaded; }
    bool IsOpening() const { return m_opening; }
    // The runtime folder has not changed since the page was opened.
    bool IsCurrent() const;

signals:
    // The text after "<secret>:" of a message that carries the secret.
    void MessageArrived(const QString& json);
    // The page opened by OpenFresh has loaded (ok) or failed.
    void PageOpened(bool ok);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    QString m_secret;
    int m_folderChanges = -1;
    int m_movies = 0;
    qint64 m_movieBytes = 0;
    QUrl m_openingUrl;
    int m_openings = 0;
    bool m_navigationAllowed = false;
    bool m_opening = false;
    bool m_loaded = false;
};

namespace movieviews {

// A view with a movie page that plays nothing: the spare one if there is one,
// else a new one whose page is not opened yet (see OpenFresh). The caller owns
// it.
QWebEngineView* Take();
// Makes the spare view now, its page opened, unless there is one: the first
// movie then finds the player's code loaded.
void Prepare();
// Takes a view back: its movie ends at once and the view is kept as the spare
// one (or deleted when there is one already, or when its page stopped
// answering).
void Give(QWebEngineView* view, bool answering);
// The page of a view made by Take.
RufflePage* PageOf(QWebEngineView* view);

}  // namespace movieviews
