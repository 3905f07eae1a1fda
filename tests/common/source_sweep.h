// The cursor's misuse rules and the fault sweep over a source, through the
// same queries on every engine: make(sql) gives a fresh, closed recordset of
// sql on the source under test.
#ifndef VORNET_TESTS_COMMON_SOURCE_SWEEP_H_
#define VORNET_TESTS_COMMON_SOURCE_SWEEP_H_

#include <functional>
#include <memory>
#include <string>

#include "common/cursor_rules.h"
#include "common/fault_sweep.h"
#include "vornet/vornet.h"

namespace vornet::testing {

using MakeQuery = std::function<std::shared_ptr<RecordsetSource>(const std::string& sql)>;

inline void SweepSource(const MakeQuery& make) {
  {
    SCOPED_TRACE("cursor rules");
    ExpectCursorRules([&make](bool with_rows) {
      return make(with_rows ? "SELECT * FROM (SELECT 1 AS a UNION ALL SELECT 2) t ORDER BY a"
                            : "SELECT * FROM (SELECT 1 AS a) t WHERE a = 0");
    });
  }
  SCOPED_TRACE("fault sweep");
  const SweptExport exports[] = {
      {"AddRecordset", [](clsVornet& b) { b.AddRecordset(u"S", u"R"); }},
      {"AddField of every record", [](clsVornet& b) { b.AddField(u"name", True); }},
  };
  for (const SweptExport& swept : exports) {
    SweepFaults(
        [&make] {
          return make(
              "SELECT * FROM (SELECT 1 AS id, 'Ann' AS name UNION ALL SELECT 2, NULL "
              "UNION ALL SELECT 3, 'Cy') t ORDER BY id");
        },
        swept);
  }
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_SOURCE_SWEEP_H_
