/*
 * Serves a script engine's late-bound calls on the host object. GetIDsOfNames turns a member name
 * into its number from kMembers, and Invoke receives that number and does the work. The two folder
 * members are answered first because they take no argument; the rest have their single argument
 * converted to text before the switch chooses among them. Strings and objects leave through the
 * caller's result variant, which then owns them. The failure count is the one piece of state that
 * calls change, and it outlives each script so that the host can read it at the end.
 */
#include "host_object.h"

#include <cstdio>
#include <utility>

#include "fixtures/sample_recordsets.h"
#include "host_text.h"
#include "test_recordset.h"

namespace {

enum HostMember : DISPID {
  kEcho = 1,
  kFail,
  kReadUtf8,
  kReadBytes,
  kDataDir,
  kTempDir,
  kRecordset,
  kAnsiBytes,
};

struct MemberName {
  const wchar_t* name;
  DISPID id;
};

// A new member needs an entry here and a case in Invoke; without the entry, scripts cannot find it
// by name.
constexpr MemberName kMembers[] = {
    {L"Echo", kEcho},           {L"Fail", kFail},           {L"ReadUtf8", kReadUtf8},
    {L"ReadBytes", kReadBytes}, {L"DataDir", kDataDir},     {L"TempDir", kTempDir},
    {L"Recordset", kRecordset}, {L"AnsiBytes", kAnsiBytes},
};

BSTR Utf8ToBstr(const std::string& bytes) {
  const std::wstring text = FromUtf8(bytes);
  // Passing the length keeps NUL characters inside the text, which a terminated copy would cut
  // off.
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR BytesToBstr(const std::string& bytes) {
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(bytes.size()));
  // Widens each byte by value without decoding. The cast stops sign extension where char is
  // signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

// The one text argument of Echo, Fail and the readers, whatever variant the
// script passes (a by-reference variable included).
HRESULT TextArgument(DISPPARAMS* params, VARIANT& text) {
  // Returns before text is initialised, so the caller may clear text only after success.
  if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  VariantInit(&text);
  return VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR);
}

}  // namespace

HostObject::HostObject(std::wstring data_dir, std::wstring temp_dir)
    : data_dir_(std::move(data_dir)), temp_dir_(std::move(temp_dir)) {}

HRESULT HostObject::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT HostObject::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT HostObject::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT HostObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  HRESULT status = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // Starts from the unknown marker, so a name that matches nothing keeps it and fails the whole
    // call, while the other names still get their numbers.
    ids[i] = DISPID_UNKNOWN;
    for (const MemberName& member : kMembers) {
      if (_wcsicmp(names[i], member.name) == 0) ids[i] = member.id;
    }
    if (ids[i] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
  }
  return status;
}

HRESULT HostObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  if (result != nullptr) VariantInit(result);
  if (id == kDataDir || id == kTempDir) {
    if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (result != nullptr) {
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = SysAllocString((id == kDataDir ? data_dir_ : temp_dir_).c_str());
    }
    return S_OK;
  }
  VARIANT text;
  const HRESULT status = TextArgument(params, text);
  if (FAILED(status)) return status;
  HRESULT outcome = S_OK;
  switch (id) {
    case kEcho:
      std::printf("%s\n", Utf8(V_BSTR(&text)).c_str());
      std::fflush(stdout);
      break;
    case kFail:
      // The outcome stays S_OK, so the script runs on and later checks can be counted too.
      ++failures_;
      std::fprintf(stderr, "FAILED: %s\n", Utf8(V_BSTR(&text)).c_str());
      std::fflush(stderr);
      break;
    case kRecordset: {
      auto recordset = vornet::testing::SampleRecordset(Utf8(V_BSTR(&text)));
      if (recordset == nullptr) {
        // Leaves by break rather than return so that the converted argument is still cleared
        // below.
        outcome = E_INVALIDARG;
        break;
      }
      if (result != nullptr) {
        V_VT(result) = VT_DISPATCH;
        // The new object's single reference passes to the caller. Without a result variant no
        // object is created, so none is left over.
        V_DISPATCH(result) = NewTestRecordset(std::move(recordset));
      }
      break;
    }
    case kAnsiBytes: {
      const BSTR wide = V_BSTR(&text);
      const int length = static_cast<int>(SysStringLen(wide));
      // The first call only measures and the second fills the buffer. The length excludes a
      // terminator, so none has to be trimmed; empty text measures 0 and gives an empty string.
      std::string bytes(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0,
                                                                nullptr, nullptr)),
                        '\0');
      WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), static_cast<int>(bytes.size()),
                          nullptr, nullptr);
      if (result != nullptr) {
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = BytesToBstr(bytes);
      }
      break;
    }
    case kReadUtf8:
    case kReadBytes: {
      std::string bytes;
      if (!ReadWholeFile(V_BSTR(&text), bytes)) {
        if (exception != nullptr) {
          *exception = EXCEPINFO{};
          // Severity, control facility and 53 combine to 0x800A0035, the form in which automation
          // carries a runtime error number.
          exception->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 53);
          exception->bstrDescription = SysAllocString(L"File not found");
        }
        outcome = DISP_E_EXCEPTION;
        break;
      }
      if (result != nullptr) {
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = id == kReadUtf8 ? Utf8ToBstr(bytes) : BytesToBstr(bytes);
      }
      break;
    }
    default:
      outcome = DISP_E_MEMBERNOTFOUND;
  }
  VariantClear(&text);
  return outcome;
}
