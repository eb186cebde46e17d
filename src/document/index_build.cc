#include "document/index_build.h"

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "document/index_record.h"
#include "document/line_end_scan.h"
#include "platform/files.h"

namespace velmorax {
namespace {

constexpr std::size_t kWriteSize = std::size_t{1} << 20;
// Bytes copied out of the page cache at once: well inside a core's L2, so that the scan after
// the copy finds them there.
constexpr std::size_t kReadSize = std::size_t{256} << 10;
// Past eight threads the copies out of the page cache wait on memory.
constexpr unsigned kMaxThreads = 8;
// Slices in flight for each scanning thread: one being scanned while one waits to be written.
constexpr unsigned kSlotsPerThread = 2;
// The bytes of the document that the slices in flight hold at most, on any number of threads.
constexpr std::size_t kInFlight = std::size_t{8} << 20;

// What scanning one slice of the document came to.
struct SliceScan {
  char* end = nullptr;  // past the records stored
  bool ok = false;      // read, and all its offsets fit a record
  bool last = false;    // the document ends in it
};

// Reads slices of the document a piece at a time into a buffer small enough to stay in the
// core's cache from the copy to the scan, each piece with the byte after it, which tells whether
// a CR at its end is followed by an LF.
class SliceScanner {
 public:
  SliceScanner(std::size_t slice_size, std::size_t read_size, LineEndScan scan)
      : slice_size_(slice_size),
        read_size_(std::min(read_size, slice_size)),
        scan_(scan),
        text_(new char[read_size_ + kLineEndChunk + 2]) {}

  // Stores the records of slice number k at out, where LineEndRoom(slice size) bytes are free.
  SliceScan Scan(int fd, std::uint32_t k, char* out) const {
    const std::int64_t start = std::int64_t{k} * static_cast<std::int64_t>(slice_size_);
    for (std::size_t done = 0; done < slice_size_;) {
      const std::size_t wanted = std::min(read_size_, slice_size_ - done);
      const std::int64_t at = start + static_cast<std::int64_t>(done);
      const std::int64_t read = ReadFullyAt(fd, text_.get(), wanted + 1, at);
      if (read < 0) {
        return {out, false, false};
      }
      const auto got = static_cast<std::size_t>(read);
      const std::size_t size = std::min(got, wanted);
      if (at + static_cast<std::int64_t>(size) > kMaxDocumentSize) {
        return {out, false, false};
      }
      std::memset(text_.get() + got, 0, kLineEndChunk + 1);
      out = scan_(text_.get(), size, static_cast<std::uint32_t>(at), out);
      if (got <= wanted) {
        return {out, true, true};
      }
      done += size;
    }
    return {out, true, false};
  }

 private:
  const std::size_t slice_size_;
  const std::size_t read_size_;
  const LineEndScan scan_;
  std::unique_ptr<char[]> text_;
};

// Gathers records into writes of about kWriteSize: a file takes a few large writes much faster
// than many small ones.
class RecordWriter {
 public:
  RecordWriter(const RecordSink& sink, std::size_t slice_size)
      : sink_(sink), buffer_(new char[kWriteSize + LineEndRoom(slice_size)]), end_(buffer_.get()) {
    StoreRecord(end_, 0);
    end_ += kRecordSize;
  }

  // Where a slice's records go: LineEndRoom bytes are free there.
  char* end() const { return end_; }
  // Takes the records stored up to end; false when a write failed.
  bool Stored(char* end) {
    end_ = end;
    return static_cast<std::size_t>(end_ - buffer_.get()) < kWriteSize || Flush();
  }
  // Writes all that is stored; false when the write failed.
  bool Flush() {
    const std::string_view bytes(buffer_.get(), static_cast<std::size_t>(end_ - buffer_.get()));
    end_ = buffer_.get();
    return bytes.empty() || sink_(bytes);
  }

 private:
  const RecordSink& sink_;
  std::unique_ptr<char[]> buffer_;
  char* end_;
};

// The records of a slice scanned on one of several threads, waiting for the slices before it.
struct Slot {
  explicit Slot(std::size_t slice_size) : records(new char[LineEndRoom(slice_size)]) {}

  std::unique_ptr<char[]> records;
  std::size_t record_bytes = 0;
  bool ok = false;
  bool last = false;
  // Set by the thread that scanned it: 1 + the number of the slice it holds.
  std::atomic<std::uint32_t> holds{0};
  // Set once its records are handed on: the slice that may come in next. Each slot has its own,
  // so that a hand-over wakes the one thread waiting for it, not all.
  std::atomic<std::uint32_t> free_for{0};
};

// Keeps each thread of a build to a processor of its own while the build runs, and gives the
// calling thread back the processors it had. Left to itself, the scheduler at times starts a
// new thread on the processor of the thread that started it, and the two share it all through
// the build while another processor idles.
class CpuSpread {
 public:
  CpuSpread() : known_(sched_getaffinity(0, sizeof allowed_, &allowed_) == 0) {}
  ~CpuSpread() {
    if (known_) {
      sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
  }
  CpuSpread(const CpuSpread&) = delete;
  CpuSpread& operator=(const CpuSpread&) = delete;

  // Keeps the calling thread to the n-th of the processors, counted round.
  void Pin(unsigned n) const {
    const int count = known_ ? CPU_COUNT(&allowed_) : 0;
    for (int cpu = 0, seen = 0; count > 0 && cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed_) && seen++ == static_cast<int>(n) % count) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
      }
    }
  }

 private:
  cpu_set_t allowed_;
  const bool known_;
};

class IndexBuild {
 public:
  IndexBuild(int fd, const RecordSink& sink, const StopTest& should_stop, std::size_t slice_size,
             std::size_t read_size, bool wide_vectors)
      : fd_(fd),
        should_stop_(should_stop),
        slice_size_(slice_size),
        read_size_(read_size),
        scan_(ChooseLineEndScan(wide_vectors)),
        writer_(sink, slice_size_) {}

  // The slices one after another on this thread, straight into the writer's buffer.
  bool RunAlone() {
    const SliceScanner scanner(slice_size_, read_size_, scan_);
    for (std::uint32_t k = 0;; ++k) {
      if (Stopped()) {
        return false;
      }
      const SliceScan slice = scanner.Scan(fd_, k, writer_.end());
      if (!slice.ok || !writer_.Stored(slice.end)) {
        return false;
      }
      if (slice.last) {
        return writer_.Flush();
      }
    }
  }

  // This thread and threads - 1 others claim slices in turn. The thread that finishes the slice
  // next in order hands on its records and those of any finished after it, writing them when
  // they fill a write, so that no thread sleeps until another wakes it while there is work: on
  // a machine whose cores all scan, a woken thread waits for a core.
  bool RunWithThreads(unsigned threads) {
    for (unsigned i = 0; i < threads * kSlotsPerThread; ++i) {
      slots_.push_back(std::make_unique<Slot>(slice_size_));
      slots_.back()->free_for.store(i, std::memory_order_relaxed);
    }
    scanners_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
      scanners_.emplace_back(slice_size_, read_size_, scan_);
    }
    // Claimed before the others start, so that they never run more than the slots hold ahead of
    // this thread's first question whether to stop.
    const std::uint32_t first = Claim();
    const CpuSpread spread;
    std::vector<std::jthread> crew;
    try {
      for (unsigned i = 1; i < threads; ++i) {
        crew.push_back(StartQuietThread([this, i, &spread] {
          spread.Pin(i);
          Scan(scanners_[i], false, Claim());
        }));
      }
    } catch (const std::system_error&) {
      // The threads started share the work.
    }
    if (crew.empty()) {
      return RunAlone();
    }
    spread.Pin(0);
    Scan(scanners_[0], true, first);
    crew.clear();  // joins them
    return !stopped_ && built_ && writer_.Flush();
  }

 private:
  bool Stopped() const { return should_stop_ && should_stop_(); }
  Slot& SlotOf(std::uint32_t k) { return *slots_[k % slots_.size()]; }

  std::uint32_t Claim() { return next_.fetch_add(1, std::memory_order_relaxed); }

  // From slice k on: waits until the slice's slot is free, fills it, claims the next, hands on
  // what is in order. The caller's thread alone asks whether to stop.
  void Scan(const SliceScanner& scanner, bool tests_stop, std::uint32_t k) {
    while (!done_.load(std::memory_order_acquire)) {
      // Asked while this thread holds slice k: the others finish no more than the slots hold
      // beyond it, so the test is asked all through the build.
      if (tests_stop && Stopped()) {
        stopped_ = true;
        Finish();
        return;
      }
      Slot& slot = SlotOf(k);
      for (std::uint32_t free_for = slot.free_for.load(std::memory_order_acquire); free_for != k;
           free_for = slot.free_for.load(std::memory_order_acquire)) {
        if (done_.load(std::memory_order_acquire)) {
          return;
        }
        slot.free_for.wait(free_for, std::memory_order_acquire);
      }
      const SliceScan slice = scanner.Scan(fd_, k, slot.records.get());
      slot.record_bytes = static_cast<std::size_t>(slice.end - slot.records.get());
      slot.ok = slice.ok;
      slot.last = slice.last;
      slot.holds.store(k + 1, std::memory_order_seq_cst);
      // Claimed first, so that a thread never hands on more than the slots hold: the slices
      // beyond the one it holds wait for it.
      k = Claim();
      HandOn();
    }
  }

  // Hands on the slices finished in order, unless another thread is doing so. That one looks
  // again after letting go, so that a slice finished meanwhile is never left waiting.
  void HandOn() {
    while (!handing_.exchange(true, std::memory_order_seq_cst)) {
      std::uint32_t k = next_hand_;
      for (; !done_.load(std::memory_order_relaxed) &&
             SlotOf(k).holds.load(std::memory_order_acquire) == k + 1;
           ++k) {
        Slot& slot = SlotOf(k);
        const bool last = slot.last;  // read while the slot is still this slice's
        const bool ok = slot.ok && writer_.Stored(std::copy_n(slot.records.get(), slot.record_bytes,
                                                              writer_.end()));
        // Sequentially consistent, as every change that a notify follows: the notify skips the
        // wake when it sees no waiter, which a waiter that has not yet seen the change must
        // already show.
        slot.free_for.store(k + static_cast<std::uint32_t>(slots_.size()),
                            std::memory_order_seq_cst);
        slot.free_for.notify_all();
        if (!ok || last) {
          built_ = ok;
          Finish();
        }
      }
      next_hand_ = k;
      handing_.store(false, std::memory_order_seq_cst);
      if (done_.load(std::memory_order_relaxed) ||
          SlotOf(k).holds.load(std::memory_order_seq_cst) != k + 1) {
        return;
      }
    }
  }

  // Ends the build: every thread leaves at its next slice or wait.
  void Finish() {
    done_.store(true, std::memory_order_release);
    for (const std::unique_ptr<Slot>& slot : slots_) {
      slot->free_for.fetch_add(1, std::memory_order_seq_cst);
      slot->free_for.notify_all();
    }
  }

  const int fd_;
  const StopTest& should_stop_;
  const std::size_t slice_size_;
  const std::size_t read_size_;
  const LineEndScan scan_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<SliceScanner> scanners_;  // one for each thread
  std::atomic<std::uint32_t> next_{0};  // the next slice a thread claims
  std::atomic<bool> done_{false};
  // Held by the thread that hands slices on; writer_, next_hand_ and built_ are its.
  std::atomic<bool> handing_{false};
  RecordWriter writer_;
  std::uint32_t next_hand_ = 0;  // the next slice to hand on
  bool built_ = false;           // the last slice was handed on, every write made
  bool stopped_ = false;         // the caller's thread was told to stop
};

}  // namespace

unsigned UsefulReadThreads() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const unsigned cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                             ? static_cast<unsigned>(CPU_COUNT(&cpus))
                             : std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMaxThreads);
}

bool WriteRecords(int document_fd, const RecordSink& sink, const StopTest& should_stop,
                  const BuildShape& shape) {
  const unsigned wanted = shape.threads == 0 ? UsefulReadThreads() : shape.threads;
  // Fewer threads hand over fewer, larger slices, each hand-over a sleep and a wake.
  const std::size_t slice_size =
      shape.slice_size != 0
          ? shape.slice_size
          : std::clamp<std::size_t>(kInFlight / (std::max(wanted, 1u) * kSlotsPerThread),
                                    kInFlight / (kMaxThreads * kSlotsPerThread), kInFlight / 8);
  struct stat st {};
  const std::int64_t size = fstat(document_fd, &st) == 0 ? st.st_size : 0;
  const std::int64_t slices = size / static_cast<std::int64_t>(slice_size) + 1;
  const auto threads = static_cast<unsigned>(std::min<std::int64_t>(wanted, slices));
  const std::size_t read_size = shape.read_size != 0 ? shape.read_size : kReadSize;
  IndexBuild build(document_fd, sink, should_stop, slice_size, read_size, shape.wide_vectors);
  return threads <= 1 ? build.RunAlone() : build.RunWithThreads(threads);
}

}  // namespace velmorax
