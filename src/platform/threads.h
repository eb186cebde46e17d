#pragma once

#include <signal.h>

#include <thread>
#include <utility>

#include "platform/descriptor.h"

namespace velmorax {

// Blocks every signal on the calling thread while it lives: a thread started meanwhile inherits
// the mask, so that signals go to the thread that tests for them.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Starts body on a thread that takes no signals. Throws std::system_error when no thread can be
// had, body (and what it owns) going with it.
template <typename Body>
std::jthread StartQuietThread(Body body) {
  const SignalsBlocked blocked;
  return std::jthread(std::move(body));
}

// Closes fd on a quiet thread of its own, which the caller does not wait for: closing a file
// that was emptied and then filled makes some file systems (ext4) write it out first, which a
// stop must not wait for. Closes it here where no thread can be had.
void CloseWithoutWaiting(Descriptor fd);

}  // namespace velmorax
