#include "platform/glyphs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace velmorax {
namespace {

// Glyphs of the control bytes 00h..1Fh.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kHouse = 0x2302;  // 7Fh
// Glyphs of 80h..FFh.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins for 00h..1Fh and 80h..FFh.
constexpr std::string_view kLowAscii = " oo*****ooooo***><|!PS_|^v><L-^v";
// Eight rows of sixteen, one for each high hex digit 8 to F: 82h is the third character of the
// first row, 'e'.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";

// VT100 line-drawing letters for the frame glyphs B3h..DAh.
constexpr Cp437Byte kFirstFrameGlyph = 0xB3;
// Single, double and mixed frames share letters, so B3h and BAh both give 'x'. The 40 letters also
// set the upper bound in LineDrawingOfGlyph.
constexpr std::string_view kFrameLineDrawing =
    "xuuukkuxkjjjk"     // B3h..BFh
    "mvwtqnttmlvwtqnv"  // C0h..CFh
    "vwwmmllnnjl";      // D0h..DAh

}  // namespace

char32_t UnicodeOfGlyph(Cp437Byte g) {
  if (g < 0x20) {
    return kLow[g];
  }
  if (g < 0x7F) {
    return g;
  }
  if (g == 0x7F) {
    return kHouse;
  }
  return kHigh[g - 0x80];
}

std::optional<Cp437Byte> GlyphOfUnicode(char32_t c) {
  // 7Fh stays out of this shortcut because that byte shows U+2302.
  if (c >= 0x20 && c < 0x7F) {
    return static_cast<Cp437Byte>(c);
  }
  // Every glyph by its character, the lower byte first where two share one: looked up for each
  // cell drawn in a locale that is not UTF-8.
  static const auto kByUnicode = [] {
    std::array<std::pair<char32_t, Cp437Byte>, 255> glyphs{};
    // Starts at 1 because 00h shares U+0020 with 20h. The counter is an int since a Cp437Byte
    // would wrap before reaching 256.
    for (int g = 1; g < 256; ++g) {
      glyphs[static_cast<std::size_t>(g - 1)] = {UnicodeOfGlyph(static_cast<Cp437Byte>(g)),
                                                 static_cast<Cp437Byte>(g)};
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
  }();
  const auto at =
      std::lower_bound(kByUnicode.begin(), kByUnicode.end(), std::pair<char32_t, Cp437Byte>{c, 0});
  // lower_bound gives the next larger entry when c is absent, hence the equality check.
  if (at != kByUnicode.end() && at->first == c) {
    return at->second;
  }
  return std::nullopt;
}

char LineDrawingOfGlyph(char32_t c) {
  const Cp437Byte g = GlyphOfUnicode(c).value_or(0);
  // Below B3h the subtraction goes negative and wraps to a huge index, which the range check
  // rejects. For U+2550, CDh - B3h = 26 gives 'q'.
  std::size_t at = static_cast<std::size_t>(g - kFirstFrameGlyph);
  return g >= kFirstFrameGlyph && at < kFrameLineDrawing.size() ? kFrameLineDrawing[at] : 0;
}

char AsciiOfGlyph(char32_t c) {
  const std::optional<Cp437Byte> glyph = GlyphOfUnicode(c);
  if (!glyph) {
    return '?';
  }
  const Cp437Byte g = *glyph;
  if (g < 0x20) {
    // Entry 0 is not reached from here, as a blank comes back as 20h.
    return kLowAscii[g];
  }
  if (g < 0x7F) {
    return static_cast<char>(g);
  }
  if (g == 0x7F) {
    return '^';
  }
  return kHighAscii[g - 0x80];
}

}  // namespace velmorax
