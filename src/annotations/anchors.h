#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/document_fingerprint.h"
#include "document/index_build.h"
#include "document/line_access.h"
#include "platform/files.h"

namespace velmorax {

// How a line begins: the length of its text (its line end left out) and its first 8 bytes (fewer
// for a shorter text), as a word whose lowest byte is the first, the rest 0. Lines of the same
// text begin alike; the search hashes only the lines whose span (which the index gives) and
// first bytes an anchored line's may have.
struct LineStart {
  std::int64_t length = 0;
  std::uint64_t first_bytes = 0;

  friend bool operator==(const LineStart&, const LineStart&) = default;
};

struct LineStarts {
  LineStart text;
  std::array<LineStart, 4> neighbours{};  // lines n - 2, n - 1, n + 1, n + 2; 0s outside

  friend bool operator==(const LineStarts&, const LineStarts&) = default;
};

// What an annotation is attached to: a hash of its line's text and of the two lines above and
// the two below (lines outside the document hash as kNoLineHash), and how each of them begins.
struct LineAnchor {
  std::uint64_t text = 0;
  std::array<std::uint64_t, 4> neighbours{};  // lines n - 2, n - 1, n + 1, n + 2
  // Missing from an anchor file of the first version: every line is then a candidate.
  std::optional<LineStarts> starts;

  friend bool operator==(const LineAnchor&, const LineAnchor&) = default;
  // The same text with the same neighbours, whatever the starts.
  bool SameLines(const LineAnchor& other) const {
    return text == other.text && neighbours == other.neighbours;
  }
};

inline constexpr std::uint64_t kNoLineHash = 0;

// The anchor of line n of the document as it is now.
LineAnchor AnchorOf(const Document& document, LineNumber n);

enum class AnchorKind : char {
  kCurrentLine = 'L',
  kChapter = 'C',
  kBookmark = 'B',
};

// One annotation and what it is attached to. A chapter stop is told by its title and line, a
// bookmark by its number.
struct Anchor {
  AnchorKind kind = AnchorKind::kCurrentLine;
  LineNumber line = kNoLine;
  LineAnchor at;
  ShortString<40> title;  // a chapter stop's
  int bookmark = 0;       // 1..10

  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// The anchors of a document's annotations and the fingerprint of the text they were taken from.
struct AnchorSet {
  DocumentFingerprint fingerprint;
  std::vector<Anchor> anchors;

  friend bool operator==(const AnchorSet&, const AnchorSet&) = default;
};

// The anchors of the current line, every chapter stop and, when with_bookmarks, every bookmark
// set; nothing when the document's fingerprint cannot be taken.
std::optional<AnchorSet> TakeAnchors(const Document& document, const Annotations& notes,
                                     LineNumber current_line, bool with_bookmarks);

// The anchor file, kept in the per-user state store beside the document's entry: a first line
// "VELMORAX ANCHORS 2", the fingerprint as size/seconds/nanoseconds/hash, then one line per
// anchor: kind/line/text hash/four neighbour hashes, the length and first bytes of its text
// and of each neighbour (ten fields, "-" each for an anchor without them), then for a chapter
// stop "/" and its title. Hashes and first bytes in hexadecimal. Bookmarks are never written. A
// file of the first version ("VELMORAX ANCHORS 1", its lines without the ten fields) is read as
// well, its anchors without starts.
std::string FormatAnchors(const AnchorSet& set);
// Nothing for a file that is not one; lines that do not parse are left out.
std::optional<AnchorSet> ParseAnchors(std::string_view bytes);
std::optional<AnchorSet> LoadAnchors(const std::string& file_name);
// Replaces the file atomically (its store folder made first).
WriteResult SaveAnchors(const std::string& file_name, const AnchorSet& set);

// For each anchor, the line of the document with the same text whose neighbours match best, the
// nearest to the anchor's old line among equals; nothing where no line has its text. An anchor
// whose old line still matches in full stays there. For the others the index alone is read first,
// for the lines whose four neighbours' spans and their own may be an anchor's (its starts give
// the lengths), and only those are read: the nearest whose text and four neighbours match is the
// line. Only for the anchors still left (none matches in full, or without starts) is the document
// read, once, from its first line to its last, and only its lines with the span and first bytes
// of an anchored line are hashed (every line, for an anchor without starts). Nothing at all (no
// line for any) when should_stop answers true, which it is asked between blocks, or when the
// document cannot be read.
std::optional<std::vector<std::optional<LineNumber>>> FindAnchoredLines(
    const Document& document, const std::vector<Anchor>& anchors, const StopTest& should_stop = {});

// A chapter stop that re-anchoring moved: a merge takes it and its old line as one stop.
struct ChapterMove {
  ShortString<40> title;
  LineNumber from = kNoLine;
  LineNumber to = kNoLine;

  friend bool operator==(const ChapterMove&, const ChapterMove&) = default;
};

struct ReanchorResult {
  int moved = 0;      // annotations found on another line
  int not_found = 0;  // annotations whose text is gone: they keep their number, cut to the document
  std::vector<ChapterMove> chapter_moves;
};

// Moves the annotations that set holds an anchor for (a chapter stop of the same title and line,
// the current line when it is the same, a bookmark set to the same line) to where
// FindAnchoredLines finds their text in the document. Annotations without an anchor stay as they
// are. The chapter table is left unsorted.
ReanchorResult Reanchor(const Document& document, const AnchorSet& set, Annotations& notes,
                        LineNumber& current_line, const StopTest& should_stop = {});

// "N annotations moved, M not found"; empty when both are 0.
std::string ReanchorNotice(const ReanchorResult& result);

// Gives entries of the table at a moved stop's old line, with its title, the line it moved to.
void FollowChapterMoves(Annotations& notes, const std::vector<ChapterMove>& moves);
// Adds the moves of a later re-anchoring to moves: a stop moved twice goes from either of its
// old lines to its last.
void ComposeChapterMoves(std::vector<ChapterMove>& moves, const std::vector<ChapterMove>& later);

}  // namespace velmorax
