// clsVornet builds one XML document from recordsets and caller-supplied
// values. The document is a fixed declaration line followed by the body,
// m_sXML, which only grows by whole lines ended by CR LF; Clear empties it.
// Elements opened with TagStart stay on a stack until TagEnd or PersistXML
// closes them; pending attributes go on every start tag until cleared.
//
// Every failure reaches the caller as XmlError: the codes of XML_ERRS, the
// runtime's errors, and a recordset's own errors unchanged. A method that
// stops on an error rolls nothing back.
#ifndef VORNET_EXPORTER_CLSVORNET_H_
#define VORNET_EXPORTER_CLSVORNET_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "exporter/attribute_set.h"
#include "exporter/document_body.h"
#include "exporter/xml_errs.h"
#include "recordset/object.h"
#include "recordset/recordset_source.h"
#include "recordset/value.h"
#include "runtime/boolean.h"
#include "runtime/text.h"
#include "runtime/text_buffer.h"

namespace vornet {

class clsVornet {
 public:
  clsVornet();
  ~clsVornet();
  clsVornet(const clsVornet&) = delete;
  clsVornet& operator=(const clsVornet&) = delete;

  // Binds a recordset. Raises ERR_INVALID_OBJ, keeping the old binding, when
  // oRS is no RecordsetSource; opens a recordset whose State is not exactly 1
  // and raises ERR_NOT_OPEN, keeping the new binding, when it still is not.
  void CurrentRecordset(const std::shared_ptr<Object>& oRS);

  // The output folder and file name, stored unchanged. OutputFile reads as
  // the path composed from both with "\" separators.
  void OutputDirectory(const Text& NewValue);
  Text OutputDirectory() const;
  void OutputFile(const Text& NewValue);
  Text OutputFile() const;

  // Writes the current record as an element named TrimBlanks(RowName) (none
  // when that is empty) holding one line per writable field. False, writing
  // nothing, at EOF or BOF. Leaves the recordset where it is.
  Boolean AddRow(const Text& RowName = Text());

  // Writes every record from the first as rows inside a StartTag element
  // (none when StartTag is ""); the rows carry no attributes, and row names
  // get a running number when IncrementRowTag is non-zero. False, writing
  // nothing, when there is no record. Leaves the recordset at its end.
  Boolean AddRecordset(const Text& StartTag = Text(), const Text& RowTag = Text(),
                       const Boolean& IncrementRowTag = False);

  // Empties the body; the open elements, attributes and settings stay.
  void Clear();

  // Appends a start tag with the pending attributes and pushes TagName.
  // Raises Overflow (6) past 32767 pending attributes, after the push.
  void TagStart(const Text& TagName);

  // Appends the end tag of the innermost open element and pops it; nothing
  // when no element is open.
  void TagEnd();

  // The CDATA switch, stored as given; only True (-1) wraps values.
  void CData(Boolean NewValue);
  Boolean CData() const;

  // Writes the named field of the current record (AllValues not True), or of
  // every record from the first (AllValues True). The single-record form
  // absorbs every failure of the field and returns False.
  Boolean AddField(const Text& FieldName, const Boolean& AllValues = False);

  // Appends a field line from a name and a value. Raises ERR_INVALID_VALUE,
  // leaving the body unchanged, when the value has no text.
  Boolean AddDisconnectedField(const Text& FieldName, const vornet::Value& Value);

  // The declaration line followed by the body.
  Text XML() const;

  // Closes every open element and writes the document to OutputFile,
  // replacing the file. Raises ERR_NOFILENAME for an empty path,
  // ERR_FILENAME_INVALID when the file cannot be opened, 61 or 57 when the
  // write fails after the open.
  Boolean PersistXML();

  // Adds a pending attribute; a name already present keeps its first value.
  void AddAttribute(const Text& AttName, const Text& AttValue);

  // Drops every pending attribute.
  void ClearAttributes();

  // The declaration line that opens every document, CR LF included.
  static std::u16string_view DeclarationLine();

 private:
  // Raises ERR_NO_RECORDSET when unbound, ERR_NOT_OPEN when a closed
  // recordset fails to open; otherwise true.
  bool RecordsetReady();

  // Whether the field at a position can be written: not an object value and
  // not of an object, fixed binary or user-defined type.
  //
  // This and FieldToXML are inline, defined in recordset_binding.cc, the one
  // file that calls them, so that a field's path compiles as one function.
  inline bool IsWritableField(std::int32_t field);

  // Appends the field's element line to line; raises what the recordset or
  // the conversion raises, leaving line as it was.
  inline void FieldToXML(std::int32_t field, TextBuffer& line);

  // A separate set with the same pairs in the same order; raises Overflow
  // past 32767 attributes.
  std::unique_ptr<AttributeSet> CopyAttributes() const;

  Boolean AddSingleField(const Text& FieldName);
  bool StackIsEmpty() const;

  std::shared_ptr<RecordsetSource> m_oRS;
  Text m_sOutputFile;
  Text m_sOutputDirectory;
  // The body, held in chunks so that it grows without copies.
  DocumentBody m_sXML;
  Boolean m_bCData = False;
  // Slot 0 is the outermost open element. Never fewer than one slot; with no
  // element open, exactly one blank slot.
  std::vector<Text> m_aTags;
  std::unique_ptr<AttributeSet> m_oAttributes;

  // Buffers reused by every export, so that the hot path does not allocate:
  // the trimmed row name and the field name that AddRow passes on, the value
  // text that FieldToXML reads, and the slot of the element closed last,
  // whose capacity the next TagStart takes over.
  Text row_name_;
  Text row_field_name_;
  TextBuffer field_text_;
  Text spare_tag_;
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_CLSVORNET_H_
