#pragma once

#include <functional>
#include <thread>

namespace velmorax {

// Starts body on a thread that takes no signals, so that they go to the thread that tests for
// them. Throws std::system_error when no thread can be had.
std::jthread StartQuietThread(std::function<void()> body);

// Closes fd on a quiet thread of its own, which the caller does not wait for: closing a file
// that was emptied and then filled makes some file systems (ext4) write it out first, which a
// stop must not wait for. Closes it here where no thread can be had.
void CloseWithoutWaiting(int fd);

}  // namespace velmorax
