#pragma once
// What the left-hand column of the main window lists and which panel item
// activation feeds; the category buttons set it.
enum ViewMode : int {
    VIEW_HOME = 0,      // tree 1022 with the home tabs
    VIEW_TITLES = 1,    // tree 1021 with classes and titles
    VIEW_CARTOONS = 2,  // tree 1021 with cartoon classes and pages
    VIEW_CLUB = 3,      // no tree; the browser 1032 shows a page
};
