/*
 * Lets long work poll for keys while its progress box stands on the screen. Begin draws the box
 * and enters it in what is open, ShouldStop lets waiting events reach OnEvent, which records a key
 * in stop_key_, and End takes the box down. An exception from the events waits in ending_ until
 * End.
 */
#include "ui/work_runner.h"

#include <utility>

#include "platform/string_utils.h"
#include "ui/prompts.h"

namespace velmorax {

void WorkRunner::Begin(const WorkProgress& progress) {
  Close();
  progress_ = progress;
  counted_ = false;
  stop_key_.reset();
  Redraw(ui_);
  open_.Open(ui_, *this);
  // A box that never changes is shown at once: the work may be slow to ask anything.
  if (!progress_->counts) {
    ui_.console.Present();
  }
}

bool WorkRunner::ShouldStop(std::uint64_t reached) {
  reached_ = reached;
  // The count changes only when the screen is about to be shown.
  if (progress_ && progress_->counts && (!counted_ || ui_.console.PresentDue())) {
    ShowCount();
  }
  // Once the work is stopped no more events are read here, so later keys stay waiting.
  if (!stop_key_ && !ending_) {
    try {
      RunWaitingEvents(ui_, *this);
    } catch (...) {
      ending_ = std::current_exception();
    }
  }
  return stop_key_.has_value() || ending_ != nullptr;
}

void WorkRunner::Close() {
  // Begin, End and the destructor all come here, so a box already gone must be passed over.
  if (progress_) {
    open_.Close();
    ClosePromptBox(ui_, box_);
    progress_.reset();
  }
}

void WorkRunner::End(bool drop_typed) {
  Close();
  // The box is gone before the exception leaves, and the exchange empties ending_ so that later
  // work does not begin stopped.
  if (ending_) {
    std::rethrow_exception(std::exchange(ending_, nullptr));
  }
  if (drop_typed) {
    // OnEvent may record the dropped key as the one that stopped the work, so the earlier value is
    // put back.
    const std::optional<DosKey> stopped_by = stop_key_;
    RunWaitingEvents(ui_, *this);
    stop_key_ = stopped_by;
  }
}

void WorkRunner::WriteProgress(Console& console) const {
  console.WriteColumns(progress_->text);
  if (counted_) {
    console.Write(WordToText(static_cast<std::uint32_t>(reached_)).view());
  }
}

void WorkRunner::Draw(UiKit& ui) {
  const Attr colour = ui.colors.box_color;
  DrawFrame(ui.console, box_, colour / 16, colour % 16, FrameStyle::kDoubleHorizontal);
  WriteProgress(ui.console);
}

void WorkRunner::Hide(UiKit& ui) { RestoreWindow(ui.console, box_); }

void WorkRunner::Redraw(UiKit& ui) {
  OpenPromptBox(ui, progress_->width, 1, box_);
  WriteProgress(ui.console);
}

void WorkRunner::ShowCount() {
  counted_ = true;
  ui_.console.ClearWindow();
  WriteProgress(ui_.console);
}

Reply WorkRunner::OnEvent(UiKit& /*ui*/, const Event& event) {
  if (!event.is_key()) {
    return Reply::kHandled;  // ignored, and by nothing beneath either
  }
  if (!stop_key_) {
    stop_key_ = event.key;
  }
  return Reply::kClosed;
}

}  // namespace velmorax
