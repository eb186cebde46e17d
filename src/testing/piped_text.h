#pragma once

#include <string>
#include <thread>

namespace velmorax::testing {

// A pipe that a thread fills with text, as a command piped into the program would, and then
// closes unless told to keep it open. Any amount of text: the thread waits for the reader.
class PipedText {
 public:
  enum class End { kClosed, kKeptOpen };

  explicit PipedText(std::string text, End end = End::kClosed);
  ~PipedText();
  PipedText(const PipedText&) = delete;
  PipedText& operator=(const PipedText&) = delete;

  int read_end() const { return read_end_; }
  // Waits until the whole text is in the pipe (or its reader has gone).
  void WaitUntilWritten();

 private:
  int read_end_ = -1;
  int write_end_ = -1;  // -1 once the thread has closed it
  std::thread writer_;
};

}  // namespace velmorax::testing
