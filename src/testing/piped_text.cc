#include "testing/piped_text.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <utility>

namespace velmorax::testing {

PipedText::PipedText(std::string text, End end) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  read_end_ = ends[0];
  write_end_ = ends[1];
  writer_ = std::thread([this, text = std::move(text), end] {
    // A reader that goes early makes the write fail instead of ending the tests.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(write_end_, text.data() + done, text.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (end == End::kClosed) {
      close(std::exchange(write_end_, -1));
    }
  });
}

PipedText::~PipedText() {
  // The reader goes first, so that a writer still waiting for it gives up.
  if (read_end_ >= 0) {
    close(read_end_);
  }
  WaitUntilWritten();
  if (write_end_ >= 0) {
    close(write_end_);
  }
}

void PipedText::WaitUntilWritten() {
  if (writer_.joinable()) {
    writer_.join();
  }
}

}  // namespace velmorax::testing
