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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vornet/exporter/document_body.h"
#include "vornet/exporter/document_namespaces.h"
#include "vornet/exporter/markup_charset.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/value_form.h"
#include "vornet/exporter/xml_errs.h"
#include "vornet/exporter/xml_fragment.h"
#include "vornet/exporter/xml_schema.h"
#include "vornet/recordset/object.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/boolean.h"
#include "vornet/runtime/code_page.h"
#include "vornet/runtime/sink.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_argument.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

class AttributeSet;
struct Replacements;

class VORNET_API clsVornet {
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
  void OutputDirectory(TextArgument NewValue);
  Text OutputDirectory() const;
  void OutputFile(TextArgument NewValue);
  Text OutputFile() const;

  // Writes the current record as an element named TrimBlanks(RowName) (none
  // when that is empty) holding one line per writable field. False, writing
  // nothing, at EOF or BOF. Leaves the recordset where it is.
  Boolean AddRow(TextArgument RowName = {});

  // Writes every record from the first as rows inside a StartTag element
  // (none when StartTag is ""); the rows carry no attributes, and row names
  // get a running number when IncrementRowTag is non-zero. False, writing
  // nothing, when there is no record. Leaves the recordset at its end.
  Boolean AddRecordset(TextArgument StartTag = {}, TextArgument RowTag = {},
                       BooleanArgument IncrementRowTag = False);

  // Empties the body; the open elements, attributes and settings stay.
  void Clear();

  // Appends a start tag with the pending attributes and pushes TagName.
  // Raises Overflow (6) past 32767 pending attributes, after the push.
  void TagStart(TextArgument TagName);

  // Appends the end tag of the innermost open element and pops it; nothing
  // when no element is open.
  void TagEnd();

  // The CDATA switch, stored as given; only True (-1) wraps values, and a
  // C++ true is stored as True.
  void CData(BooleanArgument NewValue);
  Boolean CData() const;

  // Writes the named field of the current record (AllValues not True), or of
  // every record from the first (AllValues True). The single-record form
  // absorbs every failure of the field and returns False.
  Boolean AddField(TextArgument FieldName, BooleanArgument AllValues = False);

  // Appends a field line from a name and a value. Raises ERR_INVALID_VALUE,
  // leaving the body unchanged, when the value has no text.
  Boolean AddDisconnectedField(TextArgument FieldName, const vornet::Value& Value);

  // The declaration line followed by the body.
  Text XML() const;

  // Closes every open element and writes the document to OutputFile in the
  // output code page, replacing the file. Raises ERR_NOFILENAME for an empty
  // path, ERR_FILENAME_INVALID when the file cannot be opened, 61 or 57 when
  // the write fails after the open.
  Boolean PersistXML();

  // Adds a pending attribute; a name already present keeps its first value.
  void AddAttribute(TextArgument AttName, TextArgument AttValue);

  // Drops every pending attribute.
  void ClearAttributes();

  // The declaration line that opens every document, CR LF included.
  static std::u16string_view DeclarationLine();

  // For C++ callers: the code page that this builder's output is encoded in
  // when it leaves as bytes (PersistXML): kCodePageWindows1252,
  // kCodePageUtf8, or kCodePageAnsi, the default, which follows the
  // process-wide SetAnsiCodePage at the moment of writing, as the
  // automation surface expects. Any other number raises 5 "Invalid procedure
  // call or argument" and changes nothing. The setting changes only the
  // encoding: which characters are blank stays the ANSI code page's rule.
  // Clear keeps it.
  void SetOutputCodePage(std::uint32_t code_page);
  std::uint32_t OutputCodePage() const { return output_code_page_; }

  // Streaming, for C++ callers: with a sink attached, the document leaves
  // the builder as it grows instead of staying in memory. AttachSink hands
  // the sink the declaration line (as PersistedDeclarationLine) and the body so
  // far. From then on, at the end of each row and of each call that appends,
  // the body is handed on once it holds kStreamCharacters or more, always at
  // a line boundary; a field whose text alone is longer than
  // kDirectCharacters goes to the sink in pieces, without a copy in the body,
  // and a source's long text or bytes are handed on as they are decoded, so
  // the value's text is never held whole (TextBuffer::kSpillUnits at a
  // time). A long value's line is begun in the sink before its read ends: a
  // failure of that read is then raised, never absorbed, with the begun
  // line written.
  // DetachSink hands on the rest; an EncodingSink under the sink still
  // needs its own Flush. In the markup mode the lines written while an
  // EncodingSink is attached, and the declaration AttachSink writes, are
  // those of the sink's code page rather than OutputCodePage's.
  //
  // While a sink is attached, XML() is the declaration line followed by the
  // part of the body not yet handed on, Clear drops only that part, and
  // PersistXML writes that part alone: what went to the sink stays written.
  // A sink's error reaches the caller of the call that wrote, never absorbed
  // (not even by AddField's single-record form); what was offered to a sink
  // that raised is dropped from the body. The sink is not owned and must
  // outlive the attachment; attaching another replaces it, without handing
  // the body to the first.
  static constexpr std::size_t kStreamCharacters = std::size_t{2} << 20;  // 4 MiB of text
  static constexpr std::size_t kDirectCharacters = std::size_t{1} << 20;
  void AttachSink(TextSink& sink);
  void DetachSink();

  // Called with the number of rows written so far after each row of an
  // AddRecordset, for progress shown while a long export runs; none by
  // default. The callback may raise, which stops the export as a
  // recordset's error does.
  void SetRowCallback(std::function<void(std::int64_t rows)> callback);

  // AddRecordset's row counter. By default it is 32-bit, as the automation
  // surface has it: past 2,147,483,647 rows AddRecordset raises 6 "Overflow".
  // Wide, it counts in 64 bits, so rows past that are written and, with
  // IncrementRowTag, numbered on (Row2147483648, ...).
  void SetWideRowCounter(bool wide) { wide_row_counter_ = wide; }
  bool WideRowCounter() const { return wide_row_counter_; }

  // The rows already written before the next AddRecordset (0 by default),
  // which numbers its rows on from there: a run of rows exported apart from
  // the rows before it carries the numbers they have in the whole document.
  void SetRowsBefore(std::int64_t rows) { rows_before_ = rows; }

  // The markup mode (markup_settings.h), outside the automation members.
  // Off by default: every line is then written exactly as described above.
  // It applies to the lines written while it is set; the end tag of an
  // element repeats the form its start tag was written in. Setting it starts
  // a new InvalidCharacters report.
  void Markup(const MarkupSettings& settings);
  const MarkupSettings& Markup() const { return markup_; }
  const InvalidCharacterReport& InvalidCharacters() const { return invalid_characters_; }

  // The form of the values in field elements (value_form.h), outside the
  // automation members; kClassic, the default, writes every line as
  // described above. It applies to the lines written while it is set, from
  // every producer of field lines. Under kXsd the builder also records, by
  // field position, what it wrote into each field's elements, for a schema
  // of the document (xml_schema.h); setting the form and binding a
  // recordset start a new record. RecordColumns(false) leaves the record
  // out (and empty), for a caller that wants no schema: a field then costs
  // what it costs under kClassic but for its text.
  void SetValueForm(ValueForm form);
  ValueForm value_form() const { return value_form_; }
  void RecordColumns(bool record);
  const std::vector<ColumnRecord>& ColumnRecords() const { return column_records_; }

  // The declaration line that PersistXML writes: DeclarationLine(), or, in
  // the markup mode under Windows-1252, one that names that encoding.
  std::u16string_view PersistedDeclarationLine() const;

  // Namespaces, the declared encoding and embedded XML, for the markup mode
  // only and outside the automation members; none of them is set by
  // default, and each applies to the lines written while it is set.
  //
  // The namespaces (document_namespaces.h) are declared on the outermost
  // start tag, and their prefix goes on every element name written (an
  // end tag repeats its start tag's); the caller checks them first
  // (NamespaceProblem). The xsi prefix of a schema location is the one
  // --null nil declares.
  void SetNamespaces(const DocumentNamespaces& namespaces);
  const DocumentNamespaces& Namespaces() const { return namespaces_; }
  // The encoding that the declaration names instead of the code page's
  // (for a sink that encodes in a charset of its own); "" for none.
  void SetDeclaredEncoding(std::u16string_view name);
  // The fields, by position, whose values are XML fragments written as
  // markup (xml_fragment.h) once checked, with the line breaks a reader
  // would make of them; a value that is not well-formed raises
  // MarkupError kErrInvalidXml (kError) or is written as text (kEscape).
  // Empty: no field.
  void SetXmlFields(std::vector<bool> fields, InvalidXmlMarkup invalid);

 private:
  // Writes rows in a shape (shaped_rows.h) through the builder's own body,
  // markup rules and records.
  friend class ShapedRows;

  // Raises ERR_NO_RECORDSET when unbound, ERR_NOT_OPEN when a closed
  // recordset fails to open; otherwise true.
  bool RecordsetReady();

  // Whether the field at a position can be written: not an object value and
  // not of an object, fixed binary or user-defined type.
  //
  // This and FieldToXML are inline, defined in recordset_binding.cc, the one
  // file that calls them, so that a field's path compiles as one function.
  inline bool IsWritableField(std::int32_t field);

  // Appends the field's element line to the body; raises what the recordset
  // or the conversion raises, leaving the body as it was. The line is begun
  // only after the last call on the recordset (recordset_source.h). The
  // second form takes the field's type as the caller has just read it.
  inline void FieldToXML(std::int32_t field);
  inline void FieldToXML(std::int32_t field, std::int32_t type);

  // A separate set with the same pairs in the same order; raises Overflow
  // past 32767 attributes.
  std::unique_ptr<AttributeSet> CopyAttributes() const;

  // The bodies of AddRow and AddField, which AddRecordset and AddRow call
  // with names they hold, so that the public forms only pass their
  // arguments on.
  Boolean AddNamedRow(std::u16string_view RowName);
  Boolean AddNamedField(std::u16string_view FieldName, Boolean AllValues);
  Boolean AddSingleField(std::u16string_view FieldName);
  bool StackIsEmpty() const;

  // The record of the field at a position under the xsd form, and the mark
  // of a field that wrote no element.
  inline ColumnRecord& RecordOf(std::int32_t field);
  void RecordMissing(std::int32_t field);

  // The markup mode's producers of lines (markup_lines.cc).
  //
  // The charset that lines are written for, at the moment the line is
  // built: the one of the attached sink's code page when the sink encodes
  // (the bytes are the sink's, whatever the output code page says), else
  // the output code page's.
  MarkupCharset DocumentCharset() const;
  // The declaration line of a document in that charset, as
  // PersistedDeclarationLine describes it; AttachSink writes the one of
  // DocumentCharset.
  std::u16string_view DeclarationLineFor(MarkupCharset charset) const;
  // The field at a position, read by position rather than by its name.
  void AddFieldAt(std::int32_t field);
  // Completes a field line whose "<" stands at line[line_start], followed by
  // the name as given; raises MarkupError, leaving line as it was.
  // markup_content: the content is checked markup, written as it is.
  void CompleteMarkupFieldLine(std::size_t line_start, std::u16string_view content, bool null,
                               MarkupPlace::Kind kind, TextBuffer& line,
                               bool markup_content = false);
  // The element prefix put before the name that stands at line[name_at,
  // line.size()), when there is one.
  void PrefixFieldName(std::size_t name_at, TextBuffer& line) {
    if (!element_prefix_.empty()) [[unlikely]]
      InsertElementPrefix(name_at, line);
  }
  void InsertElementPrefix(std::size_t name_at, TextBuffer& line);
  // The field at a position of SetXmlFields.
  bool IsXmlField(std::int32_t field) const {
    return !xml_fields_.empty() && static_cast<std::size_t>(field) < xml_fields_.size() &&
           xml_fields_[static_cast<std::size_t>(field)];
  }
  // CompleteMarkupFieldLine for a field of SetXmlFields (embedded_xml.cc).
  void CompleteEmbeddedXmlLine(std::size_t line_start, std::u16string_view content, bool null,
                               TextBuffer& line);
  // The markup that a non-empty value of an XML field is written as, valid
  // until the next call; nullopt when it is not well-formed and is to be
  // escaped instead. Raises MarkupError kErrInvalidXml naming the current
  // row and column otherwise.
  std::optional<std::u16string_view> EmbeddedMarkup(std::u16string_view content,
                                                    std::u16string_view column);
  // The start tag of TagName with the pending attributes, written to
  // markup_text_; raises MarkupError. Returns the slot's markup flags.
  std::uint8_t BuildMarkupStartTag(std::u16string_view TagName);
  void AppendMarkupEndTag(const Text& TagName, std::uint8_t flags, TextBuffer& body);
  // Counts the replacements of one piece of text, or raises for them.
  void Account(const Replacements& replacements, MarkupPlace::Kind kind, std::u16string_view name);
  bool XsiInScope() const;

  // Streaming (streaming.cc). StreamIfFull runs where a line has just been
  // completed, outside any call that absorbs errors.
  void StreamIfFull() {
    if (sink_ != nullptr) [[unlikely]]
      if (m_sXML.size() >= kStreamCharacters) HandOnBody();
  }
  void HandOnBody();
  void WriteToSink(std::u16string_view text);
  // Whether a field line goes to the sink in pieces rather than through the
  // body: with a sink attached and a long content.
  bool GoesStraightToSink(std::size_t content_length) const {
    return sink_ != nullptr && content_length > kDirectCharacters;
  }
  // Completes a field line begun in the body ("<" and the name from
  // name_at - 1) as CompleteFieldLine does, or, when the content goes
  // straight to the sink, takes the begun line back out and writes the whole
  // line there. Every producer of field lines ends through here; inline,
  // defined in field_line.h beside CompleteFieldLine.
  inline void FinishFieldLine(std::size_t name_at, std::u16string_view content, bool cdata,
                              TextBuffer& line);
  void StreamBegunFieldLine(std::size_t name_at, std::u16string_view content, bool cdata,
                            TextBuffer& line);
  void StreamFieldLine(std::u16string_view name, std::u16string_view content, bool cdata);
  // Writes content to the sink as a field line's content, each section end
  // split when wrapped.
  void WriteFieldContent(std::u16string_view content, bool wrapped);

  // A long value goes to the sink as the source writes it (long_field_line.cc):
  // while a sink is attached, field_text_ spills to field_spill_, which
  // begins the field's line in the sink once the text is long and hands on
  // each piece, escaped as the line would have it. FieldToXML then ends the
  // line. The line's name is read when it begins, before the value's read
  // ends; a failure after that is not absorbed, since the sink holds a begun
  // line. Fields of SetXmlFields are checked whole and do not spill.
  class FieldSpill final : public TextSpill {
   public:
    explicit FieldSpill(clsVornet& builder) : builder_(builder) {}
    void Spill(TextBuffer& text) override { builder_.SpillFieldText(text); }

   private:
    clsVornet& builder_;
  };
  void SpillFieldText(TextBuffer& text);
  void BeginLongFieldLine();
  void WriteLongFieldPiece(std::u16string_view piece);
  void FinishLongFieldLine();
  // Checks and writes, in its XML form, the name given to a markup field line
  // that stands at line[name_at, line.size()); raises MarkupError for an
  // empty name, leaving line cut back to line_start.
  void EncodeMarkupFieldName(std::size_t line_start, MarkupPlace::Kind kind, TextBuffer& line);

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
  TextBuffer row_field_name_;
  TextBuffer field_text_;
  // AddDisconnectedField's own, so that a source may call it while a field's
  // value is being read into field_text_.
  TextBuffer disconnected_text_;
  Text spare_tag_;

  std::uint32_t output_code_page_ = kCodePageAnsi;

  ValueForm value_form_ = ValueForm::kClassic;
  bool record_columns_ = true;
  // One entry per field position written under kXsd; it grows as fields
  // come, so a field costs one test of its size.
  std::vector<ColumnRecord> column_records_;

  MarkupSettings markup_;
  InvalidCharacterReport invalid_characters_;
  // One entry per slot of m_aTags: how its start tag was written (the
  // kMarkup* bits of markup_lines.cc; 0 for a tag written as given).
  std::vector<std::uint8_t> tag_markup_;
  // Rows written by AddRow since the last AddRecordset began, and the
  // number of the row being written (0 outside a row), for MarkupPlace.
  std::int64_t rows_written_ = 0;
  std::int64_t current_row_ = 0;
  TextBuffer markup_text_;
  Text markup_name_;

  TextSink* sink_ = nullptr;
  // The attached sink's EncodingCodePage, read once as it is attached: the
  // charset of every line asks for it.
  std::optional<std::uint32_t> sink_code_page_;
  // Set when the sink raised, so that a call that absorbs a field's errors
  // lets that one through; such a call clears it as it begins, since a sink
  // error raised by an earlier call is not the field's.
  bool sink_failed_ = false;
  bool wide_row_counter_ = false;
  std::int64_t rows_before_ = 0;
  std::function<void(std::int64_t)> row_callback_;
  // The name of the field being written, read before the line is begun.
  TextBuffer field_name_;
  FieldSpill field_spill_{*this};
  // The field whose value FieldToXML reads into field_text_ last (-1: none
  // yet; only FieldToXML writes that buffer), whether
  // its line has been begun in the sink, and the name that line carries.
  std::int32_t reading_field_ = -1;
  bool long_line_begun_ = false;
  Text long_line_name_;

  DocumentNamespaces namespaces_;
  // The prefix and ":" in their XML form; "" without a prefix.
  Text element_prefix_;
  // The declaration naming SetDeclaredEncoding's encoding; "" for none.
  Text declaration_line_;
  std::vector<bool> xml_fields_;
  InvalidXmlMarkup invalid_xml_ = InvalidXmlMarkup::kError;
  // Made again for the prefixes in scope when they change: those the
  // namespaces declare, and xsi once the start tag declares it.
  XmlFragmentChecker fragment_checker_;
  bool fragment_checker_current_ = false;
  bool fragment_checker_xsi_ = false;
  TextBuffer fragment_text_;
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_CLSVORNET_H_
