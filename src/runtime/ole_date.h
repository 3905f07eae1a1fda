// OLE dates from their parts, and from the text forms that databases write
// dates and times in. An OLE date counts days from 12/30/1899 in the
// proleptic Gregorian calendar; its fraction is the time of day, taken as
// its absolute value for days before that (so -1.5 is 12/29/1899 noon).
#ifndef VORNET_RUNTIME_OLE_DATE_H_
#define VORNET_RUNTIME_OLE_DATE_H_

#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet {

// The number of days of a month (1 to 12) in the proleptic Gregorian calendar.
int DaysInMonth(int year, int month);

// The OLE date of a day and a time of day. False for a day that does not
// exist, a day outside 1/1/100 to 12/31/9999 (the range that the conversion
// to text accepts), or a time outside 00:00:00 to 23:59:59.999...; out is
// then left as it was.
VORNET_API bool OleDateOf(int year, int month, int day, int hour, int minute, double second,
                          double& out);

// A time of day alone, as the fraction of the day 12/30/1899; the same
// limits on the time as OleDateOf.
VORNET_API bool OleTimeOf(int hour, int minute, double second, double& out);

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fraction]" (or with "T" between) and
// "HH:MM:SS[.fraction]" respectively. False for any other text and for
// values that the functions above refuse.
VORNET_API bool ParseSqlDate(std::string_view text, double& out);
VORNET_API bool ParseSqlTimestamp(std::string_view text, double& out);
VORNET_API bool ParseSqlTime(std::string_view text, double& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_OLE_DATE_H_
