#pragma once
// The two catalogue writes of the player panel: a title added to the
// favourites, and every start of a title counted in the catalogue and the play
// history. Each opens its own session on the catalogue and tells the user
// what the favourites button did.
#include "store/CatalogueFile.h"

#include <string>

class QWidget;

namespace favourites {

// The favourite is added, or re-stamped and counted when it is one already;
// the user is told which (boxes with no owner). `panel` owns the CODE:1002 box.
void Add(const store::CatalogueFile& catalogue, QWidget* panel, const std::string& title);

// Raises the title's play count and updates or adds its history row; silent
// but for the CODE:1002 box owned by `panel`.
void RecordPlay(const store::CatalogueFile& catalogue, QWidget* panel, const std::string& title);

}  // namespace favourites
