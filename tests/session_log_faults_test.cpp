// Session log on a real file system that refuses it: a folder that cannot be made, a log
// file that is a folder, a full device, a write cut short; the durable append beneath the
// logger; and reading a log back in pieces while another program appends to it.
#include "tests/session_log_fixture.h"

namespace {

using namespace session_log_fixture;

// ---- Faults of the real file system --------------------------------------------------------

TEST_F(SessionLogFaults, DirectoryThatCannotBeMadeIsReportedAndTheRowKept) {
  struct Case {
    const char* what;
    fs::path log_dir;
    // The errno value whose strerror text must end the logger's message.
    int error;
  };
  // One regular file serves two cases: as the log directory itself, and as the parent of one. Both
  // must give ENOTDIR.
  const fs::path blocker = scratch.path() / "blocker";
  write_bytes(blocker, "a regular file");
  const Case cases[] = {
      {"file in the way", blocker, ENOTDIR},
      {"parent is a file", blocker / "logs", ENOTDIR},
      {"under /proc", fs::path("/proc") / "nubello-no-such" / "logs", ENOENT},
  };
  for (const Case& c : cases) {
    SessionLogger logger("blocked", c.log_dir, clock.clocks());
    const std::string expected =
        "cannot create " + c.log_dir.string() + ": " + std::strerror(c.error);

    // The directory is already tried at the start. Its failure is reported, but the session still
    // becomes active, so play can go on without a log.
    const LogStatus started = logger.start("ko");
    EXPECT_FALSE(started.ok) << c.what;
    EXPECT_EQ(started.message, expected) << c.what;
    EXPECT_TRUE(logger.active) << c.what;

    // Finishing tries again and fails with the same message. The session ends all the same, and
    // its row moves to the pending ones instead of being lost.
    const LogStatus finished = logger.finish("stopped");
    EXPECT_FALSE(finished.ok) << c.what;
    EXPECT_EQ(finished.message, expected) << c.what;
    EXPECT_FALSE(logger.active) << c.what;
    EXPECT_TRUE(logger.has_pending()) << c.what;
  }
  // The failed attempts must neither replace nor truncate the file that stood in the way.
  EXPECT_EQ(read_bytes(blocker), "a regular file");
}

TEST_F(SessionLogFaults, KeptRowsAreWrittenFirstInOrderOnceTheDirectoryCanBeMade) {
  fs::create_directories(dir().parent_path());
  // A regular file takes the directory's own path, so its parent has to be made first. Both
  // sessions below then fail, leaving two rows waiting.
  write_bytes(dir(), "in the way");
  SessionLogger logger = make_logger();
  EXPECT_FALSE(short_session(logger, "completed", 1).ok);
  EXPECT_FALSE(short_session(logger, "stopped", 2).ok);
  EXPECT_TRUE(logger.has_pending());

  fs::remove(dir());
  // The third session's write carries the two waiting rows with it: one header, then rows 1, 2 and
  // 3 in the order the sessions ended.
  ASSERT_TRUE(short_session(logger, "completed", 3).ok);
  EXPECT_FALSE(logger.has_pending());
  const std::string expected =
      HEADER + short_row("completed", 1) + short_row("stopped", 2) + short_row("completed", 3);
  EXPECT_EQ(read_bytes(logger.log_file()), expected);

  // With nothing pending and no session active, both calls succeed and write nothing, which the
  // unchanged bytes below confirm.
  EXPECT_TRUE(logger.flush_pending().ok);
  EXPECT_TRUE(logger.finish("stopped").ok);
  EXPECT_EQ(read_bytes(logger.log_file()), expected);
}

TEST_F(SessionLogFaults, LogFileThatIsADirectoryKeepsTheRowForFlushPending) {
  SessionLogger logger = make_logger();
  // This makes the log directory too, so only the file itself is blocked and the error is EISDIR
  // from the write, not a failure to create the directory.
  fs::create_directories(logger.log_file());
  const LogStatus status = short_session(logger, "completed", 5);

  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message,
            "cannot write " + logger.log_file().string() + ": " + std::strerror(EISDIR));
  EXPECT_FALSE(logger.active);
  EXPECT_TRUE(logger.has_pending());
  // The failed write must leave nothing behind inside the folder either.
  EXPECT_TRUE(fs::is_empty(logger.log_file()));

  // The completed session is over: stopping now writes no second row for it.
  EXPECT_TRUE(logger.finish("stopped").ok);

  // fs::remove deletes a folder only when it is empty, as checked above. With the path free, the
  // flush creates the log, header included.
  fs::remove(logger.log_file());
  EXPECT_TRUE(logger.flush_pending().ok);
  EXPECT_FALSE(logger.has_pending());
  EXPECT_EQ(read_bytes(logger.log_file()), HEADER + short_row("completed", 5));
  // A second flush finds no pending row, so the row is not written twice.
  EXPECT_TRUE(logger.flush_pending().ok);
  EXPECT_EQ(read_bytes(logger.log_file()), HEADER + short_row("completed", 5));
}

// A device in the log's place is refused before anything is written to it (a log is only
// ever a regular file); the rows wait until the log is a file again.
TEST_F(SessionLogFaults, FullDeviceInPlaceIsRefusedAndLaterWritesEachRowOnce) {
  const std::optional<fs::path> full_device = test_system::full_device();
  if (!full_device) GTEST_SKIP() << "this system has no device that is always full";
  SessionLogger logger = make_logger();
  fs::create_directories(dir());
  fs::create_symlink(*full_device, logger.log_file());
  const LogStatus status = short_session(logger, "completed", 1);

  EXPECT_FALSE(status.ok);
  // This reason is the program's own code, not an errno value, so its text comes from system_io
  // instead of strerror.
  EXPECT_EQ(status.message,
            "cannot write " + logger.log_file().string() + ": " +
                system_io::error_text(system_io::NOT_A_REGULAR_FILE));
  EXPECT_TRUE(logger.has_pending());
  // A flush that fails must keep the row for later, and the link must still be there afterwards,
  // not replaced by a new file.
  EXPECT_FALSE(logger.flush_pending().ok);
  EXPECT_TRUE(fs::is_symlink(logger.log_file()));

  fs::remove(logger.log_file());
  ASSERT_TRUE(short_session(logger, "stopped", 2).ok);
  EXPECT_EQ(read_bytes(logger.log_file()),
            HEADER + short_row("completed", 1) + short_row("stopped", 2));
  // Three records: the header and one for each of the two sessions.
  EXPECT_EQ(read_csv(logger.log_file()).size(), 3u);
}

TEST_F(SessionLogFaults, WriteCutShortLeavesNoPartOfTheRowOrHeader) {
  struct Case {
    const char* what;
    bool file_exists;
  };
  for (const Case c : {Case{"existing file", true}, Case{"new file", false}}) {
    // Each case uses its own logger name, so the new-file case does not meet the log left by the
    // existing-file case.
    SessionLogger logger = make_logger(std::string("cut_") + (c.file_exists ? "old" : "new"));
    fs::create_directories(dir());
    const std::string earlier = HEADER + short_row("completed", 0);
    if (c.file_exists) write_bytes(logger.log_file(), earlier);
    // The limit leaves 10 bytes beyond what the file already holds, so a write can begin but not
    // end: the row alone is longer than that, and so is a header with a row.
    const std::uintmax_t room = (c.file_exists ? earlier.size() : 0) + 10;

    clock.set(at(2025y / 3 / 14, 10h + 1min), 10h + 1min);
    logger.start("ko");
    // Both clock values advance by 5 seconds, which gives the row its end time of 10:01:05 and its
    // duration of 5.
    clock.set(at(2025y / 3 / 14, 10h + 1min + 5s), 10h + 1min + 5s);
    LogStatus status;
    {
      // The limit lasts as long as this pointer. The inner block ends it right after finish, so
      // that the flush further down can write in full.
      const std::shared_ptr<void> limit = test_system::limit_file_size(room);
      if (!limit) GTEST_SKIP() << "this system cannot limit the size of a file";
      status = logger.finish("stopped");
    }

    EXPECT_FALSE(status.ok) << c.what;
    EXPECT_EQ(status.message,
              "cannot write " + logger.log_file().string() + ": " + std::strerror(EFBIG))
        << c.what;
    EXPECT_TRUE(logger.has_pending()) << c.what;
    if (c.file_exists) {
      // The bytes that did fit are taken back, leaving the earlier log exactly as it was.
      EXPECT_EQ(read_bytes(logger.log_file()), earlier) << c.what;
    } else {
      // A file this write created is removed again. Were it left behind, the next append would
      // take it for an existing log and leave out the header.
      EXPECT_FALSE(fs::exists(logger.log_file())) << c.what;
    }

    ASSERT_TRUE(logger.flush_pending().ok) << c.what;
    // No answers were given in this session, so the counts after the language are all 0.
    const std::string row =
        csv_row({logger.game_key, "stopped", "2025-03-14T10:01:00", "2025-03-14T10:01:05", "5",
                 "ko", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(read_bytes(logger.log_file()), (c.file_exists ? earlier : HEADER) + row) << c.what;
  }
}

// ---- The durable append itself -------------------------------------------------------------

TEST(SessionLogAppend, HeaderGoesOnlyIntoTheFileThisCallCreates) {
  test_support::ScratchDir scratch;
  const fs::path file = scratch.path() / "log.csv";
  EXPECT_EQ(append_durably(file, "H\r\n", "one\r\n"), std::nullopt);
  EXPECT_EQ(append_durably(file, "H\r\n", "two\r\n"), std::nullopt);
  // Both calls pass the header, but only the first one creates the file, so "H" appears once.
  EXPECT_EQ(read_bytes(file), "H\r\none\r\ntwo\r\n");
  if (!test_system::HAS_PERMISSION_BITS) return;
  // The mode must be exactly 0644: the owner writes, everyone reads, and no other bit is set.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// The append does not make missing folders itself; create_directories_reporting is there for that,
// and has to run first.
TEST(SessionLogAppend, MissingDirectoryIsReportedAndNothingCreated) {
  test_support::ScratchDir scratch;
  const fs::path file = scratch.path() / "missing" / "log.csv";
  EXPECT_EQ(append_durably(file, "H\r\n", "one\r\n"),
            "cannot write " + file.string() + ": " + std::strerror(ENOENT));
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

// A result of nullopt means success, whether the folders were already there or had to be made,
// nested ones included.
TEST(SessionLogAppend, ExistingDirectoryIsNoErrorForCreation) {
  test_support::ScratchDir scratch;
  EXPECT_EQ(create_directories_reporting(scratch.path()), std::nullopt);
  EXPECT_EQ(create_directories_reporting(scratch.path() / "a" / "b"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(scratch.path() / "a" / "b"));
  EXPECT_EQ(create_directories_reporting(scratch.path() / "a" / "b"), std::nullopt);
}

// ---- Reading a log back --------------------------------------------------------------------

// The pieces `read_in_pieces` hands over, and what it said.
struct ReadBack {
  std::vector<std::string> pieces;
  std::optional<std::string> problem;
  std::string whole() const {
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    return text;
  }
};

ReadBack read_back(const fs::path& file) {
  ReadBack back;
  // Each view is copied into a string of its own, so the pieces stay valid after the callback
  // returns.
  back.problem = read_in_pieces(file, [&](std::string_view piece) { back.pieces.emplace_back(piece); });
  return back;
}

TEST(LogReadBack, FileOfSeveralPiecesArrivesWholeInOrderWithEveryByte) {
  test_support::ScratchDir scratch;
  const fs::path file = scratch.path() / "기록 파일.csv";
  // Every byte value, line ends of both kinds and NULs, over two and a half megabytes.
  std::string text;
  // Since 97 and 89 share no factor with 256, the line ends fall beside changing byte values. A
  // pass adds 1 to 4 bytes (4 at i = 0: a NUL, CR LF and LF), so the text ends at most 3 bytes
  // over the bound.
  for (std::size_t i = 0; text.size() < 2'500'007; ++i) {
    text += static_cast<char>(i % 256);
    if (i % 97 == 0) text += "\r\n";
    if (i % 89 == 0) text += '\n';
  }
  write_bytes(file, text);

  const ReadBack back = read_back(file);
  EXPECT_EQ(back.problem, std::nullopt);
  // Had everything come in one piece, the comparison below would say nothing about order or about
  // joins between pieces.
  EXPECT_GT(back.pieces.size(), 1u) << "the file is longer than one piece";
  EXPECT_EQ(back.whole(), text);
}

TEST(LogReadBack, EmptyFileGivesNothingAndNoProblem) {
  test_support::ScratchDir scratch;
  write_bytes(scratch.path() / "empty.csv", "");
  const ReadBack back = read_back(scratch.path() / "empty.csv");
  EXPECT_EQ(back.problem, std::nullopt);
  // For an empty file the callback is not called at all, not even with an empty piece.
  EXPECT_TRUE(back.pieces.empty());
}

TEST(LogReadBack, WhatCannotBeReadIsSaidWithItsReason) {
  test_support::ScratchDir scratch;
  fs::create_directory(scratch.path() / "a folder");
  const struct {
    const char* name;
    fs::path file;
    int error;
  } cases[] = {
      {"missing file", scratch.path() / "missing.csv", ENOENT},
      {"missing folder", scratch.path() / "missing" / "log.csv", ENOENT},
      {"a folder in the file's place", scratch.path() / "a folder", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadBack back = read_back(c.file);
    // The message gives the path as UTF-8 and then the system's reason. No piece may have been
    // handed over before the failure.
    EXPECT_EQ(back.problem, "cannot read " + path_to_utf8(c.file) + ": " + std::strerror(c.error));
    EXPECT_TRUE(back.pieces.empty());
  }
}

// A row appended while the log is being read (by another copy of the game, say) does not
// wait for the reader, and the reader reads on to the end the file has by then.
TEST(LogReadBack, LogBeingReadCanBeAppendedTo) {
  test_support::ScratchDir scratch;
  const fs::path log = scratch.path() / "log.csv";
  ASSERT_EQ(append_durably(log, "H\r\n", "one\r\n"), std::nullopt);

  // What the writer said, once it had written during the read.
  std::optional<std::optional<std::string>> appended;
  std::string read;
  const std::optional<std::string> problem = read_in_pieces(log, [&](std::string_view piece) {
    read += piece;
    // The append runs inside the reader's callback, so a writer that waited for the reader would
    // never return. It runs for the first piece only; a row added at every piece would keep the
    // file growing ahead of the reader.
    if (!appended) appended = append_durably(log, "H\r\n", "two\r\n");
  });
  EXPECT_EQ(problem, std::nullopt);
  // The outer optional tells whether the append ran at all, the inner one what it reported; the
  // first must be checked before it is dereferenced.
  ASSERT_TRUE(appended.has_value());
  EXPECT_EQ(*appended, std::nullopt) << "the append waits for no reader";
  // The log held 8 bytes when reading began and 13 after the append; the reader must deliver all
  // 13, with no second header.
  EXPECT_EQ(read, "H\r\none\r\ntwo\r\n");
  EXPECT_EQ(read_bytes(log), read);
}

}  // namespace
