#pragma once

#include <cstdint>
#include <vector>

#include "platform/utf8.h"

namespace velmorax {

// What the progress box of long work says: its text, and whether the count the work has reached
// (a line number) follows it.
struct WorkProgress {
  std::vector<RowColumn> text;
  int width = 0;  // text columns of the box at least
  bool counts = false;
};

// What long work (a scan of the document, an index build, a copy) tells and asks as it goes. The
// model's long work takes one, the event loop's runner answers it, so that the work knows nothing
// of keys or screens.
class WorkControl {
 public:
  virtual ~WorkControl() = default;
  // The work begins: its progress box shows.
  virtual void Begin(const WorkProgress& progress) = 0;
  // Asked before each step with the count reached: whether to give the work up. It stays cheap.
  virtual bool ShouldStop(std::uint64_t reached = 0) = 0;
  // The work ended: its box goes. A key typed ahead of its end is dropped when drop_typed is.
  virtual void End(bool drop_typed = false) = 0;
};

}  // namespace velmorax
