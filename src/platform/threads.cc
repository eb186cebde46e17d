#include "platform/threads.h"

#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace velmorax {

std::jthread StartQuietThread(std::function<void()> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  struct Restore {
    ~Restore() { pthread_sigmask(SIG_SETMASK, previous, nullptr); }
    const sigset_t* previous;
  } restore{&previous};
  return std::jthread(std::move(body));
}

void CloseWithoutWaiting(int fd) {
  try {
    StartQuietThread([fd] { close(fd); }).detach();
  } catch (const std::system_error&) {
    close(fd);
  }
}

}  // namespace velmorax
