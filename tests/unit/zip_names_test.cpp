// The extractor's judgement of entry names, read the way Windows will read them, and its strict
// reading of names flagged as UTF-8.
#include "platform/zip/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::zip::EntryPath;
using platform::zip::NameFault;

struct Refused {
  const char* name;
  NameFault fault;
};

class RefusedName : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedName, IsRefusedForItsOwnReason) {
  EntryPath path;
  path.path = "untouched";
  EXPECT_EQ(platform::zip::checkEntryName(GetParam().name, path), GetParam().fault) << GetParam().name;
  EXPECT_EQ(path.path, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values(
        Refused{"", NameFault::kEmpty},
        // Climbing out, with either separator and in the middle of a name.
        Refused{"../x", NameFault::kDotsOrBlanks}, Refused{"..\\x", NameFault::kDotsOrBlanks},
        Refused{"a/../../x", NameFault::kDotsOrBlanks}, Refused{"a\\..\\..\\x", NameFault::kDotsOrBlanks},
        Refused{"a/..", NameFault::kDotsOrBlanks}, Refused{"a/../", NameFault::kDotsOrBlanks},
        // Windows drops trailing dots and blanks, so these are ".." too.
        Refused{".. /x", NameFault::kDotsOrBlanks}, Refused{"... /x", NameFault::kDotsOrBlanks},
        Refused{"a/. ./x", NameFault::kDotsOrBlanks}, Refused{"./x", NameFault::kDotsOrBlanks},
        Refused{" /x", NameFault::kDotsOrBlanks},
        // Rooted, UNC and device-namespace prefixes.
        Refused{"/etc/x", NameFault::kAbsolute}, Refused{"\\x", NameFault::kAbsolute},
        Refused{"\\\\srv\\s\\x", NameFault::kAbsolute}, Refused{"//srv/s/x", NameFault::kAbsolute},
        Refused{"\\\\?\\C:\\x", NameFault::kAbsolute}, Refused{"\\\\.\\PhysicalDrive0", NameFault::kAbsolute},
        // Drive letters, absolute and drive-relative, and NTFS streams.
        Refused{"C:\\x", NameFault::kColon}, Refused{"c:x", NameFault::kColon}, Refused{"C:/x", NameFault::kColon},
        Refused{"a/b.txt:secret", NameFault::kColon}, Refused{"a/b::$DATA", NameFault::kColon},
        // Devices, whatever their case, extension or trailing blanks before the extension.
        Refused{"CON", NameFault::kDevice}, Refused{"con", NameFault::kDevice}, Refused{"CON.txt", NameFault::kDevice},
        Refused{"Nul .tar.gz", NameFault::kDevice}, Refused{"a/PRN/b", NameFault::kDevice},
        Refused{"aux/", NameFault::kDevice}, Refused{"COM1", NameFault::kDevice}, Refused{"lpt9.log", NameFault::kDevice},
        Refused{"COM0", NameFault::kDevice}, Refused{"COM\xC2\xB9", NameFault::kDevice},
        Refused{"lpt\xC2\xB3.txt", NameFault::kDevice}, Refused{"CONIN$", NameFault::kDevice},
        Refused{"CONOUT$", NameFault::kDevice}, Refused{"conout$.log", NameFault::kDevice},
        // Names Windows would store under another name.
        Refused{"readme.", NameFault::kTrailingDotOrBlank}, Refused{"readme ", NameFault::kTrailingDotOrBlank},
        Refused{"CON.txt ", NameFault::kTrailingDotOrBlank}, Refused{"dir./x", NameFault::kTrailingDotOrBlank},
        // Characters Windows refuses in names.
        Refused{"a\tb", NameFault::kReservedCharacter}, Refused{"a\x7F", NameFault::kReservedCharacter},
        Refused{"a*.txt", NameFault::kReservedCharacter}, Refused{"what?", NameFault::kReservedCharacter},
        Refused{"a|b", NameFault::kReservedCharacter}, Refused{"<a>", NameFault::kReservedCharacter},
        Refused{"say\"hi\"", NameFault::kReservedCharacter}, Refused{"a\x1F" "b", NameFault::kReservedCharacter},
        Refused{"a//b", NameFault::kEmptyComponent}, Refused{"a\\/b", NameFault::kEmptyComponent},
        Refused{"a//", NameFault::kEmptyComponent}));

TEST(RefusedName, AnEmbeddedZeroByteIsRefused) {
  EntryPath path;
  EXPECT_EQ(platform::zip::checkEntryName(std::string("ok.txt\0/../x", 12), path), NameFault::kReservedCharacter);
}

struct Accepted {
  const char* name;
  const char* path;
  bool isDirectory;
};

class AcceptedName : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedName, LandsUnderItsOwnNameWithSlashes) {
  EntryPath path;
  ASSERT_EQ(platform::zip::checkEntryName(GetParam().name, path), NameFault::kNone) << GetParam().name;
  EXPECT_EQ(path.path, GetParam().path);
  EXPECT_EQ(path.isDirectory, GetParam().isDirectory);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    ::testing::Values(
        Accepted{"tallowin.exe", "tallowin.exe", false}, Accepted{"Plugin/", "Plugin", true},
        Accepted{"Plugin\\", "Plugin", true}, Accepted{"Plugin\\Helper.exe", "Plugin/Helper.exe", false},
        Accepted{"a/b/c/d.txt", "a/b/c/d.txt", false},
        // Dots and blanks that Windows keeps, and names that merely start like devices.
        Accepted{"..x", "..x", false}, Accepted{"x..y", "x..y", false}, Accepted{".config/", ".config", true},
        Accepted{" lead", " lead", false}, Accepted{"CONSOLE.txt", "CONSOLE.txt", false},
        Accepted{"COM10", "COM10", false}, Accepted{"com", "com", false}, Accepted{"NULL.txt", "NULL.txt", false},
        Accepted{"a.CON", "a.CON", false},
        // Characters beyond ASCII pass untouched (UTF-8 of U+00E9, U+4E2D and U+1F600).
        Accepted{"caf\xC3\xA9/\xE4\xB8\xAD\xF0\x9F\x98\x80.txt", "caf\xC3\xA9/\xE4\xB8\xAD\xF0\x9F\x98\x80.txt",
                 false}));

struct Utf8Case {
  const char* bytes;
  bool wellFormed;
};

class Utf8Name : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Name, IsWellFormedOnlyWhenStrictUtf8) {
  EXPECT_EQ(platform::zip::isWellFormedUtf8(GetParam().bytes), GetParam().wellFormed) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf8Name,
    ::testing::Values(
        Utf8Case{"plain", true}, Utf8Case{"\xC3\xA9", true}, Utf8Case{"\xE4\xB8\xAD", true},
        Utf8Case{"\xF0\x9F\x98\x80", true}, Utf8Case{"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        Utf8Case{"\xED\x9F\xBF", true},                                          // U+D7FF
        Utf8Case{"\xC0\xAF", false},          // overlong '/'
        Utf8Case{"\xE0\x80\xAF", false},      // overlong '/'
        Utf8Case{"\xF0\x80\x80\xAF", false},  // overlong '/'
        Utf8Case{"\xC1\x81", false},          // overlong 'A'
        Utf8Case{"\xED\xA0\x80", false},      // a surrogate
        Utf8Case{"\xF4\x90\x80\x80", false},  // above U+10FFFF
        Utf8Case{"\xF8\x88\x80\x80\x80", false}, Utf8Case{"\x80", false}, Utf8Case{"\xE4\xB8", false},
        Utf8Case{"\xE4\x41\xAD", false}, Utf8Case{"\xB2\xE5\xBC\xFE", false},  // GBK for 插件
        // A third or fourth byte that does not continue the sequence.
        Utf8Case{"\xE4\xB8\x41", false}, Utf8Case{"\xF0\x9F\x41\x80", false}, Utf8Case{"\xF0\x9F\x98\x41", false},
        Utf8Case{"\xF0\x9F\x98\xC0", false}));

}  // namespace
