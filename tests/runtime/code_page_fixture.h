// The ANSI code page is process-wide: tests that change it derive from this
// fixture, which puts Windows-1252 back whatever the test did.
#ifndef VORNET_TESTS_RUNTIME_CODE_PAGE_FIXTURE_H_
#define VORNET_TESTS_RUNTIME_CODE_PAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include "vornet/runtime/code_page.h"

namespace vornet {

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(kCodePageWindows1252); }
  void TearDown() override { SetAnsiCodePage(kCodePageWindows1252); }
};

}  // namespace vornet

#endif  // VORNET_TESTS_RUNTIME_CODE_PAGE_FIXTURE_H_
