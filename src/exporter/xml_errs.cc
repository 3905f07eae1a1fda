/*
 * Pairs each error code with its fixed English message and builds the exception that carries both;
 * a code not listed gets an empty message.
 */
#include "vornet/exporter/xml_errs.h"

namespace vornet {

const char16_t* XmlErrorDescription(XML_ERRS code) {
  switch (code) {
    case ERR_INVALID_OBJ:
      return u"ADODB Recordset required";
    case ERR_NO_RECORDSET:
      return u"You must first set the CurrentRecordset property to an open and connected "
             u"ADODB.Recordset";
    case ERR_NOT_OPEN:
      return u"Recordset must be opened and connected to a Record Source";
    case ERR_NOFILENAME:
      return u"You need to specify a file name by setting the OutputFile property";
    case ERR_FILENAME_INVALID:
      return u"Invalid file name";
    case ERR_INVALID_VALUE:
      return u"Value cannot be written to an XML file";
  }
  // The switch has no default label, so a compiler that checks enum switches can report an
  // enumerator without a message.
  return u"";
}

XmlError MakeXmlError(XML_ERRS code) { return XmlError(code, XmlErrorDescription(code)); }

}  // namespace vornet
