// A recordset object of the tests' own: an automation object over a
// MemoryRecordset that answers ADO's Recordset21 interface and the members
// the module calls by name (State, Open, EOF, BOF, MoveFirst, MoveNext,
// Fields; Count and Item; Name, Type and Value), plus Position, so a script
// can see where an export left the cursor. The recordset's errors reach the
// caller with their number and description, as ADO's do.
#ifndef VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_
#define VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_

#include <oaidl.h>
#include <windows.h>

#include <memory>

#include "recordset/memory_recordset.h"

// A new object with one reference, which the caller owns.
IDispatch* NewTestRecordset(std::shared_ptr<vornet::MemoryRecordset> recordset);

#endif  // VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_
