// How OdbcRecordset reads the values of the current row from the driver,
// column by column, into its cells.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "vornet/recordset/odbc_recordset.h"
#include "vornet/runtime/decimal.h"
#include "runtime/ole_date.h"

namespace vornet {
namespace {

constexpr std::size_t kChunkUnits = 8192;  // a piece of a long text value

void AppendTwoDigits(int value, std::string& out) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// The ISO text of a date or time that has no OLE date (year 0, 10000, ...).
Text IsoText(int year, int month, int day, bool has_date, int hour, int minute, int second,
             bool has_time) {
  std::string text;
  if (has_date) {
    char year_text[16];
    std::snprintf(year_text, sizeof year_text, "%04d", year);
    text += year_text;
    text += '-';
    AppendTwoDigits(month, text);
    text += '-';
    AppendTwoDigits(day, text);
  }
  if (has_date && has_time) text += ' ';
  if (has_time) {
    AppendTwoDigits(hour, text);
    text += ':';
    AppendTwoDigits(minute, text);
    text += ':';
    AppendTwoDigits(second, text);
  }
  return FromUtf8(text);
}

// Whether the driver's text of a decimal is what both text forms may write
// as it stands: an optional "-", digits without a leading zero (but for a
// lone one), and an optional point with digits after it.
bool IsPlainDecimal(std::string_view text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const std::size_t first = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t whole = at - first;
  if (whole == 0 || (whole > 1 && text[first] == '0')) return false;
  if (at == text.size()) return true;
  if (text[at] != '.' || at + 1 == text.size()) return false;
  for (++at; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

}  // namespace

bool OdbcRecordset::ReadText(std::size_t column, Text& out) {
  out.clear();
  text_chunk_.resize(kChunkUnits + 1);
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN result =
        SQLGetData(statement_, number, SQL_C_WCHAR, text_chunk_.data(),
                   static_cast<SQLLEN>(text_chunk_.size() * sizeof(char16_t)), &indicator);
    if (result == SQL_NO_DATA) return true;
    Check(result, SQL_HANDLE_STMT, statement_);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece fills the room but for its terminator while more follows.
    const std::size_t units =
        indicator == SQL_NO_TOTAL ||
                static_cast<std::size_t>(indicator) / sizeof(char16_t) > kChunkUnits
            ? kChunkUnits
            : static_cast<std::size_t>(indicator) / sizeof(char16_t);
    out.append(text_chunk_.data(), units);
    if (result == SQL_SUCCESS) return true;
  }
}

void OdbcRecordset::ReadCell(std::size_t column) {
  Cell& cell = row_[column];
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  SQLLEN indicator = 0;
  const auto get = [&](SQLSMALLINT c_type, void* target, SQLLEN size) {
    Check(SQLGetData(statement_, number, c_type, target, size, &indicator), SQL_HANDLE_STMT,
          statement_);
    return indicator != SQL_NULL_DATA;
  };
  cell.kind = Cell::Kind::kNull;
  cell.exact_stamp.clear();
  cell.digits.clear();
  switch (columns_[column].reading) {
    case Reading::kInteger: {
      SQLBIGINT value = 0;
      if (get(SQL_C_SBIGINT, &value, 0)) {
        cell.kind = Cell::Kind::kInteger;
        cell.integer = value;
      }
      return;
    }
    case Reading::kUnsigned: {
      SQLUBIGINT value = 0;
      if (!get(SQL_C_UBIGINT, &value, 0)) return;
      if (value <= static_cast<SQLUBIGINT>(std::numeric_limits<std::int64_t>::max())) {
        cell.kind = Cell::Kind::kInteger;
        cell.integer = static_cast<std::int64_t>(value);
      } else {
        cell.kind = Cell::Kind::kDecimal;
        cell.decimal = Decimal{0, value, 0, false};
      }
      return;
    }
    case Reading::kBoolean: {
      unsigned char value = 0;
      if (get(SQL_C_BIT, &value, 0)) {
        cell.kind = Cell::Kind::kBoolean;
        cell.integer = value != 0;
      }
      return;
    }
    case Reading::kSingle: {
      SQLREAL value = 0;
      if (get(SQL_C_FLOAT, &value, 0)) {
        cell.kind = Cell::Kind::kSingle;
        cell.number = value;
      }
      return;
    }
    case Reading::kDouble: {
      SQLDOUBLE value = 0;
      if (get(SQL_C_DOUBLE, &value, 0)) {
        cell.kind = Cell::Kind::kDouble;
        cell.number = value;
      }
      return;
    }
    case Reading::kDecimal:
      return ReadDecimalCell(column);
    case Reading::kDate:
    case Reading::kTimestamp:
    case Reading::kTime:
      // The MariaDB driver gives a zero date as NULL in the structures,
      // and as the server's text (0000-00-00) in text.
      if (engine_ == Engine::kMariadb) return ReadDateText(column);
      return ReadDateCell(column);
    case Reading::kBytes: {
      cell.bytes.clear();
      for (;;) {
        std::uint8_t chunk[16384];
        const SQLRETURN result =
            SQLGetData(statement_, number, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
        if (result == SQL_NO_DATA) break;
        Check(result, SQL_HANDLE_STMT, statement_);
        if (indicator == SQL_NULL_DATA) return;
        const std::size_t count =
            indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > sizeof chunk
                ? sizeof chunk
                : static_cast<std::size_t>(indicator);
        cell.bytes.insert(cell.bytes.end(), chunk, chunk + count);
        if (result == SQL_SUCCESS) break;
      }
      cell.kind = Cell::Kind::kBytes;
      return;
    }
    case Reading::kText: {
      if (ReadText(column, cell.text)) cell.kind = Cell::Kind::kText;
      return;
    }
  }
}

bool OdbcRecordset::ReadNarrowText(std::size_t column, std::string& out) {
  out.clear();
  for (;;) {
    char piece[160];
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(statement_, static_cast<SQLUSMALLINT>(column + 1),
                                        SQL_C_CHAR, piece, sizeof piece, &indicator);
    if (result == SQL_NO_DATA) return true;
    Check(result, SQL_HANDLE_STMT, statement_);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece fills the room but for its terminator while more follows.
    const std::size_t count =
        indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >= sizeof piece
            ? sizeof piece - 1
            : static_cast<std::size_t>(indicator);
    out.append(piece, count);
    if (result == SQL_SUCCESS) return true;
  }
}

void OdbcRecordset::ReadDecimalCell(std::size_t column) {
  Cell& cell = row_[column];
  std::string& digits = cell.digits;
  if (!ReadNarrowText(column, digits)) return;
  // A value that a Decimal cannot hold (more digits, NaN) is the driver's
  // text; with plain digits the xsd form still writes it as a decimal.
  if (ParseDecimal(digits, cell.decimal)) {
    cell.kind = Cell::Kind::kDecimal;
  } else {
    cell.kind = Cell::Kind::kText;
    cell.text = FromUtf8(digits);
  }
  if (!IsPlainDecimal(digits)) digits.clear();
}

void OdbcRecordset::ReadDateText(std::size_t column) {
  Cell& cell = row_[column];
  std::string& text = cell.exact_stamp;
  if (!ReadNarrowText(column, text)) {
    text.clear();
    return;
  }
  const Reading reading = columns_[column].reading;
  const bool parsed = reading == Reading::kDate        ? ParseSqlDate(text, cell.number)
                      : reading == Reading::kTimestamp ? ParseSqlTimestamp(text, cell.number)
                                                       : ParseSqlTime(text, cell.number);
  if (parsed) {
    cell.kind = Cell::Kind::kDate;
    // Only a fraction of a second is more than the OLE date holds.
    if (text.find('.') == std::string::npos) text.clear();
    return;
  }
  // A zero date, a time past 24 hours: the server's text.
  cell.kind = Cell::Kind::kText;
  cell.text = FromUtf8(text);
  text.clear();
}

void OdbcRecordset::ReadDateCell(std::size_t column) {
  Cell& cell = row_[column];
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  const Reading reading = columns_[column].reading;
  SQLLEN indicator = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLRETURN result;
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  if (reading == Reading::kDate) {
    SQL_DATE_STRUCT date{};
    result = SQLGetData(statement_, number, SQL_C_TYPE_DATE, &date, sizeof date, &indicator);
    year = date.year, month = date.month, day = date.day;
  } else if (reading == Reading::kTime) {
    SQL_TIME_STRUCT time{};
    result = SQLGetData(statement_, number, SQL_C_TYPE_TIME, &time, sizeof time, &indicator);
    hour = time.hour, minute = time.minute, second = time.second;
  } else {
    result = SQLGetData(statement_, number, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator);
    year = stamp.year, month = stamp.month, day = stamp.day;
    hour = stamp.hour, minute = stamp.minute, second = stamp.second;
    fraction = stamp.fraction / 1e9;
  }
  if (!SQL_SUCCEEDED(result)) {
    // A value that the driver cannot put in the structure (a zero date, a
    // time past 24 hours) is read again as the driver's text.
    if (!ReadText(column, cell.text)) return;
    cell.kind = Cell::Kind::kText;
    const std::string text = ToUtf8(cell.text);
    const bool parsed = reading == Reading::kDate        ? ParseSqlDate(text, cell.number)
                        : reading == Reading::kTimestamp ? ParseSqlTimestamp(text, cell.number)
                                                         : ParseSqlTime(text, cell.number);
    if (parsed) cell.kind = Cell::Kind::kDate;
    return;
  }
  if (indicator == SQL_NULL_DATA) return;
  const bool in_range = reading == Reading::kTime ? OleTimeOf(hour, minute, second, cell.number)
                                                  : OleDateOf(year, month, day, hour, minute,
                                                              second + fraction, cell.number);
  if (in_range) {
    cell.kind = Cell::Kind::kDate;
    if (stamp.fraction % 1000000 != 0) {
      char text[80];  // ample for any int the format can print
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u", year, month, day, hour,
                    minute, second, static_cast<unsigned>(stamp.fraction));
      cell.exact_stamp = text;
    }
    return;
  }
  cell.kind = Cell::Kind::kText;
  cell.text = IsoText(year, month, day, reading != Reading::kTime, hour, minute, second,
                      reading != Reading::kDate);
}

}  // namespace vornet
