#include "platform/threads.h"

#include <system_error>

namespace velmorax {

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void CloseWithoutWaiting(Descriptor fd) {
  try {
    StartQuietThread([fd = std::move(fd)]() mutable { fd.Reset(); }).detach();
  } catch (const std::system_error&) {
    // fd went with the body that could not start, and closed here.
  }
}

}  // namespace velmorax
