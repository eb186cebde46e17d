#pragma once

#include <cstdint>
#include <exception>
#include <optional>

#include "platform/keys.h"
#include "platform/work_control.h"
#include "ui/event_loop.h"
#include "ui/ui_kit.h"
#include "ui/windows.h"

namespace velmorax {

// Runs long work under one rule: a key stops it, a resize or a resume draws everything open again
// (the progress box too) and the work goes on, a mouse report is ignored. Once stopped it stays
// stopped; the key that stopped it is kept for the caller. The end of the program (Ctrl-C, a
// hangup) stops the work too and leaves from End, once the work has put its files in order.
class WorkRunner : public WorkControl, private Component {
 public:
  explicit WorkRunner(UiKit& ui) : ui_(ui) {}
  ~WorkRunner() override { Close(); }
  WorkRunner(const WorkRunner&) = delete;
  WorkRunner& operator=(const WorkRunner&) = delete;

  // Each Begin starts the work afresh; work without a progress box (steady scrolling) needs none.
  void Begin(const WorkProgress& progress) override;
  bool ShouldStop(std::uint64_t reached = 0) override;
  void End(bool drop_typed = false) override;

  // The key that stopped the work.
  std::optional<DosKey> stop_key() const { return stop_key_; }

 private:
  void Draw(UiKit& ui) override;
  void Hide(UiKit& ui) override;
  void Redraw(UiKit& ui) override;
  Reply OnEvent(UiKit& ui, const Event& event) override;
  void WriteProgress(Console& console) const;
  void ShowCount();
  void Close();

  UiKit& ui_;
  std::optional<WorkProgress> progress_;  // while its box shows
  OpenEntry open_;  // the box among what is open
  SavedWindow box_;
  std::uint64_t reached_ = 0;
  bool counted_ = false;  // the box shows the count reached
  std::optional<DosKey> stop_key_;
  std::exception_ptr ending_;  // the program's end, met while the work ran
};

}  // namespace velmorax
