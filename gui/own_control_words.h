// The words of the rich-text box and of the browser, asked before the common
// words. Internal to gui/.
#pragma once
#include <QString>
#include <optional>

#include "gui/gui_objects.h"
#include "gui/property_words.h"

namespace vks::gui {

// nullopt / false: not a word of the box (the common words are asked next).
std::optional<QString> readRichTextWord(GuiObjects& objects, ObjId id, const QString& word);
bool setRichTextWord(GuiObjects& objects, ObjId id, const QString& word, const SetValue& v);

std::optional<QString> readBrowserWord(GuiObjects& objects, ObjId id, const QString& word);
bool setBrowserWord(GuiObjects& objects, ObjId id, const QString& word, const SetValue& v);

}  // namespace vks::gui
