// Automation objects, called late-bound through IDispatch by the names of their members, as a
// script host calls them. Names and text arguments cross into UTF-16 exactly or not at all.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <memory>
#include <string>

#include "platform/services.h"
#include "platform/win32/encoding.h"
#include "platform/win32/com_shell.h"

namespace platform {

// Owns one VARIANT: an object's reference or a value's storage, released when the last ComRef
// to it goes.
class ComObject {
 public:
  explicit ComObject(const VARIANT& owned) : value_(owned) {}  // takes over what `owned` holds
  ~ComObject() { win32::sys::VariantClear(&value_); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  IDispatch* dispatch() const { return value_.vt == VT_DISPATCH ? value_.pdispVal : nullptr; }

 private:
  VARIANT value_;
};

namespace {

IDispatch* dispatchOf(const ComRef& object) { return object ? object->dispatch() : nullptr; }

// Calls the member of that name; its answer lands in `result`, which the caller has initialised
// and clears.
HRESULT invoke(IDispatch* object, const Text& member, WORD flags, VARIANT* arguments, UINT argumentCount,
               VARIANT& result) {
  std::wstring name;
  if (member.empty() || !win32::wideFrom936Exact(member, name)) return E_INVALIDARG;
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS parameters{arguments, nullptr, argumentCount, 0};
  EXCEPINFO exception{};
  UINT badArgument = 0;
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result, &exception, &badArgument);
  if (hr == DISP_E_EXCEPTION) {
    // Nobody is shown the object's account of its failure, but its texts are ours to free.
    if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
    win32::sys::SysFreeString(exception.bstrSource);
    win32::sys::SysFreeString(exception.bstrDescription);
    win32::sys::SysFreeString(exception.bstrHelpFile);
  }
  return hr;
}

}  // namespace

void coInitialize() { win32::sys::CoInitialize(nullptr); }

void coUninitialize() { win32::sys::CoUninitialize(); }

ComRef createComObject(const Text& progId) {
  std::wstring wide;
  if (progId.empty() || !win32::wideFrom936Exact(progId, wide)) return nullptr;
  CLSID clsid;
  if (FAILED(win32::sys::CLSIDFromProgID(wide.c_str(), &clsid))) return nullptr;
  IDispatch* object = nullptr;
  if (FAILED(win32::sys::CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object))) ||
      !object) {
    return nullptr;
  }
  VARIANT held;
  win32::sys::VariantInit(&held);
  held.vt = VT_DISPATCH;
  held.pdispVal = object;
  return std::make_shared<ComObject>(held);
}

ComRef callComMethod(const ComRef& object, const Text& method, const Text& argument) {
  IDispatch* target = dispatchOf(object);
  std::wstring wide;
  if (!target || !win32::wideFrom936Exact(argument, wide)) return nullptr;
  VARIANT passed;
  win32::sys::VariantInit(&passed);
  passed.vt = VT_BSTR;
  passed.bstrVal = win32::sys::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!passed.bstrVal) return nullptr;
  VARIANT answer;
  win32::sys::VariantInit(&answer);
  // Both flags, as a late-bound caller gives them: some objects expose a method as a property.
  const HRESULT hr = invoke(target, method, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &passed, 1, answer);
  win32::sys::VariantClear(&passed);
  if (FAILED(hr) || answer.vt == VT_EMPTY || answer.vt == VT_NULL ||
      (answer.vt == VT_DISPATCH && answer.pdispVal == nullptr)) {
    win32::sys::VariantClear(&answer);
    return nullptr;
  }
  return std::make_shared<ComObject>(answer);
}

double readComProperty(const ComRef& object, const Text& property, bool* ok) {
  if (ok) *ok = false;
  IDispatch* target = dispatchOf(object);
  if (!target) return 0.0;
  VARIANT value;
  win32::sys::VariantInit(&value);
  VARIANT number;
  win32::sys::VariantInit(&number);
  double result = 0.0;
  if (SUCCEEDED(invoke(target, property, DISPATCH_PROPERTYGET, nullptr, 0, value)) &&
      SUCCEEDED(win32::sys::VariantChangeType(&number, &value, 0, VT_R8))) {
    result = number.dblVal;
    if (ok) *ok = true;
  }
  win32::sys::VariantClear(&number);
  win32::sys::VariantClear(&value);
  return result;
}

}  // namespace platform
