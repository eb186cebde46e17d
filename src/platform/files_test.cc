/*
 * Checks the two writers, AtomicFile and OutputFile, and ClassifyTarget against real files, links,
 * devices, pipes and child processes in temporary directories. The shared helpers work as a pair:
 * one records the state of a directory tree, the other writes a name in four ways and collects the
 * outcomes, so a refusal can be checked for its reason and for leaving nothing changed. Some tests
 * depend on who runs them: as root they make foreign links and device nodes, and step down to an
 * unprivileged user in a forked child where root's powers would hide the answer. Process-wide
 * state that a test changes, such as the umask, signal actions or the working directory, is put
 * back before it ends, since later tests run in the same process.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;
using Point = FileFaults::Point;
using Mode = OutputFile::Mode;
using Names = std::set<std::string>;

// Both flush modes, so that a test looping over them shows that skipping the wait for the disk
// changes neither the refusals nor the result. Their numeric values, 0 and 1, also end up in file
// names of the umask test.
constexpr AtomicFile::Flush kFlushes[] = {AtomicFile::Flush::kToDisk, AtomicFile::Flush::kToCache};
// Compared word for word with failure(). This one is the file layer's own wording, while the next
// is the system's text for EACCES.
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kDenied = "Permission denied";
constexpr const char* kWritten = "written";

// The iterator leaves out only "." and "..", so a temporary file, whose name begins with a dot,
// shows up here and fails a comparison.
Names Entries(const fs::path& dir) {
  Names names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every entry below a directory, links not followed, with its kind, identity, size and time of
// change: equal snapshots mean nothing was added, removed, replaced, swapped or written.
using Snapshot = std::map<std::string, std::tuple<mode_t, ino_t, off_t, time_t, long>>;

// below is the path relative to top and becomes the key, so snapshots of the same tree compare
// entry by entry. The top directory has no entry of its own: a temporary that comes and goes
// directly in it leaves no trace, while one in a subdirectory changes that subdirectory's time.
void TakeInto(const fs::path& top, const fs::path& below, Snapshot& snapshot) {
  for (const fs::directory_entry& entry : fs::directory_iterator(top / below)) {
    const fs::path name = below / entry.path().filename();
    struct stat st {};
    EXPECT_EQ(lstat((top / name).c_str(), &st), 0) << name;
    // The inode tells a replaced file from one left alone even when the contents are equal, and
    // the nanoseconds catch a rewrite of the same size. Permission bits are masked out, so a test
    // that cares about them must check them separately.
    snapshot[name.string()] = {st.st_mode & S_IFMT, st.st_ino, st.st_size, st.st_mtim.tv_sec,
                               st.st_mtim.tv_nsec};
    if (S_ISDIR(st.st_mode)) {
      TakeInto(top, name, snapshot);
    }
  }
}

Snapshot Take(const fs::path& dir) {
  Snapshot snapshot;
  TakeInto(dir, "", snapshot);
  return snapshot;
}

// Follows links, unlike the snapshot. The mask keeps the set-user-ID, set-group-ID and sticky bits
// too, so a test can see whether a replacement dropped them.
mode_t PermissionsOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

// A file that cannot be opened reads as empty. The name goes to the system as it is given, so a
// relative one works however deep the working directory is.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes bytes to name in each way the program writes files, atomically with either flush and in
// place emptying or appending, and returns for each kWritten or why it failed.
std::vector<std::string> WriteEveryWay(const std::string& name, std::string_view bytes) {
  // The order matters to callers: two atomic replacements, then emptying, then appending. On an
  // ordinary file "new" therefore ends up as "newnew", the last two writes together. Each writer
  // is destroyed before the next starts.
  std::vector<std::string> outcomes;
  for (AtomicFile::Flush flush : kFlushes) {
    AtomicFile file(name, {}, flush);
    // Stops at the first step that fails, so failure() below tells about that step and not a later
    // one.
    const bool ok = file.Create() && file.Write(bytes) && file.Commit();
    outcomes.push_back(ok ? kWritten : file.failure());
  }
  for (Mode mode : {Mode::kOverwrite, Mode::kAppend}) {
    OutputFile file;
    const bool ok = file.Open(name, mode) && file.Write(bytes) && file.Close();
    outcomes.push_back(ok ? kWritten : file.failure());
  }
  return outcomes;
}

// The braces pick the constructor taking a count and a value, since 4 does not convert to a
// string. The count is that of WriteEveryWay, two flushes and two modes, and must change with it.
std::vector<std::string> EveryWay(const std::string& outcome) { return {4, outcome}; }

// No write of name gets past the refusal, and nothing below dir changes.
void ExpectRefusedAndUntouched(const fs::path& dir, const fs::path& name,
                               const std::string& failure) {
  // Taken before the classification as well as the writes, so a ClassifyTarget that created or
  // touched something would be caught too.
  const Snapshot before = Take(dir);
  EXPECT_EQ(ClassifyTarget(name.string()), TargetKind::kRefused) << name;
  EXPECT_EQ(WriteEveryWay(name.string(), "new"), EveryWay(failure)) << name;
  EXPECT_EQ(Take(dir), before) << name;
}

TEST(AtomicFileTest, CommitReplacesTheTarget) {
  testing::TempDir dir;
  dir.Write("a.ard", "old");
  AtomicFile file((dir.path() / "a.ard").string());
  ASSERT_TRUE(file.Create());
  ASSERT_TRUE(file.Write("new "));
  ASSERT_TRUE(file.Write("contents"));
  EXPECT_EQ(dir.Read("a.ard"), "old");  // not visible before the commit
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(dir.Read("a.ard"), "new contents");
  // The temporary became the target by the rename, so no second name remains.
  EXPECT_EQ(Entries(dir.path()), Names{"a.ard"});
}

TEST(AtomicFileTest, EveryFaultKeepsTheOldFileAndLeavesNoTemporary) {
  // Either a named step fails, or fail_at is kNone and the byte limit does it: 5 of the 12 bytes
  // of "new contents" fit, and the write reports a full disk.
  struct Case {
    FileFaults faults;
    const char* name;
    const char* failure;
  } cases[] = {
      {{Point::kCreate, -1}, "create", "Input/output error"},
      {{Point::kWrite, -1}, "write", "Input/output error"},
      {{Point::kSync, -1}, "fsync", "Input/output error"},
      {{Point::kRename, -1}, "rename", "Input/output error"},
      {{Point::kNone, 5}, "full disk", "No space left on device"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.Write("a.ard", "old");
    {
      // The inner scope ends the object before the directory is listed, so whatever the destructor
      // has to remove is gone by then.
      AtomicFile file((dir.path() / "a.ard").string(), c.faults);
      bool ok = file.Create() && file.Write("new contents") && file.Commit();
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(file.failure(), c.failure) << c.name;
    }
    EXPECT_EQ(dir.Read("a.ard"), "old") << c.name;
    EXPECT_EQ(Entries(dir.path()), Names{"a.ard"}) << c.name;
  }
}

TEST(AtomicFileTest, TemporariesOfKilledWritersGoAtTheNextWrite) {
  testing::TempDir dir;
  // Gets a process number that no longer runs. The waitpid is needed: until it is reaped, an ended
  // child still holds its number and would count as existing.
  const pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".a.ard.tmp" + std::to_string(gone);
  // Each name misses one condition for removal. If the ended process was 1234, ".a.ard.tmp1234-0"
  // and ".a.ard.tmp1234-3.old" go, while ".a.ard.tmp1234" lacks the "-", ".a.ard.tmpx-0" lacks the
  // number and "a.ard.tmp1234-0" lacks the leading dot.
  Names kept = {
      ".a.ard.tmp" + std::to_string(getpid()) + "-9",  // a writer that still runs
      ".b.ard.tmp" + std::to_string(gone) + "-0",      // another file's
      dead,
      ".a.ard.tmpx-0",
      dead.substr(1) + "-0",
  };
  for (const std::string& name : kept) {
    dir.Write(name, "left");
  }
  dir.Write(dead + "-0", "left");
  dir.Write(dead + "-3.old", "left");
  if (geteuid() == 0) {
    // Another user's leftover in a shared folder is theirs to remove.
    const std::string theirs = dead + "-7";
    // Only root can give a file away, hence the check above; its process number is the ended one,
    // so the owner alone protects it.
    ASSERT_EQ(chown(dir.Write(theirs, "theirs").c_str(), 65534, 65534), 0);
    kept.insert(theirs);
  }
  AtomicFile file((dir.path() / "a.ard").string());
  ASSERT_TRUE(file.Create() && file.Write("new") && file.Commit());
  Names names = Entries(dir.path());
  // The new target is expected, and what is left must be exactly the names to keep: one missing
  // means too much was removed, one extra too little.
  names.erase("a.ard");
  EXPECT_EQ(names, kept);
}

TEST(AtomicFileTest, AMissingDirectoryFailsToCreate) {
  testing::TempDir dir;
  AtomicFile file((dir.path() / "missing" / "a.ard").string());
  EXPECT_FALSE(file.Create());
  EXPECT_EQ(file.failure(), "No such file or directory");
  // A Commit after a failed Create must fail as well, rather than report success for a file that
  // never was.
  EXPECT_FALSE(file.Commit());
}

TEST(AtomicFileTest, ATargetThatIsNoLongerAFileAtTheCommitIsLeftAlone) {
  // What takes the target's place between Create and Commit. A bare rename would not do for
  // either: it would silently replace the FIFO, and for the directory it would fail with other
  // words than the ones expected here.
  const std::function<void(const fs::path&)> replacements[] = {
      [](const fs::path& name) { fs::create_directories(name / "inside"); },
      [](const fs::path& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); },
  };
  for (AtomicFile::Flush flush : kFlushes) {
    for (const auto& replace : replacements) {
      testing::TempDir dir;
      const fs::path target = dir.Write("a.ard", "old");
      AtomicFile file(target.string(), {}, flush);
      ASSERT_TRUE(file.Create() && file.Write("new"));
      fs::remove(target);
      replace(target);
      // The uncommitted temporary exists at this point, so dotted names are dropped from the
      // snapshot. The later snapshot is compared whole, while the object is still alive, which
      // means the failed Commit itself has to remove the temporary.
      Snapshot before = Take(dir.path());
      std::erase_if(before, [](const auto& entry) { return entry.first.starts_with('.'); });
      EXPECT_FALSE(file.Commit());
      EXPECT_EQ(file.failure(), kNotRegular);
      EXPECT_EQ(Take(dir.path()), before);  // the temporary file gone, nothing else changed
    }
  }
}

TEST(FileTargetTest, ClassifiesWithoutWriting) {
  testing::TempDir dir;
  const fs::path& d = dir.path();
  dir.Write("file", "old");
  fs::permissions(dir.Write("read-only", "old"), fs::perms::owner_read);
  fs::create_directory(d / "dir");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
  fs::create_symlink("file", d / "link");
  fs::create_symlink("link", d / "chain");
  fs::create_symlink("missing", d / "dangling");
  fs::create_symlink("dir", d / "to-dir");
  fs::create_symlink("/dev/null", d / "to-null");
  // Names are relative to the test directory unless they begin with "/". "new" does not exist and
  // is still writable because its directory is there, while "missing/new" has no directory and
  // "dangling" is a link to nothing; both are refused.
  struct Case {
    std::string name;
    TargetKind kind;
  } cases[] = {
      {"new", TargetKind::kWritable},        {"file", TargetKind::kWritable},
      {"link", TargetKind::kWritable},       {"chain", TargetKind::kWritable},
      {"read-only", TargetKind::kRefused},   {"dir", TargetKind::kRefused},
      {"dir/", TargetKind::kRefused},        {"fifo", TargetKind::kRefused},
      {"dangling", TargetKind::kRefused},    {"to-dir", TargetKind::kRefused},
      {"missing/new", TargetKind::kRefused}, {"to-null", TargetKind::kDiscard},
      {"/dev/null", TargetKind::kDiscard},
  };
  const Snapshot before = Take(d);
  for (const Case& c : cases) {
    const std::string name = c.name.starts_with('/') ? c.name : (d / c.name).string();
    EXPECT_EQ(ClassifyTarget(name), c.kind) << c.name;
  }
  EXPECT_EQ(Take(d), before);
}

TEST(FileTargetTest, LinksAreFollowedToTheFileWhichIsReplacedInItsOwnDirectory) {
  testing::TempDir dir;
  const fs::path& d = dir.path();
  fs::create_directories(d / "a");
  fs::create_directories(d / "sub");
  const fs::path real = dir.Write("sub/real.ard", "old");
  fs::permissions(real, fs::perms(0640));
  // The first link leads to a second one in another directory, whose relative text counts from
  // that directory: a/../sub/real.ard. Counted from the top instead, it would point outside the
  // test directory.
  fs::create_symlink("a/link", d / "link");
  fs::create_symlink("../sub/real.ard", d / "a" / "link");  // from the directory it is in
  fs::create_symlink(real, d / "absolute");
  for (const char* name : {"link", "absolute"}) {
    for (AtomicFile::Flush flush : kFlushes) {
      AtomicFile file((d / name).string(), {}, flush);
      ASSERT_TRUE(file.Create() && file.Write(name) && file.Commit()) << file.failure();
      // Create has replaced the name given by the one the links lead to. The comparison is by
      // device and inode, and after the commit that inode is the new file's, so it also shows that
      // the file was replaced where it really is.
      EXPECT_TRUE(fs::equivalent(file.target(), real)) << file.target();
      EXPECT_EQ(dir.Read("sub/real.ard"), name);
    }
  }
  EXPECT_EQ(WriteEveryWay((d / "link").string(), "new"), EveryWay(kWritten));
  EXPECT_EQ(dir.Read("sub/real.ard"), "newnew");  // the last write appends
  // None of the three directories may hold a leftover, whether a temporary was put beside a link
  // or beside the real file.
  EXPECT_EQ(Entries(d), (Names{"a", "absolute", "link", "sub"}));
  EXPECT_EQ(Entries(d / "a"), Names{"link"});
  EXPECT_EQ(Entries(d / "sub"), Names{"real.ard"});
  for (const fs::path& link : {d / "link", d / "a" / "link", d / "absolute"}) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
  }
  // The bits set before the first write have come through six atomic replacements and two writes
  // in place.
  EXPECT_EQ(PermissionsOf(real), 0640);
}

TEST(FileTargetTest, AnotherUsersLinkIsNeverFollowedWhateverTheFolder) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root gives a link to another user";
  }
  testing::TempDir dir;
  const fs::path& d = dir.path();
  dir.Write("root.ard", "root's");
  fs::create_directory(d / "theirs");
  // The foreign links are "foreign" and "theirs/foreign", both to root.ard, and "theirs/chain",
  // which goes by way of "mine". That one is made after the loop, as a link may name something
  // that does not exist yet.
  for (const fs::path& link : {d / "foreign", d / "theirs" / "foreign", d / "theirs" / "chain"}) {
    fs::create_symlink(link.filename() == "chain" ? d / "mine" : d / "root.ard", link);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  }
  fs::create_symlink(d / "theirs" / "foreign", d / "mine");  // root's own link to theirs
  ASSERT_EQ(chown((d / "theirs").c_str(), 65534, 65534), 0);
  // "mine" begins with root's own link and meets the foreign one only at the second step, so
  // checking just the first link would let it through.
  for (const char* name : {"foreign", "theirs/foreign", "theirs/chain", "mine"}) {
    ExpectRefusedAndUntouched(d, d / name, "a link owned by another user");
    EXPECT_FALSE(TrustedStatus((d / name).string())) << name;
  }
  // The file itself can be read by its own name: the refusals above come from the links and not
  // from where they lead.
  EXPECT_TRUE(TrustedStatus((d / "root.ard").string()));
}

// Binding is what creates the name in the file system, and it stays after the descriptor is
// closed, so the test gets a socket that nobody listens on.
void MakeSocket(const fs::path& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating null that strcpy adds.
  ASSERT_LT(name.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, name.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
}

TEST(FileTargetTest, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
  // The outcomes fall into two kinds: something that exists but is of the wrong type gives the
  // file layer's own words, while a link that leads nowhere gives the system's error for following
  // it.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes "target" in the directory
    const char* failure;
  } cases[] = {
      {"directory", [](const fs::path& d) { fs::create_directories(d / "target" / "inside"); },
       kNotRegular},
      // A dump to a FIFO that nobody reads fails at once instead of waiting for a reader.
      {"fifo", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "target").c_str(), 0644), 0); },
       kNotRegular},
      {"socket", [](const fs::path& d) { MakeSocket(d / "target"); }, kNotRegular},
      {"link to a directory",
       [](const fs::path& d) {
         fs::create_directory(d / "dir");
         fs::create_symlink("dir", d / "target");
       },
       kNotRegular},
      {"link to a fifo",
       [](const fs::path& d) {
         ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
         fs::create_symlink(d / "fifo", d / "target");
       },
       kNotRegular},
      {"dangling link", [](const fs::path& d) { fs::create_symlink("missing", d / "target"); },
       "No such file or directory"},
      {"link loop", [](const fs::path& d) { fs::create_symlink("target", d / "target"); },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // An unrelated neighbour, so that the snapshot also shows whether a refused write harmed other
    // files.
    dir.Write("other", "kept");
    c.make(dir.path());
    ExpectRefusedAndUntouched(dir.path(), dir.path() / "target", c.failure);
  }
}

TEST(FileTargetTest, ACharacterDeviceKeepsNoCompanionAndTakesADump) {
  testing::TempDir dir;
  // The full device fails every write, so a byte that reached it shows. Root uses a node
  // of its own, so that a fault could never replace the system's.
  const bool root = geteuid() == 0;
  const fs::path device = root ? dir.path() / "full" : fs::path("/dev/full");
  // Even root may be denied device nodes, in a container for instance, so this skips the test
  // instead of failing it.
  if (root && mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  fs::create_symlink(device, dir.path() / "link");
  fs::create_symlink("link", dir.path() / "chain");
  std::vector<fs::path> names = {dir.path() / "link", dir.path() / "chain"};
  // Only root's node lies within the directory that is snapshotted, where a replacement would show
  // as a new kind and inode.
  if (root) {
    names.push_back(device);
  }
  for (const fs::path& name : names) {
    const Snapshot before = Take(dir.path());
    EXPECT_EQ(ClassifyTarget(name.string()), TargetKind::kDiscard) << name;
    // Companion files are not kept; a dump is written to the device, which fails it.
    EXPECT_EQ(WriteEveryWay(name.string(), "new"),
              (std::vector<std::string>{kWritten, kWritten, "No space left on device",
                                        "No space left on device"}))
        << name;
    EXPECT_EQ(Take(dir.path()), before) << name;
  }
  // Not following links here, so the check is on the node itself after all the writes by link and
  // by name.
  struct stat st {};
  ASSERT_EQ(lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileTargetTest, ABlockDeviceIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root makes device nodes";
  }
  testing::TempDir dir;
  if (mknod((dir.path() / "block").c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  fs::create_symlink("block", dir.path() / "link");
  ExpectRefusedAndUntouched(dir.path(), dir.path() / "block", kNotRegular);
  ExpectRefusedAndUntouched(dir.path(), dir.path() / "link", kNotRegular);
}

TEST(FileTargetTest, AReplacedFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  // The nine ordinary bits are kept exactly and the set-user-ID and set-group-ID bits are dropped:
  // 04755 becomes 0755. With a usual umask of 022, 0666 comes out right only if the mode is set
  // explicitly, since creation alone would give 0644.
  struct Case {
    mode_t before, after;
  } cases[] = {
      {0640, 0640}, {0666, 0666},  {0600, 0600},  {0755, 0755},
      {0644, 0644}, {04755, 0755}, {02750, 0750},
  };
  for (AtomicFile::Flush flush : kFlushes) {
    for (const Case& c : cases) {
      testing::TempDir dir;
      const fs::path target = dir.Write("a.ard", "old");
      ASSERT_EQ(chmod(target.c_str(), c.before), 0);
      AtomicFile file(target.string(), {}, flush);
      EXPECT_TRUE(file.Create() && file.Write("new") && file.Commit()) << file.failure();
      EXPECT_EQ(PermissionsOf(target), c.after) << std::oct << c.before;
    }
  }
  testing::TempDir dir;
  // Under 027 a file created with 0666 gets 0640, which is what all three are expected to have.
  // The umask belongs to the whole process, so the steps until it is restored use EXPECT: an
  // ASSERT would return early and leave it changed for later tests.
  const mode_t umask_before = umask(027);
  for (AtomicFile::Flush flush : kFlushes) {
    // Gives "atomic0" and "atomic1", the names looked up at the end of the test.
    const fs::path target = dir.path() / ("atomic" + std::to_string(static_cast<int>(flush)));
    AtomicFile file(target.string(), {}, flush);
    EXPECT_TRUE(file.Create() && file.Write("new") && file.Commit()) << file.failure();
  }
  OutputFile dump;
  EXPECT_TRUE(dump.Open((dir.path() / "dump").string(), Mode::kOverwrite) && dump.Close());
  umask(umask_before);
  for (const char* name : {"atomic0", "atomic1", "dump"}) {
    EXPECT_EQ(PermissionsOf(dir.path() / name), 0640) << name;
  }
}

TEST(FileTargetTest, AFileWithoutItsOwnersWriteBitIsNotReplacedEvenByRoot) {
  // Root's writes are not stopped by permission bits, so the refusal has to come from looking at
  // the owner's bit. 0066 lets everyone but the owner write and is refused all the same.
  for (mode_t mode : {0444, 0400, 0555, 0066}) {
    testing::TempDir dir;
    const fs::path target = dir.Write("a.ard", "old");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    fs::create_symlink("a.ard", dir.path() / "link");
    ExpectRefusedAndUntouched(dir.path(), target, kDenied);
    ExpectRefusedAndUntouched(dir.path(), dir.path() / "link", kDenied);
    // The snapshots leave permissions out, so a write bit added along the way would be seen only
    // here.
    EXPECT_EQ(PermissionsOf(target), mode);
  }
}

// Returns what check returns when run without privileges: as this process is, or, when running
// as root, in a child that becomes the user nobody.
std::string AsOrdinaryUser(const std::function<std::string()>& check) {
  // The check reports by its returned text because a failed EXPECT in a forked child would never
  // reach the parent's results.
  if (geteuid() != 0) {
    return check();
  }
  constexpr uid_t kNobody = 65534;
  int ends[2];
  if (pipe(ends) != 0) {
    return "no pipe";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // The order is needed: groups can be changed only while still root, so setuid comes last.
    // Supplementary groups are dropped too, or root's could still grant access and hide a missing
    // refusal.
    const std::string result =
        setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0
            ? check()
            : "cannot become nobody";
    // Leaves without unwinding or exit handlers, so the child does not repeat clean-up that
    // belongs to the parent. A result that was not written whole gives status 1, which the parent
    // reports as a failed check.
    _exit(write(ends[1], result.data(), result.size()) == static_cast<ssize_t>(result.size()) ? 0
                                                                                              : 1);
  }
  // While the parent held its own copy of the writing end, the loop below would never see the end
  // of the data.
  close(ends[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof(buffer))) > 0;) {
    result.append(buffer, static_cast<std::size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  // Waits only after reading to the end: a child blocked on a full pipe could otherwise never
  // finish.
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "the check did not end well";
}

TEST(FileTargetTest, AnotherUsersFileInAStickyFolderIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "the test's user would own every file";
  }
  testing::TempDir dir;
  const fs::path& d = dir.path();
  // The setup of /tmp: everyone may add names, but only the owner of a file, or of the folder, may
  // remove or rename it. The file's 0666 would allow writing to it, so only the sticky bit stands
  // in the way.
  fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(dir.Write("theirs.ard", "theirs"), fs::perms(0666));
  EXPECT_EQ(AsOrdinaryUser([&] {
              std::string wrong;
              if (WriteEveryWay((d / "theirs.ard").string(), "new") !=
                  EveryWay("Operation not permitted")) {
                wrong += "replaced; ";
              }
              // The first of the four ways creates the file and the others meet it as the user's
              // own, so the refusal must not spread to everything in a sticky folder.
              if (WriteEveryWay((d / "mine.ard").string(), "new") != EveryWay(kWritten)) {
                wrong += "own file refused; ";
              }
              return wrong;
            }),
            "");
  EXPECT_EQ(dir.Read("theirs.ard"), "theirs");
}

TEST(FileTargetTest, ADirectoryThisUserCannotWriteIsRefused) {
  testing::TempDir dir;
  const fs::path& d = dir.path();
  fs::permissions(d, fs::perms(0755));  // nobody may look in
  fs::create_directory(d / "rw");
  fs::permissions(d / "rw", fs::perms::all);
  fs::create_directory(d / "ro");
  // Written while the directory still allows it; the write bits are taken away only afterwards.
  fs::permissions(dir.Write("ro/old.ard", "old"), fs::perms(0666));
  fs::permissions(d / "ro", fs::perms(0555));
  const std::string mistakes = AsOrdinaryUser([&] {
    std::string wrong;
    const std::pair<const char*, TargetKind> cases[] = {
        {"rw/new.ard", TargetKind::kWritable},
        {"ro/new.ard", TargetKind::kRefused},
        {"ro/old.ard", TargetKind::kRefused},  // writable itself, but cannot be renamed over
    };
    for (const auto& [name, kind] : cases) {
      if (ClassifyTarget((d / name).string()) != kind) {
        wrong += std::string(name) + " misjudged; ";
      }
    }
    // The file exists and anyone may write it, yet even the writes in place are expected to fail,
    // so that both writers judge a name alike.
    for (const char* name : {"ro/new.ard", "ro/old.ard"}) {
      const std::vector<std::string> outcomes = WriteEveryWay((d / name).string(), "new");
      if (outcomes != EveryWay(kDenied)) {
        wrong += std::string(name) + " not denied: " + outcomes[0] + "; ";
      }
    }
    return wrong;
  });
  EXPECT_EQ(mistakes, "");
  // Neither the new file nor a temporary got into the directory.
  EXPECT_EQ(Entries(d / "ro"), Names{"old.ard"});
  EXPECT_EQ(dir.Read("ro/old.ard"), "old");
  fs::permissions(d / "ro", fs::perms::owner_all);  // so that it can be removed
}

// Goes down into new directories below top until the working directory's name is longer than
// any name the system takes; on leaving, climbs back up removing them and what they hold.
class DeepWorkingDirectory {
 public:
  // Remembers the starting directory as a descriptor, since the way back must not depend on a
  // name. The object passed as top has to outlive this one, which climbs out of it at the end.
  explicit DeepWorkingDirectory(const fs::path& top)
      : home_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    ok_ = home_ >= 0 && chdir(top.c_str()) == 0;
    // Goes down one short name at a time, because the whole path would soon be refused. With 200
    // characters a level and a PATH_MAX of 4096, 20 levels make 4000 and the loop goes on; 21 make
    // 4200 and it stops.
    while (ok_ && depth_ * part_.size() <= PATH_MAX) {
      ok_ = mkdir(part_.c_str(), 0755) == 0 && chdir(part_.c_str()) == 0;
      depth_ += ok_ ? 1 : 0;
    }
  }
  ~DeepWorkingDirectory() {
    // At depth 0 the working directory is not one made here, and emptying it would remove somebody
    // else's files.
    if (depth_ > 0) {
      for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        fs::remove(entry.path());
      }
    }
    // A directory can be removed by its short name only from its parent, so each step goes up
    // first. The count holds the levels really entered, which makes this right after a descent
    // that failed halfway.
    for (; depth_ > 0 && chdir("..") == 0; --depth_) {
      rmdir(part_.c_str());
    }
    EXPECT_EQ(fchdir(home_), 0);
    close(home_);
  }
  DeepWorkingDirectory(const DeepWorkingDirectory&) = delete;
  DeepWorkingDirectory& operator=(const DeepWorkingDirectory&) = delete;

  bool ok() const { return ok_; }

 private:
  const std::string part_ = std::string(200, 'd');
  int home_;
  bool ok_ = false;
  std::size_t depth_ = 0;
};

TEST(FileTargetTest, RelativeNamesWorkBelowAWorkingDirectoryTooLongForAName) {
  testing::TempDir dir;
  DeepWorkingDirectory deep(dir.path());
  ASSERT_TRUE(deep.ok());
  std::ofstream("real.ard") << "old";
  fs::create_symlink("real.ard", "link.ard");
  // Turning any of these names into a full path would exceed what the system accepts, so they pass
  // only if the file layer works relative to an open directory.
  EXPECT_EQ(ClassifyTarget("new.ard"), TargetKind::kWritable);
  EXPECT_EQ(WriteEveryWay("link.ard", "new"), EveryWay(kWritten));
  EXPECT_EQ(WriteEveryWay("new.ard", "new"), EveryWay(kWritten));
  EXPECT_EQ(Read("real.ard"), "newnew");
  EXPECT_EQ(Read("new.ard"), "newnew");
  EXPECT_TRUE(fs::is_symlink("link.ard"));
  EXPECT_EQ(Entries("."), (Names{"link.ard", "new.ard", "real.ard"}));
}

TEST(OutputFileTest, CreatesEmptiesAndAppends) {
  testing::TempDir dir;
  const std::string name = (dir.path() / "dump.txt").string();
  OutputFile created;
  ASSERT_TRUE(created.Open(name, Mode::kOverwrite) && created.Write("one\r\n"));
  ASSERT_TRUE(created.Close());
  OutputFile appended;
  ASSERT_TRUE(appended.Open(name, Mode::kAppend) && appended.Write("two\r\n"));
  ASSERT_TRUE(appended.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "one\r\ntwo\r\n");
  OutputFile emptied;
  ASSERT_TRUE(emptied.Open(name, Mode::kOverwrite) && emptied.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "");
  // The first Close ended the output, so a second one has nothing to report on and fails.
  EXPECT_FALSE(emptied.Close());  // nothing open
  OutputFile nowhere;
  EXPECT_FALSE(nowhere.Open((dir.path() / "missing" / "dump.txt").string(), Mode::kOverwrite));
  EXPECT_FALSE(nowhere.Write("x"));
}

TEST(OutputFileTest, AppendingCutsAtTheFirstEndMarkOfTheLast128Bytes) {
  const std::string far(200, 'a');
  // The window is the last 128 bytes. With 200 letters, a mark and 127 more, the text is 328 bytes
  // long, the window begins at offset 200 and the mark is just inside. One more letter moves the
  // start to 201, the mark is outside and nothing is cut.
  struct Case {
    std::string old_text, expected;
  } cases[] = {
      {"old\x1a", "old"},
      {"old\x1a\x1a junk\x1a", "old"},
      {"\x1a" + far, "\x1a" + far},                 // too far from the end
      {far + "\x1a" + std::string(127, 'b'), far},  // the first of the last 128 bytes
      {far + "\x1a" + std::string(128, 'b'), far + "\x1a" + std::string(128, 'b')},
      {"", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.Write("dump.txt", c.old_text);
    OutputFile file;
    ASSERT_TRUE(file.Open((dir.path() / "dump.txt").string(), Mode::kAppend));
    ASSERT_TRUE(file.Write("new") && file.Close());
    EXPECT_EQ(dir.Read("dump.txt"), c.expected + "new") << c.old_text.size();
  }
}

TEST(OutputFileTest, FaultsFailTheOpeningOrKeepWhatWasWritten) {
  testing::TempDir dir;
  const std::string name = (dir.path() / "dump.txt").string();
  // The same fault covers files and programs, and it strikes before the name is created.
  OutputFile refused({Point::kCreate, -1});
  EXPECT_FALSE(refused.Open(name, Mode::kOverwrite));
  EXPECT_FALSE(refused.OpenPipe({"true"}));
  EXPECT_FALSE(fs::exists(name));
  OutputFile broken({Point::kWrite, -1});
  ASSERT_TRUE(broken.Open(name, Mode::kOverwrite));
  EXPECT_FALSE(broken.Write("x"));
  // "abc" uses 3 of the 5 bytes, so only "de" of "defg" fits and that write fails. The limit
  // counts over all writes, so "h" fails too, but Close still succeeds and what did fit stays in
  // the file.
  OutputFile full({Point::kNone, 5});
  ASSERT_TRUE(full.Open(name, Mode::kOverwrite));
  EXPECT_TRUE(full.Write("abc"));
  EXPECT_FALSE(full.Write("defg"));
  EXPECT_FALSE(full.Write("h"));
  EXPECT_TRUE(full.Close());
  EXPECT_EQ(dir.Read("dump.txt"), "abcde");
}

TEST(OutputFileTest, APipeFeedsTheProgramWithoutAShell) {
  testing::TempDir dir;
  const std::string received = (dir.path() / "received file").string();
  OutputFile pipe;
  // Each word reaches the program as it is, the blank in the name included.
  ASSERT_TRUE(pipe.OpenPipe({"sh", "-c", "cat > \"$0\"", received}));
  ASSERT_TRUE(pipe.Write("line 1\r\n") && pipe.Write("line 2\r\n"));
  // Close waits for the program to end, so the file is complete when it is read below.
  EXPECT_TRUE(pipe.Close());
  EXPECT_EQ(dir.Read("received file"), "line 1\r\nline 2\r\n");

  OutputFile missing;
  // A program that cannot be found fails the opening itself, before anything is written to it.
  EXPECT_FALSE(missing.OpenPipe({"velmorax-no-such-program"}));
}

TEST(OutputFileTest, TheProgramDoesNotInheritTheSignalsThisOneIgnores) {
  testing::TempDir dir;
  const std::string status = (dir.path() / "status").string();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pipe_before {
  }, size_before{};
  // An ignored signal stays ignored across exec, so without a reset the program would start with
  // both of these ignored. The test ignores them itself to create that situation, and restores
  // them before the first ASSERT that could return early.
  sigaction(SIGPIPE, &ignore, &pipe_before);
  sigaction(SIGXFSZ, &ignore, &size_before);
  OutputFile pipe;
  // The shell prints its own status: $$ is its process number, and the word after the script
  // becomes $0, the file to write.
  const bool opened = pipe.OpenPipe({"sh", "-c", "grep ^SigIgn: /proc/$$/status > \"$0\"", status});
  const bool closed = opened && pipe.Close();
  sigaction(SIGPIPE, &pipe_before, nullptr);
  sigaction(SIGXFSZ, &size_before, nullptr);
  ASSERT_TRUE(closed);
  const std::string line = dir.Read("status");
  ASSERT_EQ(line.substr(0, 7), "SigIgn:");
  // The rest of the line is a hexadecimal mask in which signal n has bit n - 1. SIGPIPE is 13 on
  // Linux, so its bit is 12, or 1000 in hexadecimal.
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u);
}

TEST(OutputFileTest, AProgramThatEndsEarlyFailsTheWriteOrTheClose) {
  OutputFile failing;
  // Nothing is written, so the failure can come only from the program's exit status.
  ASSERT_TRUE(failing.OpenPipe({"false"}));
  EXPECT_FALSE(failing.Close());
  // Far more than a pipe holds, so the writes meet the ended program; no SIGPIPE ends the test.
  OutputFile ended;
  ASSERT_TRUE(ended.OpenPipe({"true"}));
  const std::string block(1 << 16, 'x');
  bool written = true;
  // Up to 4 MiB in blocks of 64 KiB. The first blocks may still fit in the pipe, before or after
  // the program ends, so the test asks only that some write fails.
  for (int i = 0; i < 64 && written; ++i) {
    written = ended.Write(block);
  }
  EXPECT_FALSE(written);
  ended.Close();
}

// The children of this process that have not been waited for, ended or not.
std::string ChildrenLeft() {
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  return {std::istreambuf_iterator<char>(children), {}};
}

// A spooler that never reads: a stop, in a write it holds or in the wait for its end, ends it
// with SIGTERM (or SIGKILL where it ignores that) and reaps it.
TEST(OutputFileTest, AStopEndsASpoolerThatDoesNotRead) {
  testing::TempDir dir;
  const std::string ended = (dir.path() / "ended").string();
  // The marker tells how it ended; the sleep goes with it.
  const std::string never_reads =
      "trap 'kill $!; echo TERM > \"$0\"; exit 143' TERM; sleep 1000 & wait";
  // 1 MiB is more than a pipe normally takes, so with no reader the write is held until the stop.
  // The short line of the other case fits, and the stop then comes in Close.
  const std::string block(1 << 20, 'x');
  struct Case {
    const char* what;
    std::string script;
    bool write_held;  // the stop comes while a write is held, else while Close waits
    const char* marker;
  } cases[] = {
      {"in a write", never_reads, true, "TERM\n"},
      {"in the wait for its end", never_reads, false, "TERM\n"},
      {"ignoring SIGTERM", "trap '' TERM; exec sleep 1000", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ended);
    int asked = 0;
    OutputFile spooler;
    // False three times and true from the fourth question on, so the output has really been
    // waiting when the stop comes.
    spooler.set_should_stop([&asked] { return ++asked > 3; });
    ASSERT_TRUE(spooler.OpenPipe({"sh", "-c", c.script, ended}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the trap is set
    EXPECT_EQ(spooler.Write(c.write_held ? block : "a line\r\n"), !c.write_held);
    EXPECT_EQ(spooler.stopped(), c.write_held);
    EXPECT_FALSE(spooler.Close());
    EXPECT_TRUE(spooler.stopped());
    // A stop is final: the output takes nothing more, even after Close.
    EXPECT_FALSE(spooler.Write("more"));
    EXPECT_EQ(ChildrenLeft(), "");
    EXPECT_EQ(dir.Read("ended"), c.marker);
  }
  // Dropped without a Close, as when a signal ends the program in mid-dump.
  {
    OutputFile dropped;
    ASSERT_TRUE(dropped.OpenPipe({"sh", "-c", never_reads, ended}));
  }
  EXPECT_EQ(ChildrenLeft(), "");
}

// A dump to a terminal other than the program's own reaches it, as one to a printer device would;
// the terminal the program draws on, by any name, is not written.
TEST(OutputFileTest, ADeviceIsWrittenExceptTheProgramsOwnTerminal) {
  // O_NOCTTY keeps the new terminal from becoming this process's own, which would turn the first
  // half of the test into the refused case.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  {
    OutputFile other;
    ASSERT_TRUE(other.Open(terminal, Mode::kOverwrite)) << other.failure();
    EXPECT_TRUE(other.Write("dumped\r\n"));
    EXPECT_TRUE(other.Close());
    // What is written to the terminal can be read at its master side. The time limit makes lost
    // output fail the test instead of hanging it.
    pollfd ready{master, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    char bytes[64] = {};
    ASSERT_GT(read(master, bytes, sizeof bytes - 1), 0);
    // Compares only the word, since the terminal may change the line ending on the way through.
    EXPECT_EQ(std::string(bytes).substr(0, 6), "dumped");
  }
  // In a session of its own whose terminal that is, standard output included.
  const pid_t child = fork();
  if (child == 0) {
    // setsid leaves the child without a terminal, and the first one it then opens without O_NOCTTY
    // becomes its own. That gives "/dev/tty" its meaning here, and the dup2 makes "/dev/stdout"
    // lead to the same terminal.
    const int own = setsid() < 0 ? -1 : open(terminal.c_str(), O_RDWR);
    if (own < 0 || dup2(own, STDOUT_FILENO) < 0) {
      _exit(2);
    }
    int refused = 0;
    for (const char* name : {"/dev/tty", terminal.c_str(), "/dev/stdout"}) {
      OutputFile file;
      refused += !file.Open(name, Mode::kOverwrite) &&
                         file.failure() == "the terminal the program draws on"
                     ? 1
                     : 0;
    }
    // Also a character device but not the terminal, so it must still open: the refusal is not for
    // devices in general.
    OutputFile null;
    // The status carries the result to the parent: 0 when all checks hold, 1 when one does not,
    // and 2 above when the terminal could not be set up.
    _exit(refused == 3 && null.Open("/dev/null", Mode::kOverwrite) && null.Write("x") &&
                  null.Close()
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(master);
}

}  // namespace
}  // namespace velmorax
