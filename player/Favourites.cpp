/*
 * Performs the player panel's two catalogue writes, each in a session of its own that lasts only
 * for that call. OpenCatalogue opens the session, and it shows the CODE:1002 box itself when that
 * fails, so a caller only has to return. Add tells the user its outcome in message boxes with no
 * owner, while RecordPlay tells nothing.
 */
#include "Favourites.h"

#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "res/DataFaultBox.h"
#include "res/Strings.h"
#include "store/CatalogueSession.h"

#include <optional>

namespace {

// A session for one operation, or the CODE:1002 box (owned by the panel) and nothing.
std::optional<store::CatalogueSession> OpenCatalogue(const store::CatalogueFile& catalogue,
                                                     QWidget* panel) {
    std::optional<store::CatalogueSession> session = store::CatalogueSession::Open(catalogue);
    // An empty optional means the catalogue could not be opened; the box is shown here, once, so
    // neither caller reports the failure again.
    if (!session)
        res::ShowCode1002(panel, platform::MB_ICONHAND);
    return session;
}

}  // namespace

namespace favourites {

void Add(const store::CatalogueFile& catalogue, QWidget* panel, const std::string& title) {
    std::optional<store::CatalogueSession> session = OpenCatalogue(catalogue, panel);
    if (!session)
        return;
    // The re-stamp waits until the user has closed this box.
    const store::FavouriteResult result = session->AddFavourite(title, [&] {
        // This box is shown from inside AddFavourite, only when the title is a favourite already.
        platform::MessageBox(nullptr, platform::Format(res::kFavouriteAgainFormat, title.c_str()),
                             res::kTitleLalora, platform::MB_ICONINFORMATION);
    });
    // This case was already told by the box in the callback, so no second box follows.
    if (result == store::FavouriteResult::AlreadyFavourite)
        return;
    // Any result other than Added gets the failure text, so a FavouriteResult value not handled
    // here is reported as a failure.
    const char* format = result == store::FavouriteResult::Added ? res::kFavouriteAddedFormat
                                                                 : res::kFavouriteFailedFormat;
    platform::MessageBox(nullptr, platform::Format(format, title.c_str()), res::kTitleLalora,
                         platform::MB_ICONEXCLAMATION);
}

void RecordPlay(const store::CatalogueFile& catalogue, QWidget* panel, const std::string& title) {
    // The session lives only inside the if, so it closes as soon as the play is written.
    if (std::optional<store::CatalogueSession> session = OpenCatalogue(catalogue, panel))
        session->RecordPlay(title);
}

}  // namespace favourites
