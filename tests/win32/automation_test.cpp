// Automation objects under Wine: an object of the test's own, registered in this process under a
// ProgID, which counts its live instances and records what reached it; and the scripting runtime's
// FileSystemObject as the installer measures a folder with it.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "tests/win32/system_fixtures.h"

namespace {

using platform::ComRef;
using platform::Text;

int liveObjects = 0;
std::wstring lastArgument;

enum : DISPID { kGetFolder = 1, kSize = 2 };

// An automation object. "GetFolder"(text) answers a new object whose "Size" depends on the text's
// last part: "number" 12345, "text" the text "2048", "word" the text "many", "object" another
// object (which has no value of its own), "fail" an exception.
class TestObject : public IDispatch {
 public:
  TestObject() { ++liveObjects; VariantInit(&size_); }
  explicit TestObject(const std::wstring& kind) : TestObject() {
    if (kind == L"number") {
      size_.vt = VT_R8;
      size_.dblVal = 12345.0;
    } else if (kind == L"text" || kind == L"word") {
      size_.vt = VT_BSTR;
      size_.bstrVal = SysAllocString(kind == L"text" ? L"2048" : L"many");
    } else if (kind == L"object") {
      size_.vt = VT_DISPATCH;
      size_.pdispVal = new TestObject();
    }
  }
  virtual ~TestObject() {
    VariantClear(&size_);
    --liveObjects;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return E_INVALIDARG;
    if (lstrcmpiW(names[0], L"GetFolder") == 0) {
      ids[0] = kGetFolder;
    } else if (lstrcmpiW(names[0], L"Size") == 0) {
      ids[0] = kSize;
    } else {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) override {
    if (id == kSize && (flags & DISPATCH_PROPERTYGET) && parameters->cArgs == 0 && result) {
      return VariantCopy(result, &size_);
    }
    if (id == kGetFolder && (flags & DISPATCH_METHOD) && parameters->cArgs == 1 && result &&
        parameters->rgvarg[0].vt == VT_BSTR) {
      lastArgument.assign(parameters->rgvarg[0].bstrVal, SysStringLen(parameters->rgvarg[0].bstrVal));
      const std::wstring kind = lastArgument.substr(lastArgument.rfind(L'\\') + 1);
      if (kind == L"fail") {
        if (exception) {
          *exception = EXCEPINFO{};
          exception->scode = E_FAIL;
          exception->bstrSource = SysAllocString(L"TestObject");
          exception->bstrDescription = SysAllocString(L"no such folder");
        }
        return DISP_E_EXCEPTION;
      }
      result->vt = VT_DISPATCH;
      result->pdispVal = new TestObject(kind);
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ULONG references_ = 1;
  VARIANT size_;
};

class TestFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    TestObject* object = new TestObject();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// {5C0E3B7A-1F2D-4E6B-9A41-2B7710D36E58}
const CLSID kTestClass = {0x5c0e3b7a, 0x1f2d, 0x4e6b, {0x9a, 0x41, 0x2b, 0x77, 0x10, 0xd3, 0x6e, 0x58}};
// Under the machine's classes: Wine looks ProgIDs up there only.
const wchar_t kProgIdKey[] = L"Software\\Classes\\Tallowin.TestObject";

// OLE up on the thread for the test, as the form runtime keeps it up for the installer's run.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

class OwnObjectTest : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kProgIdKey) + L"\\CLSID").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    wchar_t clsid[64];
    StringFromGUID2(kTestClass, clsid, 64);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                   static_cast<DWORD>((lstrlenW(clsid) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(CoRegisterClassObject(kTestClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    liveObjects = 0;
    lastArgument.clear();
  }
  void TearDown() override {
    CoRevokeClassObject(cookie);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProgIdKey);
    AutomationTest::TearDown();
  }

  TestFactory factory;
  DWORD cookie = 0;
};

TEST_F(OwnObjectTest, MethodsAndPropertiesAreCalledByNameAndEveryObjectIsReleased) {
  {
    const ComRef object = platform::createComObject("tallowin.testobject");  // ProgIDs ignore case
    ASSERT_TRUE(object);
    EXPECT_EQ(liveObjects, 1);

    const ComRef folder = platform::callComMethod(object, "GetFolder", "C:\\安装目录é\\number");
    ASSERT_TRUE(folder);
    EXPECT_EQ(lastArgument, L"C:\\安装目录é\\number");
    bool ok = false;
    EXPECT_EQ(platform::readComProperty(folder, "Size", &ok), 12345.0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(liveObjects, 2);

    struct Case {
      Text argument;
      double size;
      bool read;
    };
    const Case cases[] = {
        {"C:\\text", 2048.0, true},   // a text that reads as a number
        {"C:\\word", 0.0, false},     // a text that does not
        {"C:\\object", 0.0, false},   // an object without a value
        {"C:\\empty", 0.0, true},     // nothing: read, and 0
    };
    for (const Case& c : cases) {
      const ComRef other = platform::callComMethod(object, "getfolder", c.argument);
      ASSERT_TRUE(other) << c.argument;
      bool read = !c.read;
      EXPECT_EQ(platform::readComProperty(other, "Size", &read), c.size) << c.argument;
      EXPECT_EQ(read, c.read) << c.argument;
    }
    // Every answered object and every value that was read is gone again.
    EXPECT_EQ(liveObjects, 2);
  }
  EXPECT_EQ(liveObjects, 0);
}

TEST_F(OwnObjectTest, FailedCallsAnswerNothingAndLeaveNothingBehind) {
  {
    const ComRef object = platform::createComObject("Tallowin.TestObject");
    ASSERT_TRUE(object);
    EXPECT_FALSE(platform::callComMethod(object, "GetFolder", "C:\\fail"));
    EXPECT_FALSE(platform::callComMethod(object, "NoSuchMethod", "C:\\number"));
    EXPECT_FALSE(platform::callComMethod(nullptr, "GetFolder", "C:\\number"));
    lastArgument.clear();
    EXPECT_FALSE(platform::callComMethod(object, "GetFolder", "C:\\\xff"));  // not code page 936
    EXPECT_EQ(lastArgument, L"");
    bool ok = true;
    EXPECT_EQ(platform::readComProperty(object, "NoSuchProperty", &ok), 0.0);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(platform::readComProperty(nullptr, "Size", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(liveObjects, 1);
  }
  EXPECT_EQ(liveObjects, 0);
  EXPECT_FALSE(platform::createComObject("Tallowin.NoSuchObject"));
  EXPECT_FALSE(platform::createComObject(""));
}

TEST_F(AutomationTest, TheFileSystemObjectMeasuresFilesAndFailsForMissingFolders) {
  system_tests::ThrowawayFolder folder;
  ASSERT_TRUE(system_tests::writeBytes(folder.wide() + L"安装包é.bin", std::string(5000, 'x')));

  // As the installer measures a folder: its own CoInitialize and CoUninitialize inside OLE's.
  platform::coInitialize();
  const ComRef fso = platform::createComObject("scripting.FileSystemObject");
  ASSERT_TRUE(fso);
  const ComRef file = platform::callComMethod(fso, "GetFile", folder.text() + "安装包é.bin");
  ASSERT_TRUE(file);
  bool ok = false;
  EXPECT_EQ(platform::readComProperty(file, "Size", &ok), 5000.0);
  EXPECT_TRUE(ok);

  // Windows adds the folder up; Wine's folder Size fails, which reads as 0.
  const ComRef whole = platform::callComMethod(fso, "GetFolder", folder.text());
  ASSERT_TRUE(whole);
  const double size = platform::readComProperty(whole, "Size", &ok);
  EXPECT_EQ(size, ok ? 5000.0 : 0.0);

  const ComRef missing = platform::callComMethod(fso, "GetFolder", folder.text() + "missing");
  EXPECT_FALSE(missing);
  EXPECT_EQ(platform::readComProperty(missing, "Size", &ok), 0.0);
  EXPECT_FALSE(ok);
  platform::coUninitialize();
}

}  // namespace
