// How a failure crosses the automation boundary. A method of the module
// returns a failure status and leaves the platform's error object behind
// with the number and description of the XmlError it caught; no C++
// exception ever leaves a method. Numbers from 0 to 65535 travel in the low
// word of a status of the automation facility (FACILITY_CONTROL), which
// script engines and the dispatch machinery turn back into the number itself,
// so a script's Err.Number shows 30010 and not a large negative number.
#ifndef VORNET_COMPONENT_WINDOWS_ERROR_INFO_H_
#define VORNET_COMPONENT_WINDOWS_ERROR_INFO_H_

#include <windows.h>

#include <cstdint>
#include <new>

#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"

namespace vornet::windows {

// The status that carries an error number: the number in the automation
// facility when it fits 16 bits, the number itself when it is a failure
// status already (negative), and E_FAIL for anything else.
HRESULT StatusFromNumber(std::int32_t number);

// The inverse: the number a client sees for a failure status.
std::int32_t NumberFromStatus(HRESULT status);

// Sets the thread's error object to the number and description (no source,
// no help) and returns the status that carries the number.
HRESULT ReportError(std::int32_t number, const Text& description);
inline HRESULT ReportError(const XmlError& error) {
  return ReportError(error.Number(), error.Description());
}

// Reports what an escaping exception means: an XmlError as it is, running
// out of memory as runtime error 7, anything else as 51 "Internal error".
// Call only from a catch block.
HRESULT ReportCurrentException();

// Runs body and turns anything it throws into a reported error.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return ReportCurrentException();
  }
}

// Guarded for a member that gives a result through an out-pointer, which
// must not be null (E_POINTER with a reported error otherwise).
template <typename T, typename Body>
HRESULT GuardedResult(T* result, Body&& body) noexcept {
  if (result == nullptr) return ReportError(E_POINTER, u"Invalid pointer");
  try {
    *result = body();
    return S_OK;
  } catch (...) {
    return ReportCurrentException();
  }
}

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_ERROR_INFO_H_
