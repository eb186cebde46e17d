#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace velmorax {

// What a terminal sends, in bursts with pauses between: FFh n is a pause of n milliseconds
// (n < FFh), FFh FFh the byte FFh, anything else a byte of the current burst.
struct KeyBurst {
  std::string bytes;
  int pause_ms = 0;  // after the burst
};

inline std::vector<KeyBurst> KeyBurstsOf(std::string_view input) {
  std::vector<KeyBurst> bursts(1);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(input[i]);
    if (b != 0xFF || i + 1 == input.size()) {
      bursts.back().bytes += input[i];
    } else if (static_cast<std::uint8_t>(input[++i]) == 0xFF) {
      bursts.back().bytes += '\xff';
    } else {
      bursts.back().pause_ms = static_cast<std::uint8_t>(input[i]);
      bursts.emplace_back();
    }
  }
  return bursts;
}

// What decoding any input must give: only keys the program knows (a byte other than 0, or 0 and
// a scan code) and mouse reports on a cell (column and row from 1), the same events whether a
// burst comes in one read or byte by byte, and nothing left pending once the deadline has passed.
// Returns what went wrong, empty when nothing did. Shared by the tests and the fuzzer.
inline std::string CheckKeyDecoding(std::string_view input) {
  KeyDecoder whole;
  KeyDecoder bytewise;
  // Key strings as terminfo gives them, some of them also known to the decoder itself.
  for (KeyDecoder* decoder : {&whole, &bytewise}) {
    decoder->AddSequence("\x1b[11~", Extended(scan::F(1)));
    decoder->AddSequence("\x1b[1~", Extended(scan::kHome));
    decoder->AddSequence("\x1bOH", Extended(scan::kHome));
  }
  std::vector<Event> whole_events;
  std::vector<Event> bytewise_events;
  auto drain = [](KeyDecoder& decoder, std::vector<Event>& events) {
    while (decoder.HasEvent()) {
      events.push_back(decoder.TakeEvent());
    }
  };
  std::int64_t now = 1000;
  for (const KeyBurst& burst : KeyBurstsOf(input)) {
    whole.Feed(burst.bytes, now);
    for (char c : burst.bytes) {
      bytewise.Feed(std::string_view(&c, 1), now);
    }
    now += burst.pause_ms;
    whole.Tick(now);
    bytewise.Tick(now);
    if (burst.pause_ms >= KeyDecoder::kEscTimeoutMs && (whole.Deadline() || bytewise.Deadline())) {
      return "still pending after the deadline";
    }
    drain(whole, whole_events);
    drain(bytewise, bytewise_events);
  }
  for (KeyDecoder* decoder : {&whole, &bytewise}) {
    if (const std::optional<std::int64_t> deadline = decoder->Deadline()) {
      if (*deadline > now + KeyDecoder::kEscTimeoutMs) {
        return "a deadline further off than the timeout";
      }
      decoder->Tick(*deadline);
      if (decoder->Deadline()) {
        return "still pending after the deadline";
      }
    }
  }
  drain(whole, whole_events);
  drain(bytewise, bytewise_events);
  if (whole_events != bytewise_events) {
    return "a burst read whole gives other events than read byte by byte";
  }
  for (const Event& event : whole_events) {
    if (event.kind == Event::Kind::kMouse) {
      if (event.mouse.column < 1 || event.mouse.row < 1) {
        return "a mouse report off the screen";
      }
    } else if (event.kind != Event::Kind::kKey) {
      return "an event that only the terminal makes";
    } else if ((event.key.ch == 0) == (event.key.scan == 0)) {
      return "the key " + std::to_string(event.key.ch) + "/" + std::to_string(event.key.scan);
    }
  }
  return {};
}

}  // namespace velmorax
