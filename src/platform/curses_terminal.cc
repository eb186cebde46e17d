#include "platform/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/screen_painter.h"
// The terminal description's functions; their macros (clear, erase, timeout ...) must reach none
// of the headers above.
#include <curses.h>

namespace velmorax {
namespace {

// A signal handler can reach nothing but static storage, so the back end keeps these there. What
// the handlers saw, taken by ReadEvent, KeyWaiting and Delay: the signal that asks the program to
// end (SIGINT, SIGTERM, SIGHUP), a new size, a request to suspend, a continue after a stop.
volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_suspend = 0;
volatile std::sig_atomic_t g_continued = 0;
// The terminal settings found at start-up, for a fatal signal's handler to put back: written once
// before the handlers are installed and only read after.
termios g_startup_tty;

// Signals that end the program through ReadEvent: it saves as a quit does, or for SIGINT ends as
// Ctrl-C does.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the program at once: the terminal is put back, then the
// signal does what it would have done. The real-time signals join them.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,   SIGQUIT,
                                 SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Cancel whatever sequence was cut off, then attributes off, scrolling region back, cursor shown,
// mouse reports off, out of the alternate screen: what every terminal this program drives
// understands, written without looking anything up.
constexpr char kFatalReset[] = "\x18\x1b[0m\x1b[r\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?1049l\r\n";
// Mouse reports of presses and the wheel (not of motion, so that the terminal keeps Shift-drag
// for selecting text), in the SGR form.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

void OnEndSignal(int signal_number) { g_end_signal = signal_number; }
void OnResize(int /*signal_number*/) { g_resized = 1; }
void OnSuspend(int /*signal_number*/) { g_suspend = 1; }
void OnContinue(int /*signal_number*/) { g_continued = 1; }

void OnFatalSignal(int signal_number) {
  // Only async-signal-safe calls here; the handler was reset to the default on entry.
  RemoveFileOnFatalSignal();
  tcsetattr(STDIN_FILENO, TCSANOW, &g_startup_tty);
  [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, kFatalReset, sizeof kFatalReset - 1);
  raise(signal_number);
}

bool SignalWaiting() {
  return g_end_signal != 0 || g_resized != 0 || g_suspend != 0 || g_continued != 0;
}

std::int64_t ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// The viewer needs a row of text between its two status lines.
constexpr int kSmallestRows = 3;
// Key tests in a row that may go without a look at the clock: microseconds in a scan. A wait
// (Delay, ReadEvent) starts the count again, so steady scrolling sees a key after every pause.
constexpr int kTestsPerClockRead = 64;
// Tones closer together than this belong to one signal.
constexpr int kToneGapMs = 50;

// A string capability of the terminal description without its padding ($<5>): no terminal this
// program meets needs the delays. Empty when the terminal has none.
std::string Capability(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) {
    return {};
  }
  std::string bytes;
  for (const char* c = text; *c != '\0'; ++c) {
    const char* end = c[0] == '$' && c[1] == '<' ? std::strchr(c, '>') : nullptr;
    if (end != nullptr) {
      c = end;
    } else {
      bytes += *c;
    }
  }
  return bytes;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

TerminalStrings StringsOfTerminal() {
  auto with_parameters = [](const char* name) -> std::function<std::string(int, int)> {
    std::string format = Capability(name);
    if (format.empty()) {
      return nullptr;
    }
    return [format](int a, int b) { return std::string(tiparm(format.c_str(), a, b)); };
  };
  auto colour = [&](const char* name) -> std::function<std::string(int)> {
    std::function<std::string(int, int)> format = with_parameters(name);
    if (!format) {
      return nullptr;
    }
    return [format](int c) { return format(c, 0); };
  };
  TerminalStrings t;
  t.move_to = with_parameters("cup");
  t.set_scroll_region = with_parameters("csr");
  t.foreground = colour("setaf");
  t.background = colour("setab");
  t.colours = std::max(tigetnum("colors"), 0);
  t.reset = Capability("sgr0");
  t.default_colours = Capability("op");
  t.bold = Capability("bold");
  t.underline = Capability("smul");
  t.reverse = Capability("rev");
  t.clear_screen = Capability("clear");
  t.clear_to_end_of_row = Capability("el");
  t.clear_uses_background = Flag("bce");
  t.carriage_return = Capability("cr");
  t.cursor_down = Capability("cud1");
  t.scroll_forward = Capability("ind");
  t.scroll_reverse = Capability("ri");
  t.line_drawing_on = Capability("smacs");
  t.line_drawing_off = Capability("rmacs");
  t.line_drawing_chars = Capability("acsc");
  t.hide_cursor = Capability("civis");
  t.show_cursor = Capability("cnorm");
  t.auto_margin = Flag("am");
  t.wrap_is_delayed = Flag("xenl");
  t.margin_off = Capability("rmam");
  t.margin_on = Capability("smam");
  return t;
}

bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The terminal description (terminfo) of TERM, or of a plain VT100 where TERM names none that can
// move the cursor (unknown, or dumb). Throws std::runtime_error when there is none. Defined at the
// end of this file, beside <term.h>.
class TerminalDescription {
 public:
  TerminalDescription();
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;
};

class CursesTerminal : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  int Rows() const override { return std::max(rows_, kSmallestRows); }
  int Columns() const override { return columns_; }
  void Present(const Screen& screen, const CursorState& cursor) override;
  Event ReadEvent() override;
  bool KeyWaiting() override;
  void Delay(int ms) override;
  void Bell() override { Write(bell_); }
  void SetTypingUtf8(bool on) override { decoder_.set_utf8(on); }
  bool NamesUtf8() const override { return names_utf8_; }
  void Tone(int hz, int ms) override;
  // A few milliseconds of resolution serve every use (the Esc delay, 30 ms presents, tones),
  // and the coarse clock costs a fifth as much: scans read it before every line.
  std::int64_t NowMs() override { return ClockMs(CLOCK_MONOTONIC_COARSE); }
  void SetHighlight(Attr attr) override { painter_.SetHighlight(attr); }

 private:
  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  void AddTerminfoKeys();
  // Raw input, the alternate screen, mouse reports; what the terminal shows is then unknown.
  // Whether its size changed since it was last measured.
  bool TakeTerminal();
  // The terminal as the program found it.
  void GiveTerminalBack();
  // Measures the terminal, whose screen is then unknown to the painter; whether its size changed.
  bool FollowSize();
  void Write(std::string_view bytes);
  // Acts on what the signal handlers saw.
  void TakeSignals();
  void Suspend(bool whole_job);
  void Resumed();
  void Queue(const Event& event);
  bool Waiting() const;
  bool Queued(Event::Kind kind) const;
  // Waits up to timeout_ms (-1: as long as it takes) for input or a signal, and gives what came
  // to the decoder.
  void Pump(int timeout_ms);

  TerminalDescription description_;  // first: the members below read it
  bool names_utf8_ = Utf8Locale();
  ScreenPainter painter_{StringsOfTerminal(), names_utf8_};
  std::string enter_ = Capability("smcup") + Capability("enacs");
  std::string leave_ = Capability("rmcup");
  std::string bell_ = Capability("bel").empty() ? "\a" : Capability("bel");
  int described_rows_ = tigetnum("lines");
  int described_columns_ = tigetnum("cols");
  termios raw_tty_{};
  std::vector<std::pair<int, struct sigaction>> saved_actions_;
  KeyDecoder decoder_;
  std::deque<Event> events_;
  std::optional<DosKey> suspend_key_;  // the terminal's suspend character, where jobs can stop
  bool mouse_ = true;
  int rows_ = 0;
  int columns_ = 0;
  bool hung_up_ = false;
  std::int64_t last_poll_ms_ = 0;
  int tests_until_clock_ = 0;  // key tests left before the next one reads the clock
  std::int64_t tone_end_ms_ = -kToneGapMs - 1;
  // What the program showed last, to show again after a suspend.
  Screen shown_;
  CursorState shown_cursor_;
};

CursesTerminal::CursesTerminal() {
  if (tcgetattr(STDIN_FILENO, &g_startup_tty) != 0) {
    throw std::runtime_error("standard input is not a terminal");
  }
  // Every byte as it comes: no echo, no line editing, no signals from keys (Ctrl-C and Ctrl-Z are
  // keys), no flow control (Ctrl-Q and Ctrl-S are keys), no CR translation either way.
  raw_tty_ = g_startup_tty;
  raw_tty_.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw_tty_.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  raw_tty_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw_tty_.c_cflag = (raw_tty_.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw_tty_.c_cc[VMIN] = 1;
  raw_tty_.c_cc[VTIME] = 0;
  const char* mouse = std::getenv("VELMORAX_MOUSE");
  mouse_ = mouse == nullptr || std::strcmp(mouse, "0") != 0;
  AddTerminfoKeys();
  InstallSignalHandlers();
  TakeTerminal();
  last_poll_ms_ = NowMs();
}

CursesTerminal::~CursesTerminal() {
  GiveTerminalBack();
  RestoreSignalHandlers();
}

void CursesTerminal::InstallSignalHandlers() {
  auto install = [this](int s, void (*handler)(int), int flags) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = handler;
    action.sa_flags = flags;
    struct sigaction previous {};
    sigaction(s, &action, &previous);
    saved_actions_.emplace_back(s, previous);
  };
  // No SA_RESTART: a wait ends when the signal comes.
  for (int s : kEndSignals) {
    install(s, OnEndSignal, 0);
  }
  install(SIGWINCH, OnResize, 0);
  install(SIGCONT, OnContinue, 0);
  // Where the shell keeps job control from the program (SIGTSTP ignored), Ctrl-Z is a key.
  struct sigaction stop {};
  sigaction(SIGTSTP, nullptr, &stop);
  if (stop.sa_handler != SIG_IGN) {
    install(SIGTSTP, OnSuspend, 0);
    const cc_t suspend = g_startup_tty.c_cc[VSUSP];
    if (suspend != _POSIX_VDISABLE && suspend < 0x20) {
      suspend_key_ = Plain(suspend);
    }
  }
  for (int s : kIgnoredSignals) {
    install(s, SIG_IGN, 0);
  }
  // The re-raised signal then acts at once.
  for (int s : kFatalSignals) {
    install(s, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    install(s, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  }
}

void CursesTerminal::RestoreSignalHandlers() {
  for (const auto& [s, action] : saved_actions_) {
    sigaction(s, &action, nullptr);
  }
  saved_actions_.clear();
}

void CursesTerminal::AddTerminfoKeys() {
  struct TerminfoKey {
    const char* name;
    DosKey key;
  };
  static const TerminfoKey kKeys[] = {
      {"khome", Extended(scan::kHome)},    {"kend", Extended(scan::kEnd)},
      {"kpp", Extended(scan::kPgUp)},      {"knp", Extended(scan::kPgDn)},
      {"kich1", Extended(scan::kIns)},     {"kdch1", Extended(scan::kDel)},
      {"kcuu1", Extended(scan::kUp)},      {"kcud1", Extended(scan::kDown)},
      {"kcub1", Extended(scan::kLeft)},    {"kcuf1", Extended(scan::kRight)},
      {"kcbt", Extended(scan::kShiftTab)},
  };
  auto add = [this](const char* name, DosKey key) {
    if (const std::string bytes = Capability(name); !bytes.empty()) {
      decoder_.AddSequence(bytes, key);
    }
  };
  for (const TerminfoKey& k : kKeys) {
    add(k.name, k.key);
  }
  // The Linux console and rxvt send Shift-F1..F10 as F11..F20 (their F13 is Esc [ 25 ~).
  const bool shift_as_f11 = Capability("kf13") == "\x1b[25~";
  for (int n = 1; n <= 20; ++n) {
    std::string name = "kf" + std::to_string(n);
    if (n <= 10) {
      add(name.c_str(), Extended(scan::F(n)));
    } else if (shift_as_f11) {
      add(name.c_str(), Extended(scan::ShiftF(n - 10)));
    } else if (n <= 12) {
      add(name.c_str(), Extended(n == 11 ? scan::kF11 : scan::kF12));
    }
  }
}

bool CursesTerminal::TakeTerminal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_tty_);
  Write(enter_);
  if (mouse_) {
    Write(kMouseOn);
  }
  return FollowSize();
}

void CursesTerminal::GiveTerminalBack() {
  Write(painter_.Leave());
  if (mouse_) {
    Write(kMouseOff);
  }
  Write(leave_);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_startup_tty);
}

bool CursesTerminal::FollowSize() {
  winsize size{};
  int rows = described_rows_ > 0 ? described_rows_ : 24;
  int columns = described_columns_ > 0 ? described_columns_ : Screen::kColumns;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  const bool changed = rows != rows_ || columns != columns_;
  rows_ = rows;
  columns_ = columns;
  painter_.SetSize(rows, columns);
  return changed;
}

void CursesTerminal::Write(std::string_view bytes) {
  while (!bytes.empty() && !hung_up_) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      poll(&output, 1, -1);
    } else if (count == 0 || errno != EINTR) {
      hung_up_ = true;  // the terminal is gone
    }
  }
}

void CursesTerminal::Present(const Screen& screen, const CursorState& cursor) {
  shown_ = screen;
  shown_cursor_ = cursor;
  Write(painter_.Paint(screen, cursor));
}

void CursesTerminal::TakeSignals() {
  if (g_suspend != 0) {
    Suspend(false);
  }
  if (g_continued != 0) {
    Resumed();  // stopped and continued from outside
  }
  if (g_resized != 0) {
    g_resized = 0;
    FollowSize();
    Queue(Event::Resize());
  }
}

void CursesTerminal::Suspend(bool whole_job) {
  GiveTerminalBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  // The key stops the whole job, as the terminal's own suspend character does; a signal stops
  // this process, which it was sent to.
  if (whole_job) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  // Here again after SIGCONT, or at once where nobody could continue the job (an orphaned
  // process group, which the signal does not stop).
  sigaction(SIGTSTP, &ours, nullptr);
  Resumed();
}

void CursesTerminal::Resumed() {
  g_suspend = 0;
  g_continued = 0;
  if (TakeTerminal()) {
    Queue(Event::Resize());
  }
  Write(painter_.Paint(shown_, shown_cursor_));
  Queue(Event::Resume());
}

void CursesTerminal::Queue(const Event& event) {
  // A resize or a resume is one thing to act on however often it came.
  if (event.is_key() || event.kind == Event::Kind::kMouse || !Queued(event.kind)) {
    events_.push_back(event);
  }
}

bool CursesTerminal::Queued(Event::Kind kind) const {
  return std::any_of(events_.begin(), events_.end(),
                     [kind](const Event& e) { return e.kind == kind; });
}

// A resume needs nothing of the program but a look when it next reads an event: the screen is
// shown again already.
bool CursesTerminal::Waiting() const {
  return g_end_signal != 0 || hung_up_ || decoder_.LoneEscPending() ||
         std::any_of(events_.begin(), events_.end(),
                     [](const Event& e) { return e.kind != Event::Kind::kResume; });
}

void CursesTerminal::Pump(int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready = 0;
  if (timeout_ms == 0) {
    ready = poll(&input, 1, 0);
  } else {
    // The signals that end a wait are held back until ppoll lets them in, so that none comes
    // between the look at the flags and the wait.
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) {
      sigaddset(&held, s);
    }
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    if (!SignalWaiting()) {
      const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
      ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &timeout, &previous);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  const std::int64_t now = NowMs();
  if (ready > 0) {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), now);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      hung_up_ = true;  // the terminal is gone
    }
  }
  decoder_.Tick(now);
  while (decoder_.HasEvent()) {
    const Event event = decoder_.TakeEvent();
    if (suspend_key_ && event == Event::Key(*suspend_key_)) {
      Suspend(true);
    } else {
      Queue(event);
    }
  }
}

Event CursesTerminal::ReadEvent() {
  tests_until_clock_ = 0;
  for (;;) {
    TakeSignals();
    if (int signal_number = g_end_signal) {
      if (signal_number == SIGINT) {
        return Event::Key(Plain(key::kCtrlBreak));
      }
      throw TerminalHangup{signal_number};
    }
    if (hung_up_) {
      throw TerminalHangup{SIGHUP};
    }
    if (!events_.empty()) {
      const Event event = events_.front();
      events_.pop_front();
      return event;
    }
    int timeout_ms = -1;
    if (std::optional<std::int64_t> deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::clamp<std::int64_t>(*deadline - NowMs(), 0, 1000));
    }
    Pump(timeout_ms);
  }
}

bool CursesTerminal::KeyWaiting() {
  if (SignalWaiting()) {
    TakeSignals();
  }
  if (Waiting()) {
    return true;
  }
  // Runs before every line of a long scan: read the clock on every kTestsPerClockRead-th test
  // only, and look at the terminal at most once a clock tick.
  if (--tests_until_clock_ > 0) {
    return false;
  }
  tests_until_clock_ = kTestsPerClockRead;
  std::int64_t now = NowMs();
  if (now == last_poll_ms_) {
    return false;
  }
  last_poll_ms_ = now;
  Pump(0);
  return Waiting();
}

void CursesTerminal::Delay(int ms) {
  tests_until_clock_ = 0;
  const std::int64_t end = NowMs() + ms;
  for (;;) {
    TakeSignals();
    if (g_end_signal != 0 || hung_up_ || Queued(Event::Kind::kResize)) {
      return;
    }
    // Input is taken as it comes, so that a lone Esc is told apart within the wait.
    const std::int64_t now = NowMs();
    std::int64_t wait = end - now;
    if (wait <= 0) {
      return;
    }
    if (std::optional<std::int64_t> deadline = decoder_.Deadline()) {
      wait = std::clamp<std::int64_t>(*deadline - now, 0, wait);
    }
    Pump(static_cast<int>(wait));
  }
}

void CursesTerminal::Tone(int /*hz*/, int ms) {
  if (NowMs() - tone_end_ms_ > kToneGapMs) {
    Bell();
  }
  Delay(ms);
  tone_end_ms_ = NowMs();
}

}  // namespace

std::unique_ptr<Terminal> OpenCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace velmorax

// Last in the file: <term.h> names every capability by a macro (lines, columns, bell,
// clear_screen ...), which must reach nothing above.
#include <term.h>

namespace velmorax {
namespace {

TerminalDescription::TerminalDescription() {
  const char* term = std::getenv("TERM");
  for (const char* name : {term, "vt100"}) {
    int error = 0;
    if (name == nullptr || *name == '\0' || setupterm(name, STDOUT_FILENO, &error) != OK) {
      continue;
    }
    if (!Capability("cup").empty()) {
      return;
    }
    del_curterm(cur_term);
  }
  throw std::runtime_error(std::string("no terminal description can drive this terminal (TERM=") +
                           (term ? term : "") + ")");
}

TerminalDescription::~TerminalDescription() { del_curterm(cur_term); }

}  // namespace
}  // namespace velmorax
