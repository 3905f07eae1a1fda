// The one way the tests check an error: the XmlError that a call raises,
// compared whole, number and description, with the one expected:
//   EXPECT_EQ(ErrorOf([&] { builder.AddRow(); }), MakeXmlError(ERR_NO_RECORDSET));
// A call that raises nothing fails the test.
#ifndef VORNET_TESTS_COMMON_ERRORS_H_
#define VORNET_TESTS_COMMON_ERRORS_H_

#include <gtest/gtest.h>

#include "vornet/runtime/xml_error.h"

namespace vornet::testing {

// The error that f raises. When f returns, the test fails and the result is
// error 0, "no error raised", which no real error equals.
template <typename F>
XmlError ErrorOf(F&& f) {
  try {
    f();
  } catch (const XmlError& error) {
    return error;
  }
  ADD_FAILURE() << "no error raised";
  return XmlError(0, u"no error raised");
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_ERRORS_H_
