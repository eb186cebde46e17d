#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"
#include "ui/ui_kit.h"
#include "ui/windows.h"

namespace velmorax {

// A centred box of text width and height; afterwards its interior is the text window.
void OpenPromptBox(UiKit& ui, int width, int height, SavedWindow& box);
void OpenMessageBox(UiKit& ui, int width, int height, SavedWindow& box);
void ClosePromptBox(UiKit& ui, SavedWindow& box);

// Number questions: false (and 0) when the answer does not convert.
bool AskInteger(UiKit& ui, std::string_view prompt, std::int16_t& value);
// Line numbers are 32-bit: the answer is the low 32 bits of the typed number.
bool AskWord(UiKit& ui, std::string_view prompt, std::uint32_t& value);
// max_length only sizes the box.
void AskText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length);
void EditText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length);
// One key; 0 for an extended key, whose scan code stays pending.
std::uint8_t AskKey(UiKit& ui, std::string_view prompt);
void ShowNotice(UiKit& ui, std::string_view text);
void ReportError(UiKit& ui, std::string_view text);

}  // namespace velmorax
