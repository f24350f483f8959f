// The uninstall entry: its thirteen values in order, their forms, the installed size and the date.
#include "installer/uninstall_entry.h"

#include <limits>

#include "installer/settings.h"
#include "tests/unit/installer_fixture.h"

namespace {

using installer::folderSizeBytes;
using installer::overwriteChosen;
using installer::registerUninstallEntry;
using installer::registryNumber;
using installer_test::InstallerTest;
using platform::Text;

// Adds two helpers to the shared installer fixture: one reads back the registry writes, and one
// lays down an installed folder of a chosen size.
class UninstallEntryTest : public InstallerTest {
 protected:
  // "name=value" of each value written, in order, the key path left out; numbers as "#n".
  std::vector<std::string> written() const {
    std::vector<std::string> values;
    // Every write must fall under this prefix, which is the uninstall key path after the same
    // leading "4\" that the fake's registry map keys carry.
    const std::string key = "4\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVtallowin\\";
    for (const auto& d : callsOf("writeRegistryValue")) {
      // compare returns 0 only when d begins with the whole prefix, so a write under any other key
      // is reported.
      EXPECT_EQ(d.compare(0, key.size(), key), 0) << d;
      values.push_back(d.substr(key.size()));
    }
    return values;
  }
  // The directory is made to exist with one file of exactly `bytes` bytes in it, so the fake's
  // folder size equals `bytes` (1023 in, 1023 out in the size test below).
  void installedBytes(const Text& dir, std::size_t bytes) {
    sys().directories.insert(dir);
    sys().files[dir + "\\tallowin.exe"] = platform::Bytes(bytes, 1);
  }
};

TEST_F(UninstallEntryTest, ThirteenValuesInOrderAndNoDateWhenAnEarlierInstallationWasOverwritten) {
  // 5 * 1024 + 100 = 5220 bytes; whole kibibytes give 5220 / 1024 = 5, hence EstimatedSize=#5.
  installedBytes("C:\\Program Files\\Tallowin", 5 * 1024 + 100);
  // Texts appear as written and numbers with a leading '#'; the date text comes from the fixture's
  // local time.
  const std::vector<std::string> all = {
      "DisplayIcon=C:\\Program Files\\Tallowin\\tallowin.exe,-0",
      "DisplayName=Tallowin",
      "AppPath=C:\\Program Files\\Tallowin",
      "UninstallString=\"C:\\Program Files\\Tallowin\\uninstall.exe\"",
      "DisplayVersion=4.0.5.5",
      "Publisher=Corvane网络工作室",
      std::string("URLInfoAbout=") + installer::forumAddress,
      std::string("HelpLink=") + installer::forumAddress,
      std::string("URLUpdateInfo=") + installer::updatePageAddress,
      "EstimatedSize=#5",
      "InstallDate=2026年12月14日9时30分5秒",
      "MajorVersion=#4",
      "MinorVersion=#0",
  };
  registerUninstallEntry("4.0.5.5", "C:\\Program Files\\Tallowin");
  EXPECT_EQ(written(), all);

  startFresh();
  installedBytes("C:\\Program Files\\Tallowin", 5 * 1024 + 100);
  // The fake registry is looked up by the lower-cased path, so an earlier installation's date is
  // planted under that form.
  sys().registry["4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\installdate"].text = "旧日期";
  // With an overwrite chosen, InstallDate is not written, so the earlier installation's date is
  // left in place.
  overwriteChosen = true;
  registerUninstallEntry("4.0.5.5", "C:\\Program Files\\Tallowin");
  std::vector<std::string> withoutDate = all;
  // Index 10 is InstallDate; erasing it leaves twelve values with their order unchanged.
  withoutDate.erase(withoutDate.begin() + 10);
  EXPECT_EQ(written(), withoutDate);
  EXPECT_EQ(sys().registry["4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\installdate"].text,
            "旧日期");
  // Texts and numbers keep their types.
  EXPECT_EQ(sys().registry["4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\estimatedsize"].type,
            fake::RegistryValue::kNumber);
  EXPECT_EQ(sys().registry["4\\software\\microsoft\\windows\\currentversion\\uninstall\\kvtallowin\\displayname"].type,
            fake::RegistryValue::kText);
}

// The directory is tried without and with its trailing backslash; the file paths come out the
// same, but AppPath keeps the text as given.
TEST_F(UninstallEntryTest, FilesInTheDirectoryAreJoinedWithExactlyOneBackslash) {
  for (const char* dir : {"D:\\Games\\Tallowin", "D:\\Games\\Tallowin\\"}) {
    startFresh();
    registerUninstallEntry("4.0.5.5", dir);
    const auto values = written();
    EXPECT_EQ(values[0], "DisplayIcon=D:\\Games\\Tallowin\\tallowin.exe,-0");
    EXPECT_EQ(values[2], std::string("AppPath=") + dir);  // as passed
    EXPECT_EQ(values[3], "UninstallString=\"D:\\Games\\Tallowin\\uninstall.exe\"");
  }
}

// The size is the folder's byte count divided by 1024 and cut toward zero. 1023 gives 0, 1024
// gives 1, and 3670016 gives 3584. The -1 that means no scripting runtime also stores 0, because
// registryNumber cuts -1/1024 toward zero.
TEST_F(UninstallEntryTest, TheEstimatedSizeIsTheFolderSizeInWholeKibibytes) {
  struct Case {
    const char* why;
    std::size_t bytes;
    bool scripting, sizeReadable, folderThere;
    std::int64_t size;
    std::string stored;
  };
  const Case cases[] = {
      {"one byte less than 1 KiB", 1023, true, true, true, 1023, "EstimatedSize=#0"},
      {"exactly 1 KiB", 1024, true, true, true, 1024, "EstimatedSize=#1"},
      {"3.5 MiB", 3670016, true, true, true, 3670016, "EstimatedSize=#3584"},
      {"no scripting runtime", 1024, false, true, true, -1, "EstimatedSize=#0"},
      {"no size to read", 1024, true, false, true, 0, "EstimatedSize=#0"},
      {"no such folder", 1024, true, true, false, 0, "EstimatedSize=#0"},
  };
  for (const Case& c : cases) {
    startFresh();
    if (c.folderThere) installedBytes("E:\\T", c.bytes);
    sys().scriptingUnavailable = !c.scripting;
    sys().folderSizeFails = !c.sizeReadable;
    SCOPED_TRACE(c.why);
    EXPECT_EQ(folderSizeBytes("E:\\T"), c.size);
    registerUninstallEntry("4.0.5.5", "E:\\T");
    // Index 9 is EstimatedSize; the count check below shows that a failed size still leaves the
    // entry whole.
    EXPECT_EQ(written()[9], c.stored);
    EXPECT_EQ(written().size(), 13u);  // every other value as usual
  }
}

// The recorded order: COM is initialised, the FileSystemObject is made, GetFolder is called with
// the path, Size is read, and coUninitialize runs; only then are the folder and scripting objects
// released.
TEST_F(UninstallEntryTest, TheSizeIsAskedOfTheScriptingRuntimeAndEveryObjectReleasedAfterwards) {
  installedBytes("E:\\T", 10);
  folderSizeBytes("E:\\T");
  std::vector<std::string> steps;
  for (const auto& c : sys().calls) steps.push_back(c.op + (c.detail.empty() ? "" : " " + c.detail));
  EXPECT_EQ(steps, (std::vector<std::string>{"coInitialize", "createComObject scripting.FileSystemObject",
                                             "callComMethod GetFolder|E:\\T", "readComProperty Size", "coUninitialize",
                                             "releaseComObject folder", "releaseComObject scripting"}));
  startFresh();
  sys().scriptingUnavailable = true;
  EXPECT_EQ(folderSizeBytes("E:\\T"), -1);
  // this-> reaches the fixture's steps(), which the local vector of the same name hides. When the
  // object cannot be made, there is no GetFolder and no release, and the answer is -1.
  EXPECT_EQ(this->steps(), (std::vector<std::string>{"coInitialize", "createComObject", "coUninitialize"}));
}

// Midnight gives the date alone. A zero minute stays when seconds follow: 9:00:05 becomes 9时0分5秒.
TEST_F(UninstallEntryTest, TheInstallDateLeavesOutTheTrailingZeroParts) {
  struct Case {
    platform::DateTime at;
    const char* text;
  };
  const Case cases[] = {
      {{2026, 1, 2, 0, 0, 0}, "InstallDate=2026年1月2日"},
      {{2026, 12, 14, 9, 0, 0}, "InstallDate=2026年12月14日9时"},
      {{2026, 12, 14, 9, 30, 0}, "InstallDate=2026年12月14日9时30分"},
      {{2026, 12, 14, 9, 0, 5}, "InstallDate=2026年12月14日9时0分5秒"},
      {{2027, 3, 4, 0, 7, 0}, "InstallDate=2027年3月4日0时7分"},
  };
  for (const Case& c : cases) {
    startFresh();
    // The local time must be set before registering, because the date is read while the values are
    // written.
    sys().localTime = c.at;
    registerUninstallEntry("4.0.5.5", "E:\\T");
    EXPECT_EQ(written()[10], c.text);
  }
}

TEST_F(UninstallEntryTest, VersionPartsBecomeTheMajorAndMinorNumbers) {
  struct Case {
    const char* version;
    std::string major, minor;
  };
  const Case cases[] = {
      {"4.0.5.5", "MajorVersion=#4", "MinorVersion=#0"},
      {"12.34", "MajorVersion=#12", "MinorVersion=#34"},
      {"7", "MajorVersion=#7", "MinorVersion=#0"},  // a part missing counts 0
  };
  // "7" has no second piece, so MinorVersion is 0; "12.34" gives 12 and 34.
  for (const Case& c : cases) {
    startFresh();
    registerUninstallEntry(c.version, "E:\\T");
    const auto values = written();
    EXPECT_EQ(values[11], c.major);
    EXPECT_EQ(values[12], c.minor);
  }
}

// -1.5 cuts to -1, whose low 32 bits are all ones. 2^32 + 5 keeps only 5. 1e30 and infinity are
// held at the largest 64-bit number, whose low bits are all ones. -1e30 is held at the smallest,
// whose low bits are zero. NaN gives 0.
TEST(RegistryNumber, TruncatedTowardZeroThenItsLow32Bits) {
  struct Case {
    double value;
    std::uint32_t number;
  };
  const Case cases[] = {
      {0.0, 0},
      {123.9, 123},
      {-0.5, 0},                    // toward zero, not down: no size stores 0, not 4 GiB - 1
      {-1.0 / 1024.0, 0},
      {-1.5, 0xFFFFFFFFu},
      {4294967296.0 + 5.0, 5},      // the low 32 bits of what no 32-bit number holds
      {1e30, 0xFFFFFFFFu},          // held at the largest 64-bit number
      {-1e30, 0},                   // held at the smallest
      {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(registryNumber(c.value), c.number) << c.value;
}

}  // namespace
