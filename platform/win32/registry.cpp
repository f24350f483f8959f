// Registry values by code page 936 names, through the system's wide functions. No registry-view
// flag anywhere: the 32-bit installer reads what it wrote, in the view that Windows gives it.
#include <windows.h>

#include <string>

#include "platform/system.h"
#include "platform/win32/encoding.h"

namespace platform {

namespace {

class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return key_; }
  HKEY* receive() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

HKEY rootOf(int rootKey) {
  switch (rootKey) {
    case root::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case root::kCurrentUser: return HKEY_CURRENT_USER;
    default: return nullptr;
  }
}

// The key path and the value name of a full name, split at its last backslash. The split is
// made on the UTF-16 text: in code page 936 a character's second byte may be 0x5C.
bool splitName(const Text& fullName, std::wstring& key, std::wstring& value) {
  std::wstring wide;
  if (!win32::wideFrom936Exact(fullName, wide)) return false;
  const std::size_t cut = wide.rfind(L'\\');
  if (cut == std::wstring::npos) return false;
  key = wide.substr(0, cut);
  value = wide.substr(cut + 1);
  return true;
}

bool setValue(int rootKey, const Text& fullName, DWORD type, const BYTE* data, DWORD size) {
  std::wstring keyPath, valueName;
  HKEY base = rootOf(rootKey);
  if (!base || !splitName(fullName, keyPath, valueName)) return false;
  ScopedKey key;
  if (RegOpenKeyExW(base, keyPath.c_str(), 0, KEY_WRITE, key.receive()) != ERROR_SUCCESS &&
      RegCreateKeyExW(base, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(key.get(), valueName.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

// A text value's characters up to its first zero: stored texts may or may not carry their zero,
// and a stored odd byte is no character.
bool queryText(HKEY key, const std::wstring& valueName, DWORD& type, std::wstring& text) {
  DWORD size = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  for (;;) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                         &got);
    if (status == ERROR_MORE_DATA) {  // the value grew between the two calls
      size = got;
      continue;
    }
    if (status != ERROR_SUCCESS) return false;
    data.resize(got / sizeof(wchar_t));
    const std::size_t zero = data.find(L'\0');
    if (zero != std::wstring::npos) data.resize(zero);
    text = data;
    return true;
  }
}

std::wstring expandEnvironment(const std::wstring& text) {
  std::wstring expanded(text.size() + 64, L'\0');
  for (;;) {
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
    if (n == 0) return text;
    if (n <= expanded.size()) {
      expanded.resize(n - 1);  // n counts the terminating zero
      return expanded;
    }
    expanded.assign(n, L'\0');
  }
}

}  // namespace

Text readRegistryText(int rootKey, const Text& fullName, const Text& defaultValue) {
  std::wstring keyPath, valueName;
  HKEY base = rootOf(rootKey);
  if (!base || !splitName(fullName, keyPath, valueName)) return defaultValue;
  ScopedKey key;
  if (RegOpenKeyExW(base, keyPath.c_str(), 0, KEY_READ, key.receive()) != ERROR_SUCCESS) return defaultValue;
  DWORD type = REG_NONE;
  std::wstring text;
  if (!queryText(key.get(), valueName, type, text)) return defaultValue;
  if (type == REG_EXPAND_SZ) text = expandEnvironment(text);
  Text result;
  if (!win32::text936FromWideExact(text, result)) return defaultValue;
  return result;
}

bool writeRegistryValue(int rootKey, const Text& fullName, const Text& text) {
  std::wstring wide;
  if (!win32::wideFrom936Exact(text, wide)) return false;
  return setValue(rootKey, fullName, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                  static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

bool writeRegistryValue(int rootKey, const Text& fullName, std::uint32_t number) {
  const DWORD data = number;
  return setValue(rootKey, fullName, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

}  // namespace platform
