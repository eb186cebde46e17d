#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/short_string.h"
#include "ui/ui_kit.h"
#include "ui/windows.h"

namespace velmorax {

// A centred box of text width (at most 76) and height (at most rows - 2) in BoxColor; afterwards
// its interior is the text window and the text attribute that was current waits in
// saved_text_attr.
void OpenPromptBox(UiKit& ui, int width, int height, SavedWindow& box);
// Puts the screen back and then the saved text attribute.
void ClosePromptBox(UiKit& ui, SavedWindow& box);

// Number questions: false (and 0) when the answer does not convert. AskInteger takes a 32-bit
// number and answers its low 16 bits as signed.
bool AskInteger(UiKit& ui, std::string_view prompt, std::int16_t& value);
// Line numbers are 32-bit: the answer is the low 32 bits of the typed number, as unsigned.
bool AskWord(UiKit& ui, std::string_view prompt, std::uint32_t& value);
// The prompts show their texts in the document's encoding (Console::WriteText), so that a title or
// a keyword in a question shows as it is, and the answers are in it too. max_length only sizes
// the box.
void AskText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length);
void EditText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length);
// One key, whole.
DosKey AskKey(UiKit& ui, std::string_view prompt);
// AskKey for a question that Y or y answers yes; every other key, Esc included, means no.
bool AskYes(UiKit& ui, std::string_view prompt);
// Both wait for any key; the error box rings the bell.
void ShowNotice(UiKit& ui, std::string_view text);
void ReportError(UiKit& ui, std::string_view text);
// The error box, then the end of the program (exit status 1) with message for standard error.
[[noreturn]] void ReportFatalError(UiKit& ui, std::string_view text, std::string message);

}  // namespace velmorax
