#include "ui/line_edit.h"

#include "platform/keys.h"
#include "platform/string_utils.h"

namespace velmorax {
namespace {

bool EndsEdit(std::uint8_t scan_code) {
  return scan_code == scan::kUp || scan_code == scan::kDown ||
         (scan_code >= scan::kF1 && scan_code <= scan::kF10);
}

}  // namespace

DosKey LineEdit(Console& console, int column, int row, int& position, int max_length,
                ShortString<80>& text) {
  // Erases the cell of the old last character after a deletion.
  auto blank_after_text = [&] {
    console.GotoXY(column + static_cast<int>(text.size()), row);
    console.WriteChar(' ');
  };
  for (;;) {
    console.GotoXY(column, row);
    console.Write(text.view());
    console.GotoXY(column + position, row);
    const DosKey key = console.ReadKey();
    const std::uint8_t c = key.ch;
    if (c == 0) {
      const std::uint8_t scan_code = key.scan;
      if (EndsEdit(scan_code)) {
        return key;
      }
      const int length = static_cast<int>(text.size());
      switch (scan_code) {
        case scan::kLeft:
          if (position > 0) {
            --position;
          }
          break;
        case scan::kRight:
          if (position < length) {
            ++position;
          }
          break;
        case scan::kHome:
          position = 0;
          break;
        case scan::kEnd:
          position = length;
          break;
        case scan::kDel:
          if (position < length) {
            text.erase(static_cast<std::size_t>(position));
            blank_after_text();
          }
          break;
        default:
          console.Bell();
          break;
      }
      continue;
    }
    if (c >= 0x20) {
      if (static_cast<int>(text.size()) < max_length) {
        text.insert(static_cast<std::size_t>(position), static_cast<char>(c));
        ++position;
      }
    } else if (c == key::kBackspace) {
      if (position > 0) {
        --position;
        text.erase(static_cast<std::size_t>(position));
        blank_after_text();
      }
    } else if (c == key::kEnter || c == key::kEsc) {
      return key;
    } else if (c == key::Ctrl('Y')) {
      text.clear();
      position = 0;
      console.GotoXY(column, row);
      console.Write(Spaces(max_length).view());
    } else {
      console.Bell();
    }
  }
}

}  // namespace velmorax
