// The least an index build can cost: threads over slices of the document read it with pread
// into 256 KiB buffers of their own, find the line ends with the program's own vector scan and
// write the same .ARI records, through a temporary file renamed over the index. Nothing else: no
// progress box, no stop test, no processor pinning, no files beside the document looked at.
// bench/compare.sh times it beside the program's build; one thread for the one-core figure.
//
//   velmorax_build_floor DOCUMENT INDEX THREADS

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/index_record.h"
#include "document/line_end_scan.h"
#include "platform/files.h"

namespace velmorax {
namespace {

constexpr std::size_t kReadSize = std::size_t{256} << 10;
constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::size_t kSliceSize = std::size_t{1} << 20;

// Scans [from, to) of the document 256 KiB at a time, calling stored(end) after each piece with
// the end of the records at out. False on a failed read.
template <typename Stored>
bool ScanRange(int fd, std::int64_t from, std::int64_t to, char* text, LineEndScan scan, char* out,
               Stored stored) {
  for (std::int64_t at = from; at < to;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(kReadSize, to - at));
    const std::int64_t got = ReadFullyAt(fd, text, wanted + 1, at);
    if (got < 0) {
      return false;
    }
    const std::size_t size = std::min(static_cast<std::size_t>(got), wanted);
    std::memset(text + got, 0, kLineEndChunk + 1);
    out = stored(scan(text, size, static_cast<std::uint32_t>(at), out));
    if (size < wanted) {
      return true;
    }
    at += static_cast<std::int64_t>(size);
  }
  return true;
}

bool BuildAlone(int document, int index, std::int64_t size, LineEndScan scan) {
  std::unique_ptr<char[]> text(new char[kReadSize + kLineEndChunk + 2]);
  std::unique_ptr<char[]> records(new char[kWriteSize + LineEndRoom(kReadSize)]);
  char* const begin = records.get();
  StoreRecord(begin, 0);
  bool written = true;
  const auto flush = [&](char* end, std::size_t at_least) {
    const auto bytes = static_cast<std::size_t>(end - begin);
    if (bytes < at_least) {
      return end;
    }
    written = written && WriteAll(index, {begin, bytes});
    return begin;
  };
  char* end = begin + kRecordSize;
  const bool read = ScanRange(document, 0, size, text.get(), scan, end,
                              [&](char* stored) { return end = flush(stored, kWriteSize); });
  flush(end, 1);
  return read && written;
}

// Slice k (of kSliceSize bytes) on thread k % threads, which writes its records as soon as the
// slice before it has said where they go: the writes keep pace with the scans.
bool BuildWithThreads(int document, int index, std::int64_t size, unsigned threads,
                      LineEndScan scan) {
  const std::int64_t slices = size / static_cast<std::int64_t>(kSliceSize) + 1;
  // Where each slice's records begin in the index, once the slice before it has ended.
  std::vector<std::atomic<std::int64_t>> starts(static_cast<std::size_t>(slices) + 1);
  for (auto& start : starts) {
    start.store(-1, std::memory_order_relaxed);
  }
  starts[0].store(0);
  std::atomic<bool> ok{true};
  std::vector<std::thread> crew;
  for (unsigned t = 0; t < threads; ++t) {
    crew.emplace_back([&, t] {
      std::unique_ptr<char[]> text(new char[kReadSize + kLineEndChunk + 2]);
      std::unique_ptr<char[]> records(new char[LineEndRoom(kSliceSize) + kRecordSize]);
      for (std::int64_t k = t; k < slices; k += threads) {
        const std::int64_t from = k * static_cast<std::int64_t>(kSliceSize);
        char* end = records.get();
        if (k == 0) {
          StoreRecord(end, 0);
          end += kRecordSize;
        }
        if (!ScanRange(document, from, std::min(size, from + std::int64_t{kSliceSize}), text.get(),
                       scan, end, [&end](char* stored) { return end = stored; })) {
          ok = false;
        }
        const std::int64_t bytes = end - records.get();
        auto& start = starts[static_cast<std::size_t>(k)];
        std::int64_t at = -1;
        while ((at = start.load(std::memory_order_acquire)) < 0) {
          start.wait(-1, std::memory_order_acquire);
        }
        auto& next = starts[static_cast<std::size_t>(k) + 1];
        next.store(at + bytes, std::memory_order_release);
        next.notify_all();
        for (std::int64_t done = 0; done < bytes;) {
          const ssize_t put = pwrite(index, records.get() + done,
                                     static_cast<std::size_t>(bytes - done), at + done);
          if (put <= 0) {
            ok = false;
            break;
          }
          done += put;
        }
      }
    });
  }
  for (std::thread& thread : crew) {
    thread.join();
  }
  return ok;
}

}  // namespace
}  // namespace velmorax

int main(int argc, char** argv) {
  using namespace velmorax;
  if (argc != 4 || std::atoi(argv[3]) < 1) {
    std::fprintf(stderr, "usage: velmorax_build_floor DOCUMENT INDEX THREADS\n");
    return 2;
  }
  const std::string index_name = argv[2];
  const std::string temporary = index_name + ".floor";
  const int document = open(argv[1], O_RDONLY | O_CLOEXEC);
  const int index = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  struct stat st {};
  if (document < 0 || index < 0 || fstat(document, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto threads = static_cast<unsigned>(std::atoi(argv[3]));
  const LineEndScan scan = ChooseLineEndScan(true);
  const bool built = threads == 1 ? BuildAlone(document, index, st.st_size, scan)
                                  : BuildWithThreads(document, index, st.st_size, threads, scan);
  if (!built || close(index) != 0 || rename(temporary.c_str(), index_name.c_str()) != 0) {
    std::perror(index_name.c_str());
    unlink(temporary.c_str());
    return 1;
  }
  return 0;
}
