// Where the index and the annotation file go when the document's folder cannot take them, and
// which names the program never writes through. Runs happen in child processes, as an ordinary
// user who owns none of the test's files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/companion_store.h"
#include "document/line_access_check.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/guarded_run.h"
#include "testing/scoped_env.h"
#include "testing/scripted_run.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;
using testing::AsOtherUser;
using testing::Outcome;
using testing::RunAs;

constexpr std::uint8_t kAltX = scan::AltLetter('x');

// Counts the names directly inside dir. With an error code the iterator of a folder that cannot be
// opened is already the end, so a missing folder counts as 0 instead of throwing.
std::size_t EntriesOf(const fs::path& dir) {
  std::error_code error;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir, error), {}));
}

// Gives a test GUIDE.TXT, 60 numbered lines, in one temporary folder and a home in another. The
// two XDG variables point into that home, so the stores are cache/velmorax and state/velmorax
// there. The tests block some place for the companions, start a run, and look at which files exist
// and what they hold.
class CompanionFilesTest : public ::testing::Test {
 protected:
  CompanionFilesTest()
      : cache_("XDG_CACHE_HOME", (home_.path() / "cache").string()),
        state_("XDG_STATE_HOME", (home_.path() / "state").string()) {
    text_ = testing::NumberedLines(60);
    run_.WriteDocument(text_);
    // The other user reads the document's folder and owns the home.
    fs::permissions(run_.dir().path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
    // Only root can hand the home to another user; without root it stays with the user who runs
    // the tests.
    if (geteuid() == 0) {
      EXPECT_EQ(chown(home_.path().c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
    }
  }

  // Takes away the other user's right to change the document's folder.
  void MakeReadOnly() const {
    // As root the folder belongs to root with mode 0755, which already denies writing to the other
    // user. Without root the tests' own user owns it, so the owner's write bit has to go.
    if (geteuid() != 0) {
      fs::permissions(run_.dir().path(), fs::perms::owner_write, fs::perm_options::remove);
    }
  }
  std::string Path(const std::string& name) const { return run_.Path(name); }
  std::string Stored(StorePlace place, std::string_view extension) const {
    return StoredCompanionName(place, Path("GUIDE.TXT"), extension);
  }
  // The bytes of a regular file; empty for anything else, which is never opened.
  static std::string Read(const std::string& name) {
    std::error_code error;
    // Opening a pipe that has no writer would block, and an endless device would never be read to
    // its end, so the type comes first. is_regular_file follows links, so a link to a regular file
    // is read through.
    if (!fs::is_regular_file(name, error)) {
      return "";
    }
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Down twice, a chapter stop there, and a normal quit.
  Outcome RunTour(RunAs as, std::vector<std::string> extra = {}) {
    run_.keys().Press(scan::kDown).Press(scan::kDown).Press(scan::F(7)).Press(kAltX).Type("k");
    std::vector<std::string> args = {run_.document()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_.RunGuarded(args, as);
  }

  testing::ScriptedRun run_;
  // home_ must stay above cache_ and state_: members are built in this order, and both take their
  // paths from it.
  testing::TempDir home_;
  testing::ScopedEnv cache_;
  testing::ScopedEnv state_;
  std::string text_;
};

TEST_F(CompanionFilesTest, AReadOnlyFolderKeepsItsCompanionsInTheStoreAcrossRuns) {
  MakeReadOnly();
  const Outcome first = RunTour(RunAs::kOtherUser);
  ASSERT_FALSE(first.hung);
  EXPECT_EQ(first.code, 0) << first.message;
  EXPECT_FALSE(first.Shows("Could not"));
  EXPECT_EQ(EntriesOf(run_.dir().path()), 1u);
  EXPECT_EQ(Read(Stored(StorePlace::kCache, ".ARI")), IndexOfText(text_));
  EXPECT_EQ(Read(Stored(StorePlace::kState, ".ARD")),
            "1/0/3/15/1/14\r\nLINE 3/3\r\n/-1\r\n/-1\r\n");
  for (const fs::path& store : {home_.path() / "cache/velmorax", home_.path() / "state/velmorax"}) {
    EXPECT_EQ(fs::status(store).permissions() & fs::perms::all, fs::perms::owner_all) << store;
  }
  // The next run starts where this one ended, with the index it left.
  run_.keys().Press(kAltX).Type("k");
  const Outcome second = run_.RunGuarded({run_.document()}, RunAs::kOtherUser);
  EXPECT_EQ(second.code, 0);
  // No move is made in this run, so the line saved again is still 3, and the missing indexing
  // message shows that the stored index was reused.
  EXPECT_FALSE(second.Shows("Please wait... indexing"));
  EXPECT_EQ(Read(Stored(StorePlace::kState, ".ARD")).substr(0, 8), "1/0/3/15");
}

TEST_F(CompanionFilesTest, WhereNothingCanBeWrittenTheDocumentOpensAndTheFailedSaveIsSaid) {
  MakeReadOnly();
  // The store lies inside the read-only folder.
  const testing::ScopedEnv cache("XDG_CACHE_HOME", Path("cache"));
  const testing::ScopedEnv state("XDG_STATE_HOME", Path("state"));
  const Outcome outcome = RunTour(RunAs::kOtherUser);
  ASSERT_FALSE(outcome.hung);
  EXPECT_TRUE(outcome.Shows("Line 3"));
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.message,
            "could not save annotations to " + Path("GUIDE.ARD") + ": Permission denied");
  EXPECT_EQ(EntriesOf(run_.dir().path()), 1u);
}

TEST_F(CompanionFilesTest, NoSaveDeletesTheStoredIndexThisRunBuilt) {
  MakeReadOnly();
  const Outcome outcome = RunTour(RunAs::kOtherUser, {"-Q"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(fs::exists(Stored(StorePlace::kCache, ".ARI")));
  EXPECT_FALSE(fs::exists(Stored(StorePlace::kState, ".ARD")));
}

TEST_F(CompanionFilesTest, TheNewerOfTheTwoAnnotationFilesIsRead) {
  fs::create_directories(fs::path(Stored(StorePlace::kState, ".ARD")).parent_path());
  for (const bool stored_newer : {true, false}) {
    SCOPED_TRACE(stored_newer);
    run_.dir().Write("GUIDE.ARD", "0/0/10/15/1/14\r\n/-1\r\n/-1\r\n");
    {
      // The unnamed stream is destroyed at the end of this statement, which writes out and closes
      // the file. That has to happen before utimensat below, or the late write would give the file
      // a new time again.
      std::ofstream(Stored(StorePlace::kState, ".ARD"), std::ios::binary)
          << "0/0/20/15/1/14\r\n/-1\r\n/-1\r\n";
    }
    const timespec older[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    const std::string& aged = stored_newer ? Path("GUIDE.ARD") : Stored(StorePlace::kState, ".ARD");
    ASSERT_EQ(utimensat(AT_FDCWD, aged.c_str(), older, 0), 0);
    run_.keys().Press(kAltX).Type("k");
    ASSERT_EQ(run_.RunGuarded({run_.document()}).code, 0);
    // Saved beside the document, which can take it.
    EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 7), stored_newer ? "0/0/20/" : "0/0/10/");
  }
}

TEST_F(CompanionFilesTest, NamesThatAreNotRegularFilesAreNeverReplaced) {
  const std::string saved = "1/0/3/15/1/14\r\nLINE 3/3\r\n/-1\r\n/-1\r\n";
  testing::TempDir elsewhere;
  struct Case {
    const char* what;
    std::function<void()> make;  // GUIDE.ARI or GUIDE.ARD
    // These two say which companion has to go to the store because make has taken its name beside
    // the document. Exactly one is true in each row, and the other companion must still be written
    // beside the document.
    bool index_stored;
    bool annotations_stored;
  } cases[] = {
      {"index a directory", [&] { fs::create_directory(Path("GUIDE.ARI")); }, true, false},
      {"annotations a directory", [&] { fs::create_directory(Path("GUIDE.ARD")); }, false, true},
      {"annotations a link to a directory",
       [&] { fs::create_directory_symlink(elsewhere.path(), Path("GUIDE.ARD")); }, false, true},
      {"index a pipe", [&] { ASSERT_EQ(mkfifo(Path("GUIDE.ARI").c_str(), 0600), 0); }, true, false},
      {"annotations a pipe", [&] { ASSERT_EQ(mkfifo(Path("GUIDE.ARD").c_str(), 0600), 0); }, false,
       true},
      {"annotations a link to a pipe",
       [&] {
         ASSERT_EQ(mkfifo((elsewhere.path() / "pipe").c_str(), 0600), 0);
         fs::create_symlink(elsewhere.path() / "pipe", Path("GUIDE.ARD"));
       },
       false, true},
      {"annotations a dangling link",
       [&] { fs::create_symlink(elsewhere.path() / "none", Path("GUIDE.ARD")); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"GUIDE.ARI", "GUIDE.ARD"}) {
      // For a link, remove_all takes away the link and leaves its target, so elsewhere is not
      // emptied here.
      fs::remove_all(Path(name));
    }
    fs::remove_all(home_.path() / "cache");
    fs::remove_all(home_.path() / "state");
    c.make();
    // symlink_status looks at the name itself; status would follow a link, and its replacement by
    // a file could go unnoticed.
    const fs::file_status before =
        fs::symlink_status(c.index_stored ? Path("GUIDE.ARI") : Path("GUIDE.ARD"));
    const Outcome outcome = RunTour(RunAs::kSelf);
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    EXPECT_EQ(fs::symlink_status(c.index_stored ? Path("GUIDE.ARI") : Path("GUIDE.ARD")).type(),
              before.type());
    EXPECT_EQ(Read(c.index_stored ? Stored(StorePlace::kCache, ".ARI") : Path("GUIDE.ARI")),
              IndexOfText(text_));
    EXPECT_EQ(Read(c.annotations_stored ? Stored(StorePlace::kState, ".ARD") : Path("GUIDE.ARD")),
              saved);
  }
  // The dangling link's target must not have been created, and nothing may have been written
  // through the link to the directory.
  EXPECT_EQ(EntriesOf(elsewhere.path()), 1u);  // the pipe, and nothing beside it
}

TEST_F(CompanionFilesTest, ALinkToACharacterDeviceMeansDoNotKeep) {
  std::vector<std::string> devices = {"/dev/null"};
  // Making a device node needs root. Major 1, minor 3 is the null device on Linux, here under
  // another path, so the rule is shown to rest on the kind of file and not on the name /dev/null.
  if (geteuid() == 0) {
    const std::string node = Path("node");
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    devices.push_back(node);
  }
  for (const std::string& device : devices) {
    for (const char* name : {"GUIDE.ARI", "GUIDE.ARD"}) {
      SCOPED_TRACE(device + " as " + name);
      fs::remove_all(Path("GUIDE.ARI"));
      fs::remove_all(Path("GUIDE.ARD"));
      fs::create_symlink(device, Path(name));
      const Outcome outcome = RunTour(RunAs::kSelf);
      ASSERT_FALSE(outcome.hung);
      EXPECT_EQ(outcome.code, 0) << outcome.message;
      EXPECT_TRUE(outcome.Shows("Line 3"));
      EXPECT_EQ(outcome.bells, 0);
      EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
      EXPECT_TRUE(fs::is_symlink(Path(name)));
      EXPECT_FALSE(fs::exists(home_.path() / "cache/velmorax")) << "nothing kept in the store";
      // but the anchors of annotations saved beside the document, which live there
      EXPECT_FALSE(fs::exists(Stored(StorePlace::kState, ".ARD")));
    }
  }
}

TEST_F(CompanionFilesTest, ALinkToARegularFileIsWrittenThroughAndKept) {
  testing::TempDir elsewhere;
  const fs::path real = elsewhere.path() / "REAL.ARD";
  { std::ofstream(real, std::ios::binary) << "0/0/9/15/1/14\r\n/-1\r\n/-1\r\n"; }
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, Path("GUIDE.ARD"));
  const Outcome outcome = RunTour(RunAs::kSelf);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(fs::is_symlink(Path("GUIDE.ARD")));
  EXPECT_EQ(Read(real.string()).substr(0, 8), "1/0/11/1");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CompanionFilesTest, AnIndexSharedWithAnotherDocumentIsBuiltAgain) {
  // A.TXT and A.DOC share A.ARI; the index of the one does not fit the other.
  run_.dir().Write("A.TXT", "short\r\nlines\r\nhere\r\n");
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunGuarded({Path("A.TXT"), "-Q"}).code, 0);
  const std::string other = "a much longer first line\r\nand a second\r\n";
  run_.dir().Write("A.DOC", other);
  const timespec older[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("A.DOC").c_str(), older, 0), 0);
  run_.dir().Write("A.ARI", IndexOfText("short\r\nlines\r\nhere\r\n"));
  run_.keys().Press(kAltX).Type("k");
  const Outcome outcome = run_.RunGuarded({Path("A.DOC")});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.Shows("and a second"));
  EXPECT_EQ(run_.Read("A.ARI"), IndexOfText(other));
}

TEST_F(CompanionFilesTest, AnUnreadableDocumentIsSaidToBeUnreadable) {
  // Mode 0200 denies reading to the file's owner as well as to others. Root could read it
  // regardless, so the run is made as the other user.
  fs::permissions(Path("GUIDE.TXT"), fs::perms::owner_write);
  run_.keys().Type("x");
  const Outcome outcome = run_.RunGuarded({run_.document()}, RunAs::kOtherUser);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_TRUE(outcome.Shows("Could not open text file!"));
  EXPECT_EQ(outcome.message,
            "could not open text file " + Path("GUIDE.TXT") + ": Permission denied");
  EXPECT_EQ(EntriesOf(run_.dir().path()), 1u);
}

TEST_F(CompanionFilesTest, ALongNameStillGetsAStoreEntry) {
  // The 244 bytes fit the usual limit of 255 for a file name. With a hyphen and 16 digits added to
  // the stem, as in the entries of the start-up test, .ARD would bring it to 240 + 17 + 4 = 261,
  // so the stored name has to be cut.
  const std::string long_name = std::string(240, 'N') + ".TXT";
  run_.WriteDocument(text_, long_name);
  MakeReadOnly();
  for (const RunAs as : {RunAs::kSelf, RunAs::kOtherUser}) {
    fs::remove_all(home_.path() / "state");
    const Outcome outcome = RunTour(as);
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    const std::string stored =
        StoredCompanionName(StorePlace::kState, StoreKey(Path(long_name)), ".ARD");
    EXPECT_LE(fs::path(stored).filename().string().size(), 255u);
    EXPECT_EQ(Read(stored), "1/0/3/15/1/14\r\nLINE 3/3\r\n/-1\r\n/-1\r\n");
  }
  // Two such documents that differ only past the cut keep entries of their own.
  EXPECT_NE(
      StoredCompanionName(StorePlace::kState, "/d/" + std::string(240, 'N') + "a.TXT", ".ARD"),
      StoredCompanionName(StorePlace::kState, "/d/" + std::string(240, 'N') + "b.TXT", ".ARD"));
}

TEST_F(CompanionFilesTest, ADocumentReachedThroughALinkedFolderFindsItsAnnotations) {
  MakeReadOnly();
  testing::TempDir elsewhere;
  fs::permissions(elsewhere.path(), fs::perms(0755));
  fs::create_directory_symlink(run_.dir().path(), elsewhere.path() / "linked");
  run_.keys().Press(scan::kDown).Press(scan::kDown).Press(scan::F(7)).Press(kAltX).Type("k");
  const Outcome first =
      run_.RunGuarded({(elsewhere.path() / "linked" / "GUIDE.TXT").string()}, RunAs::kOtherUser);
  EXPECT_EQ(first.code, 0) << first.message;
  run_.keys().Press(kAltX).Type("k");
  const Outcome second = run_.RunGuarded({run_.document()}, RunAs::kOtherUser);
  EXPECT_EQ(second.code, 0) << second.message;
  EXPECT_TRUE(second.Shows("LINE = 3"));
  EXPECT_FALSE(second.Shows("Please wait... indexing"));
}

TEST_F(CompanionFilesTest, EntriesOfGoneOrLongUnusedDocumentsAreRemovedAtStartUp) {
  const fs::path cache = home_.path() / "cache/velmorax";
  const fs::path state = home_.path() / "state/velmorax";
  const std::string kept_document = run_.dir().Write("KEPT.TXT", "kept\r\n").string();
  // Builds an entry by hand in both stores: the .ARI in the cache, the .ARD and .anchors in the
  // state folder, and in each a .path record naming the document. An empty document leaves the
  // record out, and old moves the record's time back 31 days.
  const auto entry = [&](const std::string& prefix, const std::string& document, bool old) {
    for (const fs::path& store : {cache, state}) {
      fs::create_directories(store);
      fs::permissions(store, fs::perms::owner_all);
      std::ofstream(store / (prefix + (store == cache ? ".ARI" : ".ARD"))) << "entry";
      if (store == state) {
        std::ofstream(store / (prefix + ".anchors")) << "entry";  // goes with its entry
      }
      if (!document.empty()) {
        std::ofstream(store / (prefix + ".path")) << document << "\n";
        if (old) {
          // Only the record is aged, while the companions keep fresh times, so it is the record's
          // time that must count as the last use.
          fs::last_write_time(store / (prefix + ".path"),
                              fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
        }
      }
    }
  };
  // GONE has a fresh record but no document, and OLD a document but a record 31 days old, so both
  // must go. FRESH has both in order and stays. UNRECORDED stays as well, since nothing tells
  // which document it belongs to.
  entry("GONE-0000000000000001", Path("GONE.TXT"), false);
  entry("OLD-0000000000000002", kept_document, true);
  entry("FRESH-0000000000000003", kept_document, false);
  entry("UNRECORDED-0000000000000004", "", false);
  // The document opened now keeps its entry, however long unused: its annotations are read.
  MakeReadOnly();
  const std::string own = fs::path(Stored(StorePlace::kState, ".ARD")).stem().string();
  entry(own, run_.document(), true);
  { std::ofstream(Stored(StorePlace::kState, ".ARD")) << "0/0/20/15/1/14\r\n/-1\r\n/-1\r\n"; }
  // As root the test owns all it has just made. The other user could neither enter nor clear
  // stores of mode 0700 that belong to root, so the folders and their contents are handed over.
  if (geteuid() == 0) {
    for (const fs::path& top : {home_.path() / "cache", home_.path() / "state"}) {
      ASSERT_EQ(lchown(top.c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
      for (const auto& file : fs::recursive_directory_iterator(top)) {
        ASSERT_EQ(lchown(file.path().c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
      }
    }
  }
  run_.keys().Press(kAltX).Type("k");
  const Outcome outcome = run_.RunGuarded({run_.document()}, RunAs::kOtherUser);
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  EXPECT_TRUE(outcome.Shows("LINE = 20"));
  for (const char* name : {"FRESH-0000000000000003.ARD", "FRESH-0000000000000003.path",
                           "FRESH-0000000000000003.anchors", "UNRECORDED-0000000000000004.ARD",
                           "UNRECORDED-0000000000000004.ARI"}) {
    EXPECT_TRUE(fs::exists(state / name) || fs::exists(cache / name)) << name;
  }
  for (const fs::path& store : {cache, state}) {
    for (const char* prefix : {"GONE-", "OLD-"}) {
      for (const auto& file : fs::directory_iterator(store)) {
        EXPECT_FALSE(file.path().filename().string().starts_with(prefix)) << file.path();
      }
    }
  }
  // The run's use is recorded beside its entry; the stored index keeps its own time.
  const fs::path record = fs::path(Stored(StorePlace::kState, ".ARD")).replace_extension(".path");
  EXPECT_EQ(Read(record.string()), StoreKey(run_.document()) + "\n");
  // The record was set back 31 days above, so a time within the last hour shows that this run
  // renewed it.
  EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(record), std::chrono::hours(1));
}

TEST_F(CompanionFilesTest, AnInstalledDocumentKeepsItsAnnotationsInTheStoreEvenForRoot) {
  DocumentFiles files;
  // Nothing is created at these names, so the answer has to come from the path itself.
  files.document_name = "/usr/share/velmorax-no-such-folder/GUIDE.TXT";
  files.annotation_file_name = "/usr/share/velmorax-no-such-folder/GUIDE.ARD";
  files.stored_annotation_file_name = Stored(StorePlace::kState, ".ARD");
  EXPECT_TRUE(InstalledDocument(files.document_name));
  EXPECT_EQ(AnnotationFileToWrite(files), files.stored_annotation_file_name);
  EXPECT_FALSE(InstalledDocument(run_.document()));
}

// What another user does to the files of root's run; only root can be attacked by another user
// here, or attack as one.
class HostileUserTest : public CompanionFilesTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root, to be another user's victim";
    }
  }
  // Root's own files, which no run may change.
  std::string Victim(const std::string& name) { return (victims_.path() / name).string(); }
  void WriteVictims() {
    for (const char* name : {"index", "annotations", "stored-index", "stored-annotations"}) {
      victims_.Write(name, std::string("root's own ") + name + "\n");
    }
  }
  void ExpectVictimsUntouched() {
    for (const char* name : {"index", "annotations", "stored-index", "stored-annotations"}) {
      EXPECT_EQ(Read(Victim(name)), std::string("root's own ") + name + "\n") << name;
    }
  }
  // The document's folder, given to the other user, who puts links in root's way there.
  void PlantLinksBeside() {
    ASSERT_EQ(chown(run_.dir().path().c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
    // The links must be made by the other user to belong to them. Links made here directly would
    // be root's own, and the program writes through a user's own link to a regular file, as
    // ALinkToARegularFileIsWrittenThroughAndKept shows.
    ASSERT_TRUE(AsOtherUser([&] {
      return symlink(Victim("annotations").c_str(), Path("GUIDE.ARD").c_str()) == 0 &&
             symlink(Victim("index").c_str(), Path("GUIDE.ARI").c_str()) == 0;
    }));
  }

  testing::TempDir victims_;
};

TEST_F(HostileUserTest, AnotherUsersLinksAreNotFollowedAndTheStoreIsUsed) {
  WriteVictims();
  PlantLinksBeside();
  const Outcome outcome = RunTour(RunAs::kSelf);
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  ExpectVictimsUntouched();
  EXPECT_TRUE(fs::is_symlink(Path("GUIDE.ARD")));
  EXPECT_TRUE(fs::is_symlink(Path("GUIDE.ARI")));
  EXPECT_EQ(Read(Stored(StorePlace::kCache, ".ARI")), IndexOfText(text_));
  EXPECT_EQ(Read(Stored(StorePlace::kState, ".ARD")),
            "1/0/3/15/1/14\r\nLINE 3/3\r\n/-1\r\n/-1\r\n");
}

TEST_F(HostileUserTest, AnotherUsersNewerAnnotationsDoNotHideTheStoredOnes) {
  fs::create_directories(fs::path(Stored(StorePlace::kState, ".ARD")).parent_path());
  { std::ofstream(Stored(StorePlace::kState, ".ARD")) << "0/0/20/15/1/14\r\n/-1\r\n/-1\r\n"; }
  const timespec older[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Stored(StorePlace::kState, ".ARD").c_str(), older, 0), 0);
  ASSERT_EQ(chown(run_.dir().path().c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
  ASSERT_TRUE(AsOtherUser([&] {
    std::ofstream(Path("GUIDE.ARD")) << "0/0/40/15/1/14\r\n/-1\r\n/-1\r\n";
    return true;
  }));
  run_.keys().Press(kAltX).Type("k");
  const Outcome outcome = run_.RunGuarded({run_.document(), "-Q"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.Shows("LINE = 20"));
}

TEST_F(HostileUserTest, AStoreThatOthersMayWriteIsNotUsed) {
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a folder another user made, open to all",
       [&] {
         for (const StorePlace place : {StorePlace::kCache, StorePlace::kState}) {
           const fs::path folder = fs::path(Stored(place, ".ARD")).parent_path();
           fs::create_directories(folder);
           ASSERT_EQ(chown(folder.c_str(), testing::kOtherUserId, testing::kOtherUserId), 0);
           fs::permissions(folder, fs::perms::all);
         }
         ASSERT_TRUE(AsOtherUser([&] {
           return symlink(Victim("stored-index").c_str(),
                          Stored(StorePlace::kCache, ".ARI").c_str()) == 0 &&
                  symlink(Victim("stored-annotations").c_str(),
                          Stored(StorePlace::kState, ".ARD").c_str()) == 0;
         }));
       }},
      {"root's folder below a parent open to all",
       [&] {
         for (const StorePlace place : {StorePlace::kCache, StorePlace::kState}) {
           const fs::path folder = fs::path(Stored(place, ".ARD")).parent_path();
           fs::create_directories(folder);
           // The store folder itself is root's here, but whoever can write its parent can rename
           // it away and put another in its place, so its own owner and mode are not enough.
           fs::permissions(folder.parent_path(), fs::perms::all);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home_.path() / "cache");
    fs::remove_all(home_.path() / "state");
    // The names have to be free again, as symlink fails on one that exists and PlantLinksBeside
    // asserts that it worked.
    fs::remove_all(run_.dir().path() / "GUIDE.ARD");
    fs::remove_all(run_.dir().path() / "GUIDE.ARI");
    WriteVictims();
    PlantLinksBeside();
    c.make();
    const Outcome outcome = RunTour(RunAs::kSelf);
    ASSERT_FALSE(outcome.hung);
    EXPECT_TRUE(outcome.Shows("Line 3"));
    EXPECT_EQ(outcome.code, 1);
    // Both places are closed: the name beside the document is the other user's link, and the store
    // is refused. The message names the first of them, and reading still works.
    EXPECT_EQ(outcome.message, "could not save annotations to " + Path("GUIDE.ARD") +
                                   ": a link owned by another user");
    ExpectVictimsUntouched();
    for (const std::string& stored :
         {Stored(StorePlace::kCache, ".ARI"), Stored(StorePlace::kState, ".ARD")}) {
      EXPECT_NE(fs::symlink_status(stored).type(), fs::file_type::regular) << stored;
    }
  }
}

TEST_F(HostileUserTest, AnotherUsersFileInAStickyFolderSendsTheSaveToTheStore) {
  // In a sticky folder only root and the owners of the folder and of the file may rename or remove
  // it. The other user can create files here but cannot put a new GUIDE.ARD in place of root's,
  // whatever that file's own mode.
  fs::permissions(run_.dir().path(), fs::perms::all | fs::perms::sticky_bit);
  const std::string roots = "0/0/9/15/1/14\r\n/-1\r\n/-1\r\n";
  fs::permissions(run_.dir().Write("GUIDE.ARD", roots), fs::perms(0666));
  const Outcome outcome = RunTour(RunAs::kOtherUser);
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 0) << outcome.message;
  EXPECT_EQ(run_.Read("GUIDE.ARD"), roots);
  EXPECT_EQ(Read(Stored(StorePlace::kState, ".ARD")),
            "1/0/11/15/1/14\r\nLINE 11/11\r\n/-1\r\n/-1\r\n");
}

TEST_F(HostileUserTest, ACharacterDeviceAtACompanionsNameMeansDoNotKeep) {
  // The zero device: reading it would never end.
  for (const char* name : {"GUIDE.ARI", "GUIDE.ARD"}) {
    SCOPED_TRACE(name);
    fs::remove_all(Path("GUIDE.ARI"));
    fs::remove_all(Path("GUIDE.ARD"));
    // The device itself stands at the companion's name here, not a link to one as in the test with
    // the null device.
    ASSERT_EQ(mknod(Path(name).c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    const Outcome outcome = RunTour(RunAs::kSelf);
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    EXPECT_TRUE(outcome.Shows("Line 3"));
    EXPECT_EQ(fs::symlink_status(Path(name)).type(), fs::file_type::character);
    EXPECT_FALSE(fs::exists(home_.path() / "cache/velmorax")) << "nothing kept in the store";
    EXPECT_FALSE(fs::exists(Stored(StorePlace::kState, ".ARD")));
  }
}

}  // namespace
}  // namespace velmorax
