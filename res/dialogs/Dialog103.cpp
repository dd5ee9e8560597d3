/*
 * Defines the main window's popup template 103: category radio buttons, home tabs, frame buttons,
 * two catalogue trees, a browser placeholder and a bottom status row with a hidden progress bar.
 */
#include "Dialogs.h"

#include "res/Strings.h"

namespace res {

using namespace platform;

// The frame buttons run right to left along the top at x 520, 497, 475, 453 and 430, each named by
// a Strings.h name since they show only a picture; the skin button sits lower, at y 38.
const DialogTemplate& Dialog103() {
    // Of the seven category buttons only Home, Songs, Cartoons and Club are visible; Cartoons and
    // Club reuse the x positions 82 and 121 of the hidden Stories and Knowledge, so the visible
    // row runs 4, 43, 82, 121. CF_GROUP marks Home and the Latest tab, the first button of each
    // radio row.
    static const DialogTemplate dialog{
        103,
        "MS Shell Dlg",
        9,
        547,
        350,
        DS_POPUP | DS_VISIBLE | DS_APPWINDOW,
        "",
        {
            {IDC_RADIO_HOME, ControlClass::RadioButton, kCategoryHome, 4, 17, 40, 41, CF_GROUP},
            {IDC_RADIO_SONGS, ControlClass::RadioButton, kCategorySongs, 43, 17, 40, 41},
            {IDC_RADIO_STORIES, ControlClass::RadioButton, kCategoryStories, 82, 17, 40, 41,
             CF_HIDDEN},
            {IDC_RADIO_KNOWLEDGE, ControlClass::RadioButton, kCategoryKnowledge, 121, 17, 40, 41,
             CF_HIDDEN},
            {IDC_RADIO_GAMES, ControlClass::RadioButton, kCategoryGames, 160, 17, 40, 41,
             CF_HIDDEN},
            {IDC_RADIO_CARTOONS, ControlClass::RadioButton, kCategoryCartoons, 82, 17, 40, 41},
            {IDC_RADIO_CLUB, ControlClass::RadioButton, kCategoryClub, 121, 17, 40, 41},
            {IDC_PROGRESS, ControlClass::Progress, "", 482, 337, 58, 6, CF_HIDDEN},
            {IDC_EDIT_PROGRESS, ControlClass::Edit, "", 0, 0, 6, 12, CF_HIDDEN | CF_DISABLED},
            {IDC_BTN_CLOSE, ControlClass::PushButton, "", 520, 0, 20, 14, 0, kNameClose},
            {IDC_BTN_MAXIMIZE, ControlClass::PushButton, "", 497, 0, 20, 14, 0, kNameMaximize},
            {IDC_BTN_MINIMIZE, ControlClass::PushButton, "", 475, 0, 20, 14, 0, kNameMinimize},
            {IDC_BTN_MENU, ControlClass::PushButton, "", 453, 0, 20, 14, 0, kNameMenu},
            {IDC_BTN_FEEDBACK, ControlClass::PushButton, "", 430, 0, 20, 14, 0, kNameFeedback},
            {IDC_TREE_CATALOGUE, ControlClass::Tree, "", 7, 83, 117, 260, CF_HIDDEN},
            {IDC_BTN_SKIN, ControlClass::PushButton, "", 520, 38, 20, 14, 0, kNameSkin},
            {IDC_STATIC_NAME, ControlClass::Static, "Lalora", 18, 4, 58, 8, CF_HIDDEN},
            {IDC_TAB_LATEST, ControlClass::RadioButton, kTabLatest, 0, 61, 43, 15, CF_GROUP},
            {IDC_TAB_FAVOURITES, ControlClass::RadioButton, kTabFavourites, 38, 61, 43, 15},
            {IDC_TAB_HISTORY, ControlClass::RadioButton, kTabWatched, 78, 61, 43, 15},
            {IDC_TREE_HOME, ControlClass::Tree, "", 7, 83, 117, 260},
            {IDC_BTN_NAVTEXT, ControlClass::PushButton, "Vantri", 8, 61, 60, 14,
             CF_HIDDEN | CF_DISABLED},
            {IDC_BROWSER, ControlClass::Placeholder, "", 7, 60, 471, 283},
            {IDC_STATUS_TEXT, ControlClass::Static, "共 97882 位宝宝在乐园", 8, 339, 70, 8},
            {IDC_LINK_TEXT, ControlClass::Static, "", 129, 339, 301, 8, CF_NOTIFY},
        }};
    // The two trees share one rectangle, and only the home tree is visible.
    return dialog;
}

}  // namespace res
