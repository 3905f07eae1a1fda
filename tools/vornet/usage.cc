/*
 * Holds the tool's help as three fixed texts, from a short reminder to the full list of options.
 * Each function returns a view of a string literal, which lives as long as the program, so a
 * caller may keep the view and has nothing to free. The texts carry their own line breaks, the
 * last line included, and can be printed as they stand. Nothing here is computed from the option
 * parser, so a changed option or default must be edited here by hand.
 */
#include "usage.h"

namespace vornet::tool {

// ExportHelp opens with the same two export lines, one with the query as an argument and one with
// --query-file, so a changed form has to be changed in both.
std::string_view ShortUsage() {
  return "Usage: vornet export DATABASE QUERY [options]\n"
         "       vornet export DATABASE --query-file FILE [options]\n"
         "       vornet --help | --version\n"
         "Run 'vornet export --help' for the options.\n";
}

// The exit codes 1 and 2 are explained here and again at the end of ExportHelp; keep the two in
// step. The example puts its SQL in single quotes so that a shell passes it on as one argument.
std::string_view GeneralHelp() {
  return "vornet turns the result of a database query into an XML document.\n"
         "\n"
         "Usage: vornet export DATABASE QUERY [options]\n"
         "       vornet export --help     the options of export, with examples\n"
         "       vornet --help            this text\n"
         "       vornet --version         the version\n"
         "\n"
         "export runs QUERY against the SQLite file DATABASE and writes one start\n"
         "element holding one row element per record and one element per field:\n"
         "\n"
         "  vornet export shop.db 'SELECT id, name FROM customer' --output customers.xml\n"
         "\n"
         "Exit status: 0 on success, 1 when the export fails, 2 for bad usage.\n";
}

// Adjacent literals join without a break, so a piece that lacks a final \n runs on into the next:
// "--start-tag " and "Customers\n" print as one line, and the space before the closing quote keeps
// the words apart. In the --attribute example the escapes print a backslash and then a line break,
// which a shell reads as one continued command. Descriptions start after 24 characters and example
// commands after 26; --attribute NAME=VALUE is too long for that, so its description starts after
// 26.
std::string_view ExportHelp() {
  return "Usage: vornet export DATABASE QUERY [options]\n"
         "       vornet export DATABASE --query-file FILE [options]\n"
         "\n"
         "Runs QUERY, one SQL statement, against DATABASE and writes the result as\n"
         "XML: a declaration line, then a start element holding one row element\n"
         "per record, each holding one element per field, every line ended by\n"
         "CR LF. Values are written as they are (nothing is escaped); --cdata\n"
         "wraps them. A query without rows gives the declaration line alone.\n"
         "\n"
         "DATABASE  a SQLite file, opened read-only; a \"sqlite:\" prefix is allowed.\n"
         "            vornet export sqlite:shop.db 'SELECT * FROM customer'\n"
         "QUERY     SQL text.\n"
         "            vornet export shop.db 'SELECT id, name AS customer FROM customer'\n"
         "\n"
         "Options (\"--name value\" or \"--name=value\"):\n"
         "  --query-file FILE     read the query from FILE instead of QUERY\n"
         "                          vornet export shop.db --query-file report.sql\n"
         "  --start-tag NAME      the start element (default Recordset; \"\" for none)\n"
         "                          vornet export shop.db 'SELECT * FROM customer' --start-tag "
         "Customers\n"
         "  --row-tag NAME        the element of each record (default Row; \"\" for none)\n"
         "                          vornet export shop.db 'SELECT * FROM customer' --row-tag "
         "Customer\n"
         "  --number-rows         number the row elements: Row1, Row2, ...\n"
         "                          vornet export shop.db 'SELECT * FROM customer' --number-rows\n"
         "  --cdata               wrap every value in a CDATA section\n"
         "                          vornet export shop.db 'SELECT note FROM orders' --cdata\n"
         "  --attribute NAME=VALUE  an attribute of the start element; may be repeated\n"
         "                          vornet export shop.db 'SELECT * FROM customer' \\\n"
         "                            --attribute source=shop --attribute version=2\n"
         "  -o, --output FILE     write to FILE (default: standard output). The file is\n"
         "                        replaced only when the export succeeds.\n"
         "                          vornet export shop.db 'SELECT * FROM customer' -o "
         "customers.xml\n"
         "  --encoding NAME       utf-8 (default) or windows-1252; characters that\n"
         "                        windows-1252 lacks are written as \"?\"\n"
         "                          vornet export shop.db 'SELECT * FROM customer' --encoding "
         "windows-1252\n"
         "  -q, --quiet           no progress line on standard error\n"
         "                          vornet export shop.db 'SELECT * FROM orders' -o orders.xml "
         "--quiet\n"
         "  -h, --help            this text\n"
         "\n"
         "Errors go to standard error as one line, for example\n"
         "  vornet: error 1: no such table: custmer\n"
         "and the exit status is 1; bad usage exits with 2.\n";
}

}  // namespace vornet::tool
