// A recordset object of the tests' own: an automation object over a
// MemoryRecordset (or a wrapper around one) that answers ADO's Recordset21 interface and the
// members the module calls by name (State, Open, EOF, BOF, MoveFirst, MoveNext, Fields; Count and
// Item; Name, Type and Value), plus Position, so a script can see where an export left the cursor.
// The recordset's errors reach the caller with their number and description, as ADO's do. A lookup
// by name answers with the field that the MemoryRecordset's FieldIndex names.
//
// With a call log, every member call on the recordset and on the Fields and
// Field objects it hands out is appended to it, one entry per call, in the
// form "State", "Fields", "Count", "Item(2)", "Item(\"name\")" or, on a field,
// "Name 2", "Type 2", "Value 2" with the field's position.
#ifndef VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_
#define VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_

#include <oaidl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "vornet/recordset/recordset_source.h"

using CallLog = std::vector<std::string>;

// A new object with one reference, which the caller owns. log may be null.
IDispatch* NewTestRecordset(std::shared_ptr<vornet::RecordsetSource> recordset,
                            std::shared_ptr<CallLog> log = nullptr);

#endif  // VORNET_TESTS_WINDOWS_HOST_TEST_RECORDSET_H_
