// Every recordset call of an export failed in turn, over the in-memory
// source (the SQLite source has the same sweep in its own tests).
#include "common/fault_sweep.h"

#include <gtest/gtest.h>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

const SweptExport kExports[] = {
    {"AddRecordset", [](clsVornet& b) { b.AddRecordset(u"S", u"R"); }},
    {"AddRecordset without a start element", [](clsVornet& b) { b.AddRecordset(u"", u"R", True); }},
    {"AddField of every record", [](clsVornet& b) { b.AddField(u"name", True); }},
    {"AddRow", [](clsVornet& b) { b.AddRow(u"R"); }},
};

TEST(FaultSweep, InMemoryRecordset) {
  for (const SweptExport& swept : kExports) SweepFaults([] { return ThreePeople(); }, swept);
}

}  // namespace
}  // namespace vornet::testing
