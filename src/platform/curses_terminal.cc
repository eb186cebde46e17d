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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/glyphs.h"
#include "platform/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace velmorax {
namespace {

// A signal handler can reach nothing but static storage, so the back end keeps two things there.
// The signal that asks the program to end (SIGINT, SIGTERM, SIGHUP): written by the handler, read
// by ReadEvent, KeyWaiting and Delay.
volatile std::sig_atomic_t g_end_signal = 0;
// The terminal settings found at start-up, for a crash handler to put back: written once before
// the handlers are installed and only read after.
termios g_startup_tty;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
// Attributes off, scrolling region and cursor back, out of the alternate screen: what every
// terminal this program drives understands, written without looking anything up.
constexpr char kCrashReset[] = "\x1b[0m\x1b[r\x1b[?25h\x1b[?1049l\r\n";

void OnEndSignal(int signal_number) { g_end_signal = signal_number; }

void OnCrashSignal(int signal_number) {
  // Only async-signal-safe calls here; the handler was reset to the default on entry.
  tcsetattr(STDIN_FILENO, TCSANOW, &g_startup_tty);
  [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, kCrashReset, sizeof kCrashReset - 1);
  raise(signal_number);
}

std::int64_t ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Brightness of the VGA colours (ITU-R 601 luma of their RGB values), for terminals without
// colours.
constexpr int kLuma[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                           85, 104, 185, 204, 136, 155, 236, 255};
// VGA colour order (blue first) to the terminal's (red first).
constexpr short kTerminalColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Rows the screen has at least: the tallest box, the help box, needs 24. A lower terminal shows
// the top of such a screen.
constexpr int kMinimumRows = 24;
// Key tests in a row that may go without a look at the clock: microseconds in a scan. A wait
// (Delay, ReadEvent) starts the count again, so steady scrolling sees a key after every pause.
constexpr int kTestsPerClockRead = 64;
// Tones closer together than this belong to one signal.
constexpr int kToneGapMs = 50;

// A string capability of the terminal description; null when it has none.
const char* Capability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

class CursesTerminal : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  int Rows() const override { return rows_; }
  void Present(const Screen& screen, const CursorState& cursor) override;
  Event ReadEvent() override;
  bool KeyWaiting() override;
  void Delay(int ms) override;
  void Bell() override { beep(); }
  void Tone(int hz, int ms) override;
  // A few milliseconds of resolution serve every use (the Esc delay, 30 ms presents, tones),
  // and the coarse clock costs a fifth as much: scans read it before every line.
  std::int64_t NowMs() override { return ClockMs(CLOCK_MONOTONIC_COARSE); }

 private:
  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  void OpenScreen();
  void SetUpColours();
  void AddTerminfoKeys();
  void SetRawInput();
  void FollowResize();
  void DrawRow(const Screen& screen, int row, int columns);
  cchar_t CellOf(const Cell& cell) const;
  // Waits up to timeout_ms (-1: as long as it takes) for input and gives what came to the decoder.
  void Pump(int timeout_ms);

  SCREEN* screen_ = nullptr;
  std::vector<std::pair<int, struct sigaction>> saved_actions_;
  KeyDecoder decoder_;
  int rows_ = kMinimumRows;
  bool unicode_ = false;
  bool colours_ = false;
  bool bright_colours_ = false;  // 16 colours: bright ones need no bold
  int first_pair_ = 1;
  bool cursor_shown_ = true;
  bool hung_up_ = false;
  std::int64_t last_poll_ms_ = 0;
  int tests_until_clock_ = 0;  // key tests left before the next one reads the clock
  std::int64_t tone_end_ms_ = -kToneGapMs - 1;
  // What the terminal shows, so that unchanged rows are not drawn again.
  Screen shown_;
  bool redraw_all_ = true;
  std::vector<cchar_t> row_cells_;
};

CursesTerminal::CursesTerminal() {
  if (tcgetattr(STDIN_FILENO, &g_startup_tty) != 0) {
    throw std::runtime_error("standard input is not a terminal");
  }
  // Before curses starts: it catches SIGINT and SIGTERM itself only where nobody else does.
  InstallSignalHandlers();
  try {
    OpenScreen();
  } catch (...) {
    RestoreSignalHandlers();
    throw;
  }
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  raw();
  noecho();
  nonl();
  typeahead(-1);  // input is read here; curses must not cut an update short because of it
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  SetUpColours();
  AddTerminfoKeys();
  SetRawInput();
  rows_ = std::max(LINES, kMinimumRows);
  last_poll_ms_ = NowMs();
}

CursesTerminal::~CursesTerminal() {
  curs_set(1);
  endwin();
  delscreen(screen_);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_startup_tty);
  RestoreSignalHandlers();
}

void CursesTerminal::InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndSignal;  // no SA_RESTART: a wait ends when the signal comes
  auto install = [&](int s) {
    struct sigaction previous {};
    sigaction(s, &action, &previous);
    saved_actions_.emplace_back(s, previous);
  };
  for (int s : kEndSignals) {
    install(s);
  }
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;  // the re-raised signal then acts at once
  for (int s : kCrashSignals) {
    install(s);
  }
}

void CursesTerminal::RestoreSignalHandlers() {
  for (const auto& [s, action] : saved_actions_) {
    sigaction(s, &action, nullptr);
  }
  saved_actions_.clear();
}

void CursesTerminal::OpenScreen() {
  // An unknown TERM, or one that cannot move the cursor (dumb), gets a plain VT100.
  const char* term = std::getenv("TERM");
  for (const char* name : {term, "vt100"}) {
    if (name == nullptr || *name == '\0') {
      continue;
    }
    screen_ = newterm(name, stdout, stdin);
    if (screen_ == nullptr) {
      continue;
    }
    if (Capability("cup") != nullptr) {
      return;
    }
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  throw std::runtime_error(std::string("no terminal description can drive this terminal (TERM=") +
                           (term ? term : "") + ")");
}

void CursesTerminal::SetUpColours() {
  if (!has_colors() || start_color() != OK || COLORS < 8 || COLOR_PAIRS < 64) {
    return;
  }
  colours_ = true;
  bright_colours_ = COLORS >= 16 && COLOR_PAIRS >= 128;
  int foregrounds = bright_colours_ ? 16 : 8;
  // Pair 0 is the terminal's own light grey on black; use it only when pairs are short.
  first_pair_ = COLOR_PAIRS > foregrounds * 8 ? 1 : 0;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      int pair = first_pair_ + bg * foregrounds + (fg ^ 7);
      if (pair > 0) {
        short colour = static_cast<short>(kTerminalColour[fg & 7] + (fg & 8));
        init_pair(static_cast<short>(pair), colour, kTerminalColour[bg]);
      }
    }
  }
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
    if (const char* bytes = Capability(name)) {
      decoder_.AddSequence(bytes, key);
    }
  };
  for (const TerminfoKey& k : kKeys) {
    add(k.name, k.key);
  }
  // The Linux console and rxvt send Shift-F1..F10 as F11..F20 (their F13 is Esc [ 25 ~).
  const char* f13 = Capability("kf13");
  bool shift_as_f11 = f13 != nullptr && std::strcmp(f13, "\x1b[25~") == 0;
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

void CursesTerminal::SetRawInput() {
  // Every byte as it comes: no echo, no line editing, no signals from keys (Ctrl-C is a key),
  // no flow control (Ctrl-Q and Ctrl-S are keys), no CR translation.
  termios tty{};
  tcgetattr(STDIN_FILENO, &tty);
  tty.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  tty.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  tty.c_cflag = (tty.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  tty.c_cc[VMIN] = 1;
  tty.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &tty);
  def_prog_mode();  // what curses puts back after a suspension
}

void CursesTerminal::FollowResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  if (is_term_resized(size.ws_row, size.ws_col)) {
    resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    redraw_all_ = true;
  }
}

cchar_t CursesTerminal::CellOf(const Cell& cell) const {
  int fg = cell.attr & 0x0F;
  int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colours_) {
    if (fg >= 8 && !bright_colours_) {
      attrs |= A_BOLD;
      fg &= 7;
    }
    pair = static_cast<short>(first_pair_ + bg * (bright_colours_ ? 16 : 8) + (fg ^ 7));
  } else {
    attrs |= kLuma[bg] > kLuma[fg] ? A_REVERSE : A_NORMAL;
    attrs |= fg >= 8 ? A_BOLD : A_NORMAL;
  }
  wchar_t text[2] = {L' ', L'\0'};
  if (unicode_) {
    text[0] = static_cast<wchar_t>(UnicodeOfGlyph(cell.ch));
  } else if (char line = LineDrawingOfGlyph(cell.ch)) {
    text[0] = line;
    attrs |= A_ALTCHARSET;
  } else {
    text[0] = AsciiOfGlyph(cell.ch);
  }
  cchar_t c{};
  setcchar(&c, text, attrs, pair, nullptr);
  return c;
}

void CursesTerminal::DrawRow(const Screen& screen, int row, int columns) {
  row_cells_.resize(static_cast<std::size_t>(columns));
  for (int column = 1; column <= columns; ++column) {
    row_cells_[static_cast<std::size_t>(column - 1)] = CellOf(screen.at(column, row));
  }
  mvadd_wchnstr(row - 1, 0, row_cells_.data(), columns);
}

void CursesTerminal::Present(const Screen& screen, const CursorState& cursor) {
  FollowResize();
  if (!(shown_.rows() == screen.rows() && shown_.columns() == screen.columns())) {
    redraw_all_ = true;
  }
  int rows = std::min(screen.rows(), LINES);
  int columns = std::min(screen.columns(), COLS);
  for (int row = 1; row <= rows; ++row) {
    bool same = !redraw_all_ &&
                std::equal(&screen.at(1, row), &screen.at(1, row) + columns, &shown_.at(1, row));
    if (!same) {
      DrawRow(screen, row, columns);
    }
  }
  shown_ = screen;
  redraw_all_ = false;
  bool show = cursor.visible && cursor.column <= columns && cursor.row <= rows;
  // Hidden before the update and shown after it, so that it never shows on its way.
  if (!show && cursor_shown_) {
    curs_set(0);
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) {
    wmove(stdscr, cursor.row - 1, cursor.column - 1);
  }
  wrefresh(stdscr);
  if (show && !cursor_shown_) {
    curs_set(1);
  }
  cursor_shown_ = show;
}

void CursesTerminal::Pump(int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&input, 1, timeout_ms);
  std::int64_t now = NowMs();
  if (ready > 0) {
    char bytes[256];
    ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), now);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      hung_up_ = true;  // the terminal is gone
    }
  }
  decoder_.Tick(now);
}

Event CursesTerminal::ReadEvent() {
  tests_until_clock_ = 0;
  for (;;) {
    if (int signal_number = g_end_signal) {
      if (signal_number == SIGINT) {
        return Event::Key(Plain(key::kCtrlBreak));
      }
      throw TerminalHangup{signal_number};
    }
    if (hung_up_) {
      throw TerminalHangup{SIGHUP};
    }
    if (decoder_.HasKey()) {
      return Event::Key(decoder_.TakeKey());
    }
    int timeout_ms = -1;
    if (std::optional<std::int64_t> deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::clamp<std::int64_t>(*deadline - NowMs(), 0, 1000));
    }
    Pump(timeout_ms);
  }
}

bool CursesTerminal::KeyWaiting() {
  if (g_end_signal != 0 || hung_up_ || decoder_.HasKey()) {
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
  return decoder_.HasKey() || hung_up_;
}

void CursesTerminal::Delay(int ms) {
  tests_until_clock_ = 0;
  std::int64_t end = NowMs() + ms;
  for (std::int64_t left = ms; left > 0 && g_end_signal == 0; left = end - NowMs()) {
    poll(nullptr, 0, static_cast<int>(left));
  }
}

void CursesTerminal::Tone(int /*hz*/, int ms) {
  if (NowMs() - tone_end_ms_ > kToneGapMs) {
    beep();
  }
  Delay(ms);
  tone_end_ms_ = NowMs();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// ncursesw keeps a few nodes of its colour-pair tree (a tsearch tree) past delscreen. The stack
// of such a leak ends in libc, which has no frame pointers, so it is known by tsearch alone;
// nothing of this program uses tsearch.
extern "C" const char* __lsan_default_suppressions() { return "leak:tsearch\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

std::unique_ptr<Terminal> OpenCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace velmorax
