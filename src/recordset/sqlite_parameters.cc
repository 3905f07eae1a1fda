#include "recordset/sqlite_parameters.h"

#include <sqlite3.h>

#include <cstddef>
#include <string>

#include "vornet/recordset/recordset_errors.h"

namespace vornet {
namespace {

// "1 parameter", "2 parameters".
std::string Counted(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "1 was given", "2 were given".
std::string Given(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " was given" : " were given");
}

}  // namespace

int BindSqliteParameters(sqlite3_stmt* statement, const std::vector<QueryParameter>& parameters) {
  const int count = sqlite3_bind_parameter_count(statement);
  // Every index that has no name of its own (?, or a number that ?NNN
  // skipped, which SQLite cannot tell apart) or a ?NNN name takes the next
  // unnamed value, in index order, so ?NNN takes value NNN in a statement
  // without named parameters. A named parameter takes the value of its name.
  std::vector<int> positions;
  std::size_t named_count = 0;
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(statement, i);
    if (name == nullptr || name[0] == '?') {
      positions.push_back(i);
    } else {
      ++named_count;
    }
  }
  std::size_t unnamed_given = 0;
  for (const QueryParameter& parameter : parameters) {
    if (!parameter.name.has_value()) ++unnamed_given;
  }
  const char* noun = named_count == 0 ? "parameter" : "positional parameter";
  if (count == 0 && !parameters.empty()) {
    throw ParameterError("the statement takes no parameters; " + Given(parameters.size()));
  }
  if (unnamed_given != positions.size()) {
    throw ParameterError("the statement takes " + Counted(positions.size(), noun) + "; " +
                         Given(unnamed_given));
  }
  std::vector<bool> bound(static_cast<std::size_t>(count) + 1, false);
  std::size_t next_position = 0;
  for (const QueryParameter& parameter : parameters) {
    int index = 0;
    if (parameter.name.has_value()) {
      index = sqlite3_bind_parameter_index(statement, parameter.name->c_str());
      if (index == 0) {
        throw ParameterError("the statement has no parameter named " + *parameter.name);
      }
      if (bound[static_cast<std::size_t>(index)]) {
        throw ParameterError("the parameter " + *parameter.name + " is given twice");
      }
    } else {
      index = positions[next_position++];
    }
    bound[static_cast<std::size_t>(index)] = true;
    // The values outlive the statement's runs, so SQLite keeps a pointer
    // rather than a copy.
    const int result =
        parameter.value.has_value()
            ? sqlite3_bind_text(statement, index, parameter.value->data(),
                                static_cast<int>(parameter.value->size()), SQLITE_STATIC)
            : sqlite3_bind_null(statement, index);
    if (result != SQLITE_OK) return result;
  }
  for (int i = 1; i <= count; ++i) {
    if (!bound[static_cast<std::size_t>(i)]) {
      throw ParameterError(std::string("no value was given for the parameter ") +
                           sqlite3_bind_parameter_name(statement, i));
    }
  }
  return SQLITE_OK;
}

}  // namespace vornet
