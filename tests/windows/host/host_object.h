// HostObject is the named item "Host" that the script host gives every test
// script: a few services that VBScript lacks and that the tests need. It
// answers IDispatch by a small fixed table of its own:
//   Host.Echo text            writes text and a line end to standard output
//   Host.Fail text            counts a failed check and reports it on stderr
//   Host.ReadUtf8(path)       the file decoded from UTF-8, as a string
//   Host.ReadBytes(path)      the file's bytes, one character (0-255) each
//   Host.AnsiBytes(text)      the text in the system's ANSI code page as the
//                             platform converts it, in the same form
//   Host.DataDir              the folder of the test data, "\" at the end
//   Host.TempDir              a folder for files the tests write, "\" at the end
//   Host.Recordset(name)      a new test recordset over a sample's data
//                             (fixtures/sample_recordsets.h)
// A path that cannot be read raises 53 "File not found".
#ifndef VORNET_TESTS_WINDOWS_HOST_HOST_OBJECT_H_
#define VORNET_TESTS_WINDOWS_HOST_HOST_OBJECT_H_

#include <oaidl.h>
#include <windows.h>

#include <string>

class HostObject : public IDispatch {
 public:
  HostObject(std::wstring data_dir, std::wstring temp_dir);

  int failures() const { return failures_; }

  // IUnknown. The object lives on the host's stack, so the counts only
  // satisfy the engine's bookkeeping.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // IDispatch, without type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override;

 private:
  std::wstring data_dir_;
  std::wstring temp_dir_;
  int failures_ = 0;
};

#endif  // VORNET_TESTS_WINDOWS_HOST_HOST_OBJECT_H_
