// Releasing the payload into the temp folder: the exact bytes, written straight from the installer's
// image, and the pause on success; the box and the end of the program on failure, with nothing
// after it.
#include "installer/payload_release.h"

#include "tests/unit/installer_fixture.h"

namespace {

using installer::packagePath;
using installer::writePackage;
using installer_test::InstallerTest;
using platform::Bytes;

using PayloadReleaseTest = InstallerTest;

Bytes archive() {
  Bytes b = {'P', 'K', 3, 4};
  for (int i = 0; i < 5000; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  return b;
}

TEST_F(PayloadReleaseTest, TheArchiveLandsWholeAtThePayloadPathThenTheSequenceWaitsHalfASecond) {
  sys().records["PAYLOAD"] = archive();
  sys().files[packagePath] = Bytes(100000, 'x');  // a file of that name is replaced
  const std::int64_t before = sys().now;
  EXPECT_EQ(fake::runToEnd(&writePackage), std::nullopt);  // it returns
  ASSERT_TRUE(sys().files.count(packagePath));
  EXPECT_EQ(sys().files[packagePath], archive());
  // Written from where the installer holds it, never first copied out as a byte string.
  EXPECT_EQ(callsOf("writeEmbeddedRecord"), std::vector<std::string>{"PAYLOAD|" + packagePath});
  EXPECT_TRUE(callsOf("embeddedRecord").empty());
  EXPECT_TRUE(callsOf("writeFile").empty());
  EXPECT_EQ(status(), "释放安装文件成功！");
  EXPECT_EQ(waits(), std::vector<std::int64_t>{500});
  EXPECT_EQ(sys().now - before, 500);
  EXPECT_TRUE(sys().messageBoxes.empty());
}

TEST_F(PayloadReleaseTest, AnArchiveThatCannotBeWrittenEndsTheProgramAfterItsBox) {
  struct Case {
    const char* why;
    void (*arrange)();
  };
  const Case cases[] = {
      {"no temp folder", [] { fake::platform().directories.erase("C:\\users\\tester\\Temp"); }},
      {"no payload path", [] { packagePath.clear(); }},
      {"a read-only file there", [] { fake::platform().readOnlyFiles.insert(packagePath); }},
      {"no payload carried", [] { fake::platform().records.erase("PAYLOAD"); }},
  };
  for (const Case& c : cases) {
    startFresh();
    sys().records["PAYLOAD"] = archive();
    c.arrange();
    SCOPED_TRACE(c.why);
    EXPECT_EQ(fake::runToEnd(&writePackage), 0);
    EXPECT_EQ(statusTexts(), std::vector<platform::Text>{"无法释放安装文件！"});
    ASSERT_EQ(sys().messageBoxes.size(), 1u);
    EXPECT_EQ(sys().messageBoxes[0].text, "释放安装文件失败！");
    EXPECT_EQ(sys().messageBoxes[0].title, "错误");
    EXPECT_EQ(sys().messageBoxes[0].flags, 16);  // the error icon and an OK button
    EXPECT_EQ(sys().exitRoutineRuns, 1);
    EXPECT_TRUE(waits().empty());  // nothing after the box
    EXPECT_EQ(steps().back(), "endProgram");
  }
}

}  // namespace
