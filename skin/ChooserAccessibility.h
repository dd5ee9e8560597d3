#pragma once
// The skin chooser as screen readers and tools on the accessibility bus see
// it: besides its sliders, every clickable item the skin draws on it (the
// three pages, the colour, texture and theme swatches) is a control with a
// name, a place and a press action that clicks it as the mouse would.
#include <string>

// Makes every skin chooser created from now on tell its drawn items. Once is
// enough; later calls do nothing.
void InstallChooserAccessibility();

// The name of a drawn item of the chooser ("radiobtn.color", "item.color.22",
// ...), GBK; empty for an item the chooser does not know.
std::string ChooserItemName(const std::string& item);
