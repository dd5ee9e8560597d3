#pragma once
// The one browser profile every page of the program shares: one cache and one
// cookie store, kept in the user's data folder (the program folder may be
// read-only), with what no hosted page may do switched off for all of them.
#include <QString>

class QWebEngineProfile;

// Created on first use, owned by the application object.
QWebEngineProfile* ProgramWebProfile();

// Where the profile keeps its files: "Lalora/browser" in the XDG data home.
QString WebProfileFolder();
