/*
 * Translates between error numbers and HRESULTs, and publishes descriptions through the thread's
 * error object. ReportCurrentException sorts the exception in flight into a number and text, and
 * ReportError stores the text and returns the status.
 */
#include "error_info.h"

#include <oaidl.h>
#include <oleauto.h>

#include <string>

namespace vornet::windows {

HRESULT StatusFromNumber(std::int32_t number) {
  // 438 becomes 0x800A01B6; 0 also becomes a failure, 0x800A0000, while 65536 falls through to
  // E_FAIL.
  if (number >= 0 && number <= 0xFFFF) {
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, static_cast<unsigned>(number));
  }
  if (number < 0) return static_cast<HRESULT>(number);
  return E_FAIL;
}

std::int32_t NumberFromStatus(HRESULT status) {
  if (HRESULT_FACILITY(status) == FACILITY_CONTROL) return HRESULT_CODE(status);
  return static_cast<std::int32_t>(status);
}

HRESULT ReportError(std::int32_t number, const Text& description) {
  ICreateErrorInfo* create = nullptr;
  // If no error object can be made, the description is lost but the number still reaches the
  // caller.
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    const std::wstring text(description.begin(), description.end());
    create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  return StatusFromNumber(number);
}

HRESULT ReportCurrentException() {
  try {
    throw;
  } catch (const XmlError& error) {
    return ReportError(error);
  } catch (const std::bad_alloc&) {
    return ReportError(7, u"Out of memory");
  } catch (...) {
    return ReportError(51, u"Internal error");
  }
}

}  // namespace vornet::windows
