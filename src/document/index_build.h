#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "platform/threads.h"

namespace velmorax {

// Takes the records of an index in order; false when they could not be kept.
using RecordSink = std::function<bool(std::string_view)>;
// StopTest (platform/files.h) is asked between two slices of a build, a few milliseconds apart
// at most; true gives the build up.

// How a build divides its work. Tests make the pieces tiny, so that line ends fall on every
// boundary.
struct BuildShape {
  // Bytes of the document scanned by one thread and handed on as one piece; 0 for a size that keeps
  // 8 MiB in flight, from 512 KiB on eight threads to 1 MiB on four or fewer.
  std::size_t slice_size = 0;
  // Bytes of a slice read at once, into a buffer of each thread's own; 0 for 256 KiB.
  std::size_t read_size = 0;
  // Threads that scan slices, the calling thread among them; 0 for UsefulReadThreads(), 1 to
  // scan on the calling thread alone.
  unsigned threads = 0;
  // Scans 32 bytes at a time where the processor can (AVX2), else 16 (SSE2).
  bool wide_vectors = true;
};

// Threads worth reading a document at once (the index build, the block search): one a core that
// this process may run on, up to the point where copying out of the page cache waits on memory
// rather than on cores.
unsigned UsefulReadThreads();

// Reads the document from its start and hands sink its index: the record 0, then the offset
// after each line end (an LF, or a CR that no LF follows). False on a failed read or sink, when
// should_stop answers true, or when the document reaches 2 GiB. The memory used depends on the
// shape, never on the document's size.
bool WriteRecords(int document_fd, const RecordSink& sink, const StopTest& should_stop = {},
                  const BuildShape& shape = {});

}  // namespace velmorax
