// The ZIP extractor on real archives, made here by minizip's own writer, extracted through the
// POSIX seam into a fresh directory: what lands where, byte for byte, with which times, and
// which archives fail at which step, with nothing written outside the target directory.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/zip/extract.h"
#include "platform/zip/posix_destination.h"
#include "tests/zip/zip_writer.h"

namespace platform::zip {
void PrintTo(const Outcome& outcome, std::ostream* os) { *os << describe(outcome); }
}  // namespace platform::zip

namespace {

namespace fs = std::filesystem;
using platform::zip::NameFault;
using platform::zip::Outcome;
using platform::zip::Step;
using testzip::Entry;
using testzip::stored;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that deflate cannot shrink, so that stored blocks and long entries are exercised.
std::string noise(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  return out;
}

// Seconds since 1970 of FILETIME ticks.
std::int64_t unixSeconds(std::uint64_t ticks) {
  return static_cast<std::int64_t>(ticks / 10'000'000) - 11'644'473'600LL;
}

struct stat statOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The zone for DOS times, put back when the test is over.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
      hadOld_ = true;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

class ZipExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tallowin-zip-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    target_ = work_ / "target";
    fs::create_directory(target_);
    archive_ = work_ / "in.zip";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  Outcome extract(const std::vector<Entry>& entries) {
    EXPECT_TRUE(testzip::writeArchive(archive_.string(), entries));
    return extractFile(archive_);
  }

  Outcome extractFile(const fs::path& archive) {
    auto destination = platform::zip::PosixDestination::open(target_.string());
    EXPECT_TRUE(destination);
    if (!destination) return Outcome{Step::kOpenArchive, NameFault::kNone, ""};
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    const platform::zip::Archive opened(archive.c_str(), functions);
    return platform::zip::extractArchive(opened, *destination);
  }

  // Every path under `root`, relative and sorted; directories end with '/'.
  static std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      std::string path = fs::relative(item.path(), root).string();
      if (item.is_directory()) path += '/';
      paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  fs::path work_, target_, archive_;
};

// ---- Names ----------------------------------------------------------------------------------------

struct RefusedEntry {
  const char* name;
  bool utf8Flag;
  NameFault fault;
};

class ZipRefusedEntry : public ZipExtract, public ::testing::WithParamInterface<RefusedEntry> {};

// The refused entry comes second, after a harmless one: every name is judged before anything is
// written, so even the first entry stays out of the target.
TEST_P(ZipRefusedEntry, FailsBeforeAnythingIsWritten) {
  const Outcome outcome = extract({Entry("first.txt", "harmless"), Entry(GetParam().name, "escaped", GetParam().utf8Flag),
                                   Entry("last.txt", "late")});
  EXPECT_EQ(outcome.step, Step::kName);
  EXPECT_EQ(outcome.nameFault, GetParam().fault);
  EXPECT_EQ(outcome.entry, GetParam().name);
  EXPECT_EQ(tree(work_), (std::vector<std::string>{"in.zip", "target/"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZipRefusedEntry,
    ::testing::Values(RefusedEntry{"../x", false, NameFault::kDotsOrBlanks},
                      RefusedEntry{"..\\x", false, NameFault::kDotsOrBlanks},
                      RefusedEntry{"C:\\x", false, NameFault::kColon},
                      RefusedEntry{"\\\\srv\\s\\x", false, NameFault::kAbsolute},
                      RefusedEntry{"a/../../x", false, NameFault::kDotsOrBlanks},
                      RefusedEntry{"CON", false, NameFault::kDevice},
                      RefusedEntry{"a/.. /../x", true, NameFault::kDotsOrBlanks},
                      RefusedEntry{"Plugin/nul.txt", true, NameFault::kDevice},
                      // Bytes that are neither what the flag says nor code page 936.
                      RefusedEntry{"\xC0\xAF..\xC0\xAFx", true, NameFault::kNotUtf8},
                      RefusedEntry{"\x81\x20x.txt", false, NameFault::kNot936},
                      // A third byte that does not continue its sequence.
                      RefusedEntry{"a\xE4\xB8\x41.txt", true, NameFault::kNotUtf8},
                      RefusedEntry{"CONOUT$", false, NameFault::kDevice},
                      RefusedEntry{"a\x1F.txt", false, NameFault::kReservedCharacter}));

TEST_F(ZipExtract, NamesLandAsStoredFromUtf8AndFromCodePage936) {
  // Kept out of the test macros, which would spell their arguments in code page 936.
  const std::string emoji = u8"表情/😀.txt";
  const std::string fromGbk = u8"插件/乗.txt";
  std::vector<std::string> landed = {u8"数据/", u8"数据/说明 ✓.txt", u8"插件/", fromGbk, u8"表情/", emoji};
  std::sort(landed.begin(), landed.end());
  const Outcome outcome = extract({
      Entry(u8"数据/说明 ✓.txt", "utf-8", true),
      Entry(emoji, "emoji", true),
      // 插件\乗.txt in code page 936: the second byte of 乗 is 0x5C, the backslash, which must not
      // split the name once it is decoded.
      Entry("\xB2\xE5\xBC\xFE\\\x81\x5C.txt", "gbk"),
  });
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(tree(target_), landed);
  EXPECT_EQ(contents(target_ / fromGbk), "gbk");
  EXPECT_EQ(contents(target_ / emoji), "emoji");
}

// ---- Contents ---------------------------------------------------------------------------------------

TEST_F(ZipExtract, EveryEntryLandsByteForByteWithItsDirectoriesMade) {
  const std::string big = noise(3 * 1024 * 1024 + 17, 7);  // more than one write chunk
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the read-me\r\n";
  const Outcome outcome = extract({
      Entry("Plugin/", ""),
      Entry("deep/er/still/file.bin", big),
      Entry("readme.txt", text),
      stored("stored.bin", noise(70000, 3)),
      Entry("empty.txt", ""),
      Entry("Plugin/helper.exe", noise(5000, 11)),
  });
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(tree(target_), (std::vector<std::string>{"Plugin/", "Plugin/helper.exe", "deep/", "deep/er/",
                                                     "deep/er/still/", "deep/er/still/file.bin", "empty.txt",
                                                     "readme.txt", "stored.bin"}));
  EXPECT_EQ(contents(target_ / "deep/er/still/file.bin"), big);
  EXPECT_EQ(contents(target_ / "readme.txt"), text);
  EXPECT_EQ(contents(target_ / "stored.bin"), noise(70000, 3));
  EXPECT_EQ(contents(target_ / "empty.txt"), "");
  EXPECT_EQ(contents(target_ / "Plugin/helper.exe"), noise(5000, 11));
}

TEST_F(ZipExtract, ExistingFilesAreReplacedWholeAndOthersLeftAlone) {
  fs::create_directories(target_ / "Plugin");
  put(target_ / "tallowin.exe", std::string(100000, 'o'));
  put(target_ / "Plugin" / "helper.exe", "an older helper, longer than the new one");
  put(target_ / "settings.ini", "the user's own");
  const Outcome outcome = extract({Entry("tallowin.exe", "new"), Entry("Plugin/", ""), Entry("Plugin/helper.exe", "h2")});
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(contents(target_ / "tallowin.exe"), "new");
  EXPECT_EQ(contents(target_ / "Plugin" / "helper.exe"), "h2");
  EXPECT_EQ(contents(target_ / "settings.ini"), "the user's own");
}

// The caller's turn between the steps of a long extraction (the Windows control lets the window
// answer there): first before anything is written, then again while a large file is on its way,
// not only between files.
TEST_F(ZipExtract, TheCallerGetsItsTurnBeforeTheFirstWriteAndBetweenTheChunksOfAFile) {
  const std::string big = noise(3 * 1024 * 1024 + 17, 7);  // four chunks
  ASSERT_TRUE(testzip::writeArchive(archive_.string(), {Entry("a.txt", "a"), Entry("big.bin", big), Entry("d/", "")}));
  auto destination = platform::zip::PosixDestination::open(target_.string());
  ASSERT_TRUE(destination);
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  const platform::zip::Archive opened(archive_.c_str(), functions);
  std::optional<bool> emptyAtFirst;
  std::set<std::uintmax_t> partSizes;  // of big.bin, seen while it was being written
  const Outcome outcome = platform::zip::extractArchive(opened, *destination, [&] {
    if (!emptyAtFirst) emptyAtFirst = fs::is_empty(target_);
    std::error_code absent;
    const std::uintmax_t size = fs::file_size(target_ / "big.bin", absent);
    if (!absent && size < big.size()) partSizes.insert(size);
  });
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(emptyAtFirst, true);
  EXPECT_GE(partSizes.size(), 3u);  // after its first, second and third MiB
  EXPECT_EQ(contents(target_ / "big.bin"), big);
}

// ---- Times ------------------------------------------------------------------------------------------

TEST_F(ZipExtract, TimesComeFromTheNtfsFieldOverTheDosTimeAndDirectoriesKeepTheirs) {
  const std::uint64_t modified = testzip::ticksOfUtc(2019, 7, 1, 8, 0, 2);
  const std::uint64_t accessed = testzip::ticksOfUtc(2020, 2, 29, 23, 59, 58);
  const std::uint64_t created = testzip::ticksOfUtc(2018, 1, 1, 0, 0, 0);
  const std::uint64_t folder = testzip::ticksOfUtc(2017, 3, 4, 5, 6, 7);
  Entry file("dir/a.txt", "a");
  file.extra = testzip::ntfsExtra(modified, accessed, created);
  file.dosDateTime = testzip::dosDateTime(2001, 2, 3, 4, 5, 6);
  Entry dir("dir/", "");
  dir.extra = testzip::ntfsExtra(folder, folder, folder);
  // The directory entry comes first, so the file written into it afterwards would move its time.
  ASSERT_TRUE(extract({dir, file}).ok());

  const struct stat a = statOf(target_ / "dir/a.txt");
  EXPECT_EQ(a.st_mtim.tv_sec, unixSeconds(modified));
  EXPECT_EQ(a.st_atim.tv_sec, unixSeconds(accessed));
  EXPECT_EQ(statOf(target_ / "dir").st_mtim.tv_sec, unixSeconds(folder));
}

struct DosTime {
  const char* zone;
  int year, month, day, hour, minute, second;  // local
  std::int64_t utc;                            // the same moment, seconds since 1970
};

class ZipDosTime : public ZipExtract, public ::testing::WithParamInterface<DosTime> {};

TEST_P(ZipDosTime, IsReadAsLocalTimeUnderTheZonesRuleForThatDate) {
  const DosTime& t = GetParam();
  ScopedZone zone(t.zone);
  Entry file("a.txt", "a");
  file.dosDateTime = testzip::dosDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
  ASSERT_TRUE(extract({file}).ok());
  EXPECT_EQ(statOf(target_ / "a.txt").st_mtim.tv_sec, t.utc);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ZipDosTime,
    ::testing::Values(
        DosTime{"CST-8", 2023, 8, 15, 14, 30, 20, 1692081020},                        // 06:30:20 UTC
        DosTime{"CET-1CEST,M3.5.0,M10.5.0/3", 2023, 8, 15, 14, 30, 20, 1692102620},   // summer: 12:30:20 UTC
        DosTime{"CET-1CEST,M3.5.0,M10.5.0/3", 2023, 1, 15, 14, 30, 20, 1673789420},   // winter: 13:30:20 UTC
        DosTime{"UTC0", 1999, 12, 31, 23, 59, 58, 946684798}));

// ---- Damaged archives ------------------------------------------------------------------------------

struct Damage {
  const char* label;
  int method;
  std::optional<std::uint32_t> crcFlip;  // xor into the true CRC
  std::optional<int> sizeDelta;          // added to the true size
};

class ZipDamagedEntry : public ZipExtract, public ::testing::WithParamInterface<Damage> {};

TEST_P(ZipDamagedEntry, FailsAtTheCheckOfItsData) {
  const std::string data = noise(40000, 5) + std::string(40000, 'z');
  Entry bad("bad.bin", data);
  bad.method = GetParam().method;
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                             static_cast<uInt>(data.size())));
  if (GetParam().crcFlip) bad.crc = crc ^ *GetParam().crcFlip;
  if (GetParam().sizeDelta) bad.size = data.size() + *GetParam().sizeDelta;
  const Outcome outcome = extract({Entry("good.txt", "fine"), bad});
  EXPECT_EQ(outcome.step, Step::kCheckData) << GetParam().label;
  EXPECT_EQ(outcome.entry, "bad.bin");
}

INSTANTIATE_TEST_SUITE_P(Damage, ZipDamagedEntry,
                         ::testing::Values(Damage{"deflated, one CRC bit flipped", 8, 1u, std::nullopt},
                                           Damage{"stored, top CRC bit flipped", 0, 0x80000000u, std::nullopt},
                                           Damage{"deflated, size one more", 8, std::nullopt, 1},
                                           Damage{"deflated, size one less", 8, std::nullopt, -1},
                                           Damage{"stored, size one more", 0, std::nullopt, 1}));

TEST_F(ZipExtract, ATruncatedArchiveFailsWhereverItIsCut) {
  ASSERT_TRUE(testzip::writeArchive(archive_.string(), {Entry("a.txt", noise(20000, 1)), Entry("b.txt", "b")}));
  const std::string whole = contents(archive_);
  const fs::path cut = work_ / "cut.zip";
  // Every cut inside the end record and the central directory, where minizip reads byte by byte,
  // then cuts through the entries' data and headers.
  std::vector<std::size_t> lengths;
  for (std::size_t lost = 1; lost <= 130; ++lost) lengths.push_back(whole.size() - lost);
  for (std::size_t keep : {std::size_t{0}, std::size_t{4}, std::size_t{30}, std::size_t{45}, whole.size() / 2}) {
    lengths.push_back(keep);
  }
  for (std::size_t keep : lengths) {
    put(cut, whole.substr(0, keep));
    const Outcome outcome = extractFile(cut);
    EXPECT_FALSE(outcome.ok()) << "kept " << keep << " of " << whole.size();
    EXPECT_TRUE(fs::is_empty(target_)) << "kept " << keep << ": " << platform::zip::describe(outcome);
    for (const auto& item : fs::directory_iterator(target_)) fs::remove_all(item.path());
  }
}

TEST_F(ZipExtract, AMissingArchiveFailsToOpen) {
  EXPECT_EQ(extractFile(work_ / "none.zip").step, Step::kOpenArchive);
}

struct Unsupported {
  const char* label;
  std::uint16_t flags;
  int method;
};

class ZipUnsupportedEntry : public ZipExtract, public ::testing::WithParamInterface<Unsupported> {};

TEST_P(ZipUnsupportedEntry, FailsBeforeAnythingIsWritten) {
  Entry odd("odd.bin", "data");
  odd.flags = GetParam().flags;
  odd.method = GetParam().method;
  const Outcome outcome = extract({Entry("first.txt", "harmless"), odd});
  EXPECT_EQ(outcome.step, Step::kUnsupported) << GetParam().label;
  EXPECT_EQ(outcome.entry, "odd.bin");
  EXPECT_TRUE(fs::is_empty(target_));
}

INSTANTIATE_TEST_SUITE_P(Damage, ZipUnsupportedEntry,
                         ::testing::Values(Unsupported{"encrypted", 0x0001, 8}, Unsupported{"bzip2", 0, 12},
                                           Unsupported{"LZMA", 0, 14}));

// ---- Archives whose layout lies ----------------------------------------------------------------------

struct LayoutDamage {
  const char* label;
  testzip::Damage damage;
  Step step;
  const char* entry;  // the entry that the outcome names
};

class ZipDamagedLayout : public ZipExtract, public ::testing::WithParamInterface<LayoutDamage> {};

// However the directory or its end record lies, the whole archive is judged before anything is
// written: not one of the entries lands, not even those before the damage.
TEST_P(ZipDamagedLayout, FailsWithNothingExtracted) {
  ASSERT_TRUE(testzip::writeArchive(archive_.string(), {Entry("a.txt", noise(3000, 1)), Entry("d/", ""),
                                                        Entry("d/b.txt", "b"), stored("c.bin", noise(2000, 2)),
                                                        Entry("e.txt", "e")}));
  ASSERT_TRUE(testzip::damageArchive(archive_.string(), GetParam().damage));
  const Outcome outcome = extractFile(archive_);
  EXPECT_EQ(outcome.step, GetParam().step) << GetParam().label << ": " << platform::zip::describe(outcome);
  EXPECT_EQ(outcome.entry, GetParam().entry) << GetParam().label;
  EXPECT_TRUE(fs::is_empty(target_)) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ZipDamagedLayout,
    ::testing::Values(
        // A 16-bit count that wrapped past 65,535 entries, or a damaged one.
        LayoutDamage{"the end record counts fewer entries than the directory holds",
                     [](std::string& a, const testzip::Layout&) { testzip::setEntryCount(a, 3); },
                     Step::kReadDirectory, "e.txt"},
        LayoutDamage{"the end record counts no entry",
                     [](std::string& a, const testzip::Layout&) { testzip::setEntryCount(a, 0); },
                     Step::kReadDirectory, "e.txt"},
        LayoutDamage{"the end record counts more entries than the directory holds",
                     [](std::string& a, const testzip::Layout&) { testzip::setEntryCount(a, 6); },
                     Step::kReadDirectory, "e.txt"},
        LayoutDamage{"a record part way has lost its signature",
                     [](std::string& a, const testzip::Layout& l) { testzip::put32(a, l.records[2], 0); },
                     Step::kReadDirectory, "d/"},
        LayoutDamage{"the last record's comment runs past the directory",
                     [](std::string& a, const testzip::Layout& l) { testzip::put16(a, l.records[4] + 32, 40); },
                     Step::kReadDirectory, "e.txt"}));

struct OutOfReach {
  const char* label;
  testzip::Damage damage;
};

class ZipDataOutOfReach : public ZipExtract, public ::testing::WithParamInterface<OutOfReach> {};

// An entry whose data is not there fails the archive before any file is created or emptied: the
// file of its name keeps what it held, and the entry before it does not land either.
TEST_P(ZipDataOutOfReach, FailsAndKeepsTheFileOfItsName) {
  put(target_ / "b.txt", "old bytes");
  ASSERT_TRUE(
      testzip::writeArchive(archive_.string(), {Entry("a.txt", noise(3000, 1)), Entry("b.txt", noise(9000, 2))}));
  ASSERT_TRUE(testzip::damageArchive(archive_.string(), GetParam().damage));
  const Outcome outcome = extractFile(archive_);
  EXPECT_EQ(outcome.step, Step::kReadData) << GetParam().label << ": " << platform::zip::describe(outcome);
  EXPECT_EQ(outcome.entry, "b.txt") << GetParam().label;
  EXPECT_EQ(contents(target_ / "b.txt"), "old bytes") << GetParam().label;
  EXPECT_EQ(tree(target_), (std::vector<std::string>{"b.txt"})) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ZipDataOutOfReach,
    ::testing::Values(
        OutOfReach{"its local header lies past the end of the archive",
                   [](std::string& a, const testzip::Layout& l) {
                     testzip::put32(a, l.records[1] + 42, static_cast<std::uint32_t>(a.size() + 1000));
                   }},
        OutOfReach{"its local header lies in the central directory",
                   [](std::string& a, const testzip::Layout& l) {
                     testzip::put32(a, l.records[1] + 42, static_cast<std::uint32_t>(l.records[0]));
                   }},
        // Both headers agree on a size that runs through the directory and past the end.
        OutOfReach{"its data runs past the entries' area", [](std::string& a, const testzip::Layout& l) {
                     testzip::put32(a, l.records[1] + 20, 1000000);
                     testzip::put32(a, l.localHeaders[1] + 18, 1000000);
                   }}));

struct Overlap {
  const char* label;
  // Writes the archive at the path given.
  std::function<void(const fs::path& archive, const fs::path& work)> make;
  const char* entry;  // the entry that is refused
};

class ZipOverlappingEntries : public ZipExtract, public ::testing::WithParamInterface<Overlap> {};

// Entries that claim the same bytes of the archive, as zip bombs make them to unpack a small
// archive into many times its size, are refused before anything is written.
TEST_P(ZipOverlappingEntries, AreRefusedWithNothingExtracted) {
  GetParam().make(archive_, work_);
  const Outcome outcome = extractFile(archive_);
  EXPECT_EQ(outcome.step, Step::kOverlap) << GetParam().label << ": " << platform::zip::describe(outcome);
  EXPECT_EQ(outcome.entry, GetParam().entry) << GetParam().label;
  EXPECT_TRUE(fs::is_empty(target_)) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ZipOverlappingEntries,
    ::testing::Values(
        Overlap{"three records name one local header",
                [](const fs::path& archive, const fs::path&) {
                  const std::string data(100000, 'z');
                  ASSERT_TRUE(testzip::writeArchive(archive.string(), {Entry("bomb-1.txt", data),
                                                                       Entry("bomb-2.txt", data),
                                                                       Entry("bomb-3.txt", data)}));
                  ASSERT_TRUE(testzip::damageArchive(archive.string(), [](std::string& a, const testzip::Layout& l) {
                    testzip::put32(a, l.records[1] + 42, static_cast<std::uint32_t>(l.localHeaders[0]));
                    testzip::put32(a, l.records[2] + 42, static_cast<std::uint32_t>(l.localHeaders[0]));
                  }));
                },
                "bomb-2.txt"},
        // The outer entry's stored data is the inner entry, header and all, and the inner
        // entry's record points there.
        Overlap{"a local header inside another entry's data",
                [](const fs::path& archive, const fs::path& work) {
                  const fs::path alone = work / "inner.zip";
                  ASSERT_TRUE(testzip::writeArchive(alone.string(), {stored("inner.txt", std::string(5000, 'i'))}));
                  const std::string innerBytes = testzip::loadBytes(alone.string());
                  testzip::Layout inner;
                  ASSERT_TRUE(testzip::layoutOf(innerBytes, inner));
                  const std::string quoted = innerBytes.substr(0, inner.records[0]);
                  ASSERT_TRUE(testzip::writeArchive(archive.string(), {stored("outer.bin", quoted),
                                                                       stored("inner.txt", std::string(5000, 'i'))}));
                  ASSERT_TRUE(testzip::damageArchive(archive.string(), [](std::string& a, const testzip::Layout& l) {
                    const std::size_t outerData = l.localHeaders[0] + 30 + 9;  // header, "outer.bin", no extra
                    testzip::put32(a, l.records[1] + 42, static_cast<std::uint32_t>(outerData));
                  }));
                },
                "inner.txt"}));

TEST_F(ZipExtract, AnArchiveOf65535EntriesExtractsWhole) {
  // The end record's 16-bit count then reads 0xFFFF, the largest it holds. One folder's entry
  // over and over keeps the test quick: each file or folder of its own would cost the disk a
  // file made and removed; the walk reads every record all the same.
  std::vector<Entry> entries(65534, Entry("d/", ""));
  entries.push_back(Entry("d/last.txt", "the 65,535th entry"));
  ASSERT_TRUE(testzip::writeArchive(archive_.string(), entries));
  const Outcome outcome = extractFile(archive_);
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(contents(target_ / "d" / "last.txt"), "the 65,535th entry");
}

// Some packers write every archive in the zip64 form; a payload of 4 GiB must have it.
TEST_F(ZipExtract, AZip64ArchiveExtractsByteForByteWithItsTimes) {
  const std::uint64_t stamp = testzip::ticksOfUtc(2021, 6, 7, 8, 9, 10);
  Entry dated("dir/dated.txt", "times after the zip64 field");
  dated.extra = testzip::ntfsExtra(stamp, stamp, stamp);
  ASSERT_TRUE(testzip::writeArchive(archive_.string(), {Entry("dir/", ""), Entry("big.bin", noise(300000, 4)),
                                                        stored("stored.bin", noise(5000, 5)), dated}));
  const std::string zip64 = testzip::asZip64(testzip::loadBytes(archive_.string()));
  ASSERT_FALSE(zip64.empty());
  ASSERT_TRUE(testzip::saveBytes(archive_.string(), zip64));
  const Outcome outcome = extractFile(archive_);
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(tree(target_), (std::vector<std::string>{"big.bin", "dir/", "dir/dated.txt", "stored.bin"}));
  EXPECT_EQ(contents(target_ / "big.bin"), noise(300000, 4));
  EXPECT_EQ(contents(target_ / "stored.bin"), noise(5000, 5));
  EXPECT_EQ(contents(target_ / "dir/dated.txt"), "times after the zip64 field");
  EXPECT_EQ(statOf(target_ / "dir/dated.txt").st_mtim.tv_sec, unixSeconds(stamp));
}

// ---- Things in the way -----------------------------------------------------------------------------

struct InTheWay {
  const char* label;
  std::function<void(const fs::path& target)> prepare;
  const char* entry;
  Step step;
  const char* kept;  // the path whose old contents must survive, or nullptr
};

class ZipInTheWay : public ZipExtract, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(ZipInTheWay, FailsAndLeavesWhatWasThere) {
  GetParam().prepare(target_);
  const Outcome outcome = extract({Entry(GetParam().entry, "new bytes")});
  EXPECT_EQ(outcome.step, GetParam().step) << GetParam().label;
  EXPECT_EQ(outcome.entry, GetParam().entry);
  if (GetParam().kept) {
    EXPECT_EQ(contents(target_ / GetParam().kept), "old bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ZipInTheWay,
    ::testing::Values(
        InTheWay{"a read-only file",
                 [](const fs::path& t) {
                   put(t / "tallowin.exe", "old bytes");
                   fs::permissions(t / "tallowin.exe", fs::perms::owner_read | fs::perms::group_read |
                                                           fs::perms::others_read);
                 },
                 "tallowin.exe", Step::kCreateFile, "tallowin.exe"},
        InTheWay{"a directory of the file's name",
                 [](const fs::path& t) { fs::create_directory(t / "tallowin.exe"); }, "tallowin.exe",
                 Step::kCreateFile, nullptr},
        InTheWay{"a file of a directory's name", [](const fs::path& t) { put(t / "Plugin", "old bytes"); },
                 "Plugin/helper.exe", Step::kCreateDirectory, "Plugin"}));

}  // namespace

// ---- The sample payload ----------------------------------------------------------------------------

namespace {

// A text file of the payload as the application reads it: code page 936 with CRLF line ends.
std::string asPayloadText(const fs::path& utf8File) {
  std::string text;
  for (char c : contents(utf8File)) {
    if (c == '\r') continue;
    if (c == '\n') text += '\r';
    text += c;
  }
  iconv_t encoder = iconv_open("GBK", "UTF-8");
  std::string out(text.size() * 2 + 4, '\0');
  char* in = text.data();
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t rc = iconv(encoder, &in, &inLeft, &to, &toLeft);
  iconv_close(encoder);
  EXPECT_NE(rc, static_cast<std::size_t>(-1)) << utf8File;
  out.resize(out.size() - toLeft);
  return out;
}

TEST_F(ZipExtract, TheSamplePayloadExtractsByteForByteWithItsNtfsTimes) {
  const fs::path texts = fs::path(TALLOWIN_SOURCE_DIR) / "resources" / "payload";
  const fs::path programs = work_ / "programs";
  fs::create_directory(programs);
  std::map<std::string, std::string> expected;
  const char* stand_ins[] = {"tallowin.exe", "uninstall.exe", "TallowinHelper.exe"};
  for (unsigned i = 0; i < 3; ++i) {
    // Partly compressible, as programs are.
    const std::string bytes = noise(300000 + i * 1000, i + 20) + std::string(200000, static_cast<char>('A' + i));
    put(programs / stand_ins[i], bytes);
  }
  const std::string command = std::string(TALLOWIN_PYTHON) + " '" + (texts / "make_payload.py").string() + "' '" +
                              archive_.string() + "' '" + (programs / "tallowin.exe").string() + "' '" +
                              (programs / "uninstall.exe").string() + "' '" +
                              (programs / "TallowinHelper.exe").string() + "' '" + texts.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // Under UTC the MS-DOS time (noon, local) and the NTFS time (04:00 UTC) differ by eight hours,
  // so the times show which of the two was read.
  ScopedZone zone("UTC0");
  const Outcome outcome = extractFile(archive_);
  ASSERT_TRUE(outcome.ok()) << platform::zip::describe(outcome);
  EXPECT_EQ(tree(target_), (std::vector<std::string>{"Help.txt", "Instructions.txt", "Plugin/",
                                                     "Plugin/TallowinHelper.exe", "Propaganda.ini", "Update.txt",
                                                     "tallowin.exe", "uninstall.exe"}));
  EXPECT_EQ(contents(target_ / "tallowin.exe"), contents(programs / "tallowin.exe"));
  EXPECT_EQ(contents(target_ / "uninstall.exe"), contents(programs / "uninstall.exe"));
  EXPECT_EQ(contents(target_ / "Plugin" / "TallowinHelper.exe"), contents(programs / "TallowinHelper.exe"));
  for (const char* text : {"Help.txt", "Instructions.txt", "Propaganda.ini", "Update.txt"}) {
    EXPECT_EQ(contents(target_ / text), asPayloadText(texts / text)) << text;
  }
  for (const std::string& path : tree(target_)) {
    EXPECT_EQ(statOf(target_ / path).st_mtim.tv_sec, 1767240000) << path;  // 2026-01-01 04:00:00 UTC
  }
}

}  // namespace
