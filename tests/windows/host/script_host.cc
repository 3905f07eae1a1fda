// vbhost runs VBScript files through the system's script engine and judges
// them: it exits 0 when every file ran to its end and no check failed, 1 when
// a check failed (Host.Fail), 2 when a script raised an error, which it
// prints with file, line, number and description, and 3 when the engine
// could not be set up. The files run in order in one engine, so a library of
// helpers can come first.
//
//   vbhost DATA_DIR TEMP_DIR FILE.vbs...
//
// The system's own console host cannot judge a test: under Wine it reports a
// script's runtime error with exit status 0 and no message.
#include <windows.h>

// The engine's interface identifiers are not in the toolchain's uuid
// library, so this file defines them.
// clang-format off
#include <initguid.h>
#include <activscp.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "error_info.h"
#include "host_object.h"
#include "host_text.h"

namespace {

constexpr wchar_t kHostItem[] = L"Host";

bool ReadScript(const wchar_t* path, std::wstring& code) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  code = FromUtf8(bytes);
  return true;
}

// The number a script sees as Err.Number.
long ErrorNumber(const EXCEPINFO& info) {
  return info.wCode != 0 ? info.wCode : vornet::windows::NumberFromStatus(info.scode);
}

// The site that the engine reports to. Source contexts are indexes into
// the list of files, so an error names the file it happened in.
class Site : public IActiveScriptSite {
 public:
  Site(HostObject* host, const std::vector<std::wstring>* files) : host_(host), files_(files) {}

  bool failed() const { return failed_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
      *object = static_cast<IActiveScriptSite*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetLCID(LCID* lcid) override {
    *lcid = 0x0409;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                        ITypeInfo** type_info) override {
    if (item != nullptr) *item = nullptr;
    if (type_info != nullptr) *type_info = nullptr;
    if (_wcsicmp(name, kHostItem) != 0) return TYPE_E_ELEMENTNOTFOUND;
    if ((mask & SCRIPTINFO_IUNKNOWN) != 0 && item != nullptr) {
      *item = static_cast<IUnknown*>(static_cast<IDispatch*>(host_));
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) override {
    *version = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override {
    failed_ = true;
    EXCEPINFO info{};
    error->GetExceptionInfo(&info);
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetSourcePosition(&context, &line, &column);
    const std::wstring& file = context < files_->size() ? (*files_)[context] : std::wstring();
    std::fprintf(stderr, "%s(%lu): error %ld: %s\n", Utf8(file.c_str()).c_str(), line + 1,
                 ErrorNumber(info), Utf8(info.bstrDescription).c_str());
    std::fflush(stderr);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

 private:
  HostObject* host_;
  const std::vector<std::wstring>* files_;
  bool failed_ = false;
};

int RunScripts(const std::vector<std::wstring>& files, HostObject& host) {
  CLSID clsid;
  IActiveScript* engine = nullptr;
  IActiveScriptParse* parser = nullptr;
  if (FAILED(CLSIDFromProgID(L"VBScript", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                              reinterpret_cast<void**>(&engine))) ||
      FAILED(engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parser)))) {
    std::fprintf(stderr, "vbhost: the VBScript engine is not available\n");
    if (engine != nullptr) engine->Release();
    return 3;
  }
  Site site(&host, &files);
  int outcome = 0;
  if (FAILED(engine->SetScriptSite(&site)) || FAILED(parser->InitNew()) ||
      FAILED(engine->AddNamedItem(kHostItem, SCRIPTITEM_ISVISIBLE)) ||
      FAILED(engine->SetScriptState(SCRIPTSTATE_STARTED))) {
    std::fprintf(stderr, "vbhost: the VBScript engine could not be started\n");
    outcome = 3;
  }
  for (DWORD i = 0; outcome == 0 && i < files.size(); ++i) {
    std::wstring code;
    if (!ReadScript(files[i].c_str(), code)) {
      std::fprintf(stderr, "vbhost: cannot read %s\n", Utf8(files[i].c_str()).c_str());
      outcome = 3;
      break;
    }
    EXCEPINFO info{};
    // A started engine runs the text as soon as it is parsed.
    const HRESULT status = parser->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, i, 0,
                                                   SCRIPTTEXT_ISVISIBLE, nullptr, &info);
    if (site.failed() || FAILED(status)) {
      if (!site.failed()) {
        std::fprintf(stderr, "%s: error 0x%08lx\n", Utf8(files[i].c_str()).c_str(),
                     static_cast<unsigned long>(status));
      }
      outcome = 2;
    }
  }
  engine->Close();
  parser->Release();
  engine->Release();
  if (outcome == 0 && host.failures() > 0) outcome = 1;
  return outcome;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vbhost DATA_DIR TEMP_DIR FILE.vbs...\n");
    return 3;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  int outcome;
  {
    HostObject host(argv[1], argv[2]);
    outcome = RunScripts(std::vector<std::wstring>(argv + 3, argv + argc), host);
  }
  CoUninitialize();
  return outcome;
}
