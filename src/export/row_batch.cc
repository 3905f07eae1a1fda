#include "export/row_batch.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "vornet/recordset/data_type.h"

namespace vornet {

// Keeps the calls a source's decode makes for the fields of a row, one call
// a field in the field's cell, their text and bytes copied to the batch's
// own arena. An object is not kept: its field goes to objects_.
class RowBatch::Recorder final : public ValueVisitor {
 public:
  // row is the row's first cell; the calls come for fields, in order.
  Recorder(RowBatch& batch, Cell* row, std::span<const std::int32_t> fields)
      : batch_(batch), row_(row), fields_(fields) {}

  // How many of the fields have had their call; Skip passes over the next.
  std::size_t done() const { return done_; }
  void Skip() { ++done_; }

  void Null() override {
    Begin(Call::kNull);
    ++done_;
  }
  void Integer(std::int64_t value) override {
    Begin(Call::kInteger).integer = value;
    ++done_;
  }
  void Integer(std::int64_t value, std::string_view written) override {
    BeginBytes(Call::kWrittenInteger, written).integer = value;
    ++done_;
  }
  void Single(float value) override {
    Begin(Call::kSingle).real = static_cast<double>(value);
    ++done_;
  }
  void Double(double value) override {
    Begin(Call::kDouble).real = value;
    ++done_;
  }
  void Double(std::string_view written) override {
    BeginBytes(Call::kWrittenDouble, written);
    ++done_;
  }
  void Decimal(const vornet::Decimal& value) override {
    BeginBytes(Call::kDecimal, {});
    AppendDecimal(value);
    ++done_;
  }
  void Decimal(const vornet::Decimal& value, std::string_view digits) override {
    Cell& cell = BeginBytes(Call::kDecimalDigits, {});
    AppendDecimal(value);
    batch_.bytes_.append(digits);
    cell.text_size = digits.size();
    ++done_;
  }
  void ExactDecimal(std::string_view digits) override {
    BeginBytes(Call::kExactDecimal, digits);
    ++done_;
  }
  void Currency(std::int64_t ten_thousandths) override {
    Begin(Call::kCurrency).integer = ten_thousandths;
    ++done_;
  }
  void Boolean(bool value) override {
    Begin(Call::kBoolean).integer = value ? 1 : 0;
    ++done_;
  }
  void Date(double ole_date) override {
    Begin(Call::kDate).real = ole_date;
    ++done_;
  }
  void Date(double ole_date, std::string_view iso_text) override {
    BeginBytes(Call::kIsoDate, iso_text).real = ole_date;
    ++done_;
  }
  void Utf8(std::string_view text) override {
    BeginBytes(Call::kUtf8, text);
    ++done_;
  }
  void Utf16(std::u16string_view text) override {
    Refuse(text.size());
    Cell& cell = Begin(Call::kUtf16);
    cell.text_at = batch_.text_.size();
    cell.text_size = text.size();
    batch_.text_.Append(text);
    ++done_;
  }
  void Bytes(const std::uint8_t* bytes, std::size_t size) override {
    BeginBytes(Call::kBytes, size == 0
                                 ? std::string_view()
                                 : std::string_view(reinterpret_cast<const char*>(bytes), size));
    ++done_;
  }
  void Stored(const Value& value) override {
    if (value.IsObject()) {
      batch_.objects_.push_back(fields_[done_]);
    } else {
      const std::size_t stored = batch_.KeepStored(value);
      Begin(Call::kStored).text_at = stored;
    }
    ++done_;
  }

 private:
  // The cell of the field whose call this is; the call counts as made only
  // once what it keeps is kept, so that a raise is the field's own.
  Cell& Begin(Call call) {
    Cell& cell = row_[fields_[done_]];
    cell.call = call;
    return cell;
  }
  void Refuse(std::size_t size) const {
    if (batch_.longest_ != 0 && size > batch_.longest_) [[unlikely]]
      throw LongValue{};
  }
  Cell& BeginBytes(Call call, std::string_view bytes) {
    Refuse(bytes.size());
    Cell& cell = Begin(call);
    cell.text_at = batch_.bytes_.size();
    cell.text_size = bytes.size();
    batch_.bytes_.append(bytes);
    return cell;
  }
  void AppendDecimal(const vornet::Decimal& value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    batch_.bytes_.append(raw, sizeof raw);
  }

  RowBatch& batch_;
  Cell* const row_;
  const std::span<const std::int32_t> fields_;
  std::size_t done_ = 0;
};

void RowBatch::Replay(const Cell& cell, ValueVisitor& visitor) const {
  const auto decimal = [this, &cell] {
    vornet::Decimal value;
    std::memcpy(&value, bytes_.data() + cell.text_at, sizeof value);
    return value;
  };
  switch (cell.call) {
    case Call::kText:
    case Call::kNull:
      return visitor.Null();
    case Call::kInteger:
      return visitor.Integer(cell.integer);
    case Call::kWrittenInteger:
      return visitor.Integer(cell.integer, BytesOf(cell));
    case Call::kSingle:
      return visitor.Single(static_cast<float>(cell.real));
    case Call::kDouble:
      return visitor.Double(cell.real);
    case Call::kWrittenDouble:
      return visitor.Double(BytesOf(cell));
    case Call::kDecimal:
      return visitor.Decimal(decimal());
    case Call::kDecimalDigits:
      return visitor.Decimal(
          decimal(), std::string_view(bytes_).substr(cell.text_at + sizeof(vornet::Decimal),
                                                     cell.text_size));
    case Call::kExactDecimal:
      return visitor.ExactDecimal(BytesOf(cell));
    case Call::kCurrency:
      return visitor.Currency(cell.integer);
    case Call::kBoolean:
      return visitor.Boolean(cell.integer != 0);
    case Call::kDate:
      return visitor.Date(cell.real);
    case Call::kIsoDate:
      return visitor.Date(cell.real, BytesOf(cell));
    case Call::kUtf8:
      return visitor.Utf8(BytesOf(cell));
    case Call::kUtf16:
      return visitor.Utf16(TextOf(cell));
    case Call::kBytes: {
      const std::string_view bytes = BytesOf(cell);
      return visitor.Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    case Call::kStored:
      return visitor.Stored(stored_[cell.text_at]);
  }
}

std::size_t RowBatch::KeepStored(const Value& value) {
  if (stored_size_ < stored_.size()) {
    // Assigned over a value kept before, whose memory a value of its kind reuses.
    stored_[stored_size_] = value;
  } else {
    stored_.push_back(value);
  }
  return stored_size_++;
}

BatchColumns::BatchColumns(RecordsetSource& source, ValueForm value_form, const RowPlan* plan)
    : form(value_form),
      read_objects(plan == nullptr),
      cursor(dynamic_cast<CursorSource*>(&source)),
      count(AnswerOf<std::int32_t>([&] { return source.FieldCount(); })) {
  const std::int32_t fields = count.error ? 0 : count.value;
  for (std::int32_t i = 0; i < fields; ++i) {
    names.push_back(AnswerOf<Text>([&] { return source.FieldName(i); }));
    types.push_back(AnswerOf<std::int32_t>([&] { return source.FieldType(i); }));
    indexes.push_back(AnswerOf<std::int32_t>([&] { return source.FieldIndex(names.back().Get()); }));
    if (plan == nullptr) read.push_back(i);
  }
  if (plan != nullptr) read = plan->fields;
  text_only.assign(static_cast<std::size_t>(fields), false);
  if (plan != nullptr && plan->group_count() > 0) {
    for (const std::int32_t key : plan->levels.front().keys) {
      text_only[static_cast<std::size_t>(key)] = true;
    }
  }
  decodes_rows =
      cursor != nullptr && std::none_of(read.begin(), read.end(), [this](std::int32_t field) {
        const auto i = static_cast<std::size_t>(field);
        return text_only[i] || (!types[i].error && types[i].value == adEmpty);
      });
}

void RowBatch::Reset(std::size_t fields) {
  fields_ = fields;
  rows_ = 0;
  cells_.clear();
  bofs_.clear();
  text_.clear();
  bytes_.clear();
  // A batch that held a long value gives its memory back rather than keep
  // it for batches that need a small part of it.
  constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
  if (bytes_.capacity() > kKeptBytes) std::string().swap(bytes_);
  if (text_.capacity() * sizeof(char16_t) > kKeptBytes) text_ = TextBuffer();
  stored_size_ = 0;
  last_row_ = {};
  failures_.clear();
  end_ = End::kFull;
  end_error_ = nullptr;
}

bool RowBatch::CaptureRow(RecordsetSource& source, const BatchColumns& columns,
                          std::size_t longest) {
  bofs_.push_back(AnswerOf<bool>([&] { return source.Bof(); }));
  const Marks row_before = last_row_;
  last_row_ = {text_.size(), bytes_.size(), stored_size_};
  CursorSource* const cursor = columns.cursor;
  const std::size_t first = cells_.size();
  // Every cell of the row starts where the row's text does, read or not.
  // Set after the cells are made, not copied from a blank one: GCC's copy
  // of a blank cell stores a byte of it and reads it back whole, a stall
  // that was a tenth of the reader's time.
  cells_.resize(first + fields_);
  const std::size_t text_at = text_.size();
  for (std::size_t i = first; i < cells_.size(); ++i) cells_[i].text_at = text_at;
  // Whether a field holds an object needs no asking of a cursor that holds
  // none: the answer is false on every row.
  // A source that wrote text ahead has each field asked for it first
  // (CaptureField).
  longest_ = longest;
  try {
    if (cursor != nullptr && columns.decodes_rows && !cursor->prewrites_text() &&
        !(columns.read_objects && cursor->may_hold_objects())) {
      DecodeRow(*cursor, columns, first);
    } else {
      for (const std::int32_t field : columns.read) {
        CaptureField(source, columns, cursor, first, field);
      }
    }
  } catch (const LongValue&) {
    // The row is taken back out whole, as if it had not been read.
    cells_.resize(first);
    bofs_.pop_back();
    text_.Truncate(last_row_.text);
    bytes_.resize(last_row_.bytes);
    stored_size_ = last_row_.stored;
    while (!failures_.empty() && failures_.back().cell >= first) failures_.pop_back();
    last_row_ = row_before;
    return false;
  }
  ++rows_;
  return true;
}

void RowBatch::KeepFailure(std::size_t cell, Read read) {
  cells_[cell].failed |= read;
  failures_.push_back({cell, read, std::current_exception()});
}

void RowBatch::DecodeRow(CursorSource& cursor, const BatchColumns& columns, std::size_t first) {
  const std::span<const std::int32_t> fields(columns.read);
  objects_.clear();
  Recorder recorder(*this, cells_.data() + first, fields);
  while (recorder.done() < fields.size()) {
    try {
      cursor.DecodeFields(fields.subspan(recorder.done()), recorder);
    } catch (const LongValue&) {
      throw;
    } catch (...) {
      // The field whose decode raised keeps the raise, as CaptureField's
      // does, and the rest of the row is decoded on.
      const std::size_t at = first + static_cast<std::size_t>(fields[recorder.done()]);
      cells_[at].call = Call::kText;
      KeepFailure(at, kTextRead);
      recorder.Skip();
    }
  }
  for (const std::int32_t field : objects_) CaptureField(cursor, columns, nullptr, first, field);
}

void RowBatch::CaptureField(RecordsetSource& source, const BatchColumns& columns,
                            CursorSource* cursor, std::size_t first, std::int32_t field) {
  const bool xsd = columns.form == ValueForm::kXsd;
  // The reads an export makes of a field, in its order, each kept whether
  // or not the export will ask for it: the builder decides that, and a read
  // it skips costs only its own time here.
  const auto i = static_cast<std::size_t>(field);
  const std::size_t at = first + i;
  Cell& cell = cells_[at];
  cell.text_at = text_.size();
  if (columns.read_objects) {
    try {
      cell.object = source.FieldHoldsObject(field);
    } catch (...) {
      KeepFailure(at, kObjectRead);
    }
  }
  const Answer<std::int32_t>& type = columns.types[i];
  // A field of type adEmpty has no value to read.
  if (!type.error && type.value == adEmpty) return;
  bool text_read = false;
  if (cursor != nullptr && !columns.text_only[i]) {
    // The value's text is written where the batch is replayed, by the
    // visitors the source's own reads write it with; an object's text only
    // its own thread may ask for, so it is read as text. Text that the
    // source wrote ahead is kept as text: decoding the value again would
    // only repeat that work on this thread; what it left to the read (a
    // long value) is kept decoded, not held again as text.
    const std::size_t objects = objects_.size();
    Recorder recorder(*this, cells_.data() + first, std::span<const std::int32_t>(&field, 1));
    try {
      text_read = cursor->prewrites_text() &&
                  cursor->AppendFieldPrewritten(field, xsd, text_, cell.content);
      if (!text_read) cursor->DecodeField(field, recorder);
    } catch (const LongValue&) {
      throw;
    } catch (...) {
      cell.call = Call::kText;
      KeepFailure(at, kTextRead);
      return;
    }
    if (!text_read) {
      if (objects_.size() == objects) return;
      objects_.pop_back();
    }
  }
  if (!text_read) {
    try {
      if (xsd) {
        cell.content = source.AppendFieldXsdText(field, type.Get(), text_);
      } else {
        source.AppendFieldText(field, text_);
      }
    } catch (...) {
      KeepFailure(at, kTextRead);
      return;
    }
  }
  cell.text_size = text_.size() - cell.text_at;
  if (xsd) {
    cell.null = cell.content.kind == XsdContent::Kind::kNull;
  } else if (cell.text_size == 0) {
    // Only an empty text can be a NULL; the classic form reads the value
    // again to tell, as the builder does.
    try {
      cell.null = source.FieldValue(field).IsNull();
    } catch (...) {
      KeepFailure(at, kNullRead);
    }
  }
  // The content the shaped rows give a classic value.
  if (!xsd) cell.content = cell.null ? XsdContent::Null() : XsdContent::Of(XsdType::kString);
}

bool RowBatch::Advance(RecordsetSource& source) {
  try {
    source.MoveNext();
  } catch (...) {
    end_ = End::kMoveNextFailed;
    end_error_ = std::current_exception();
    return false;
  }
  try {
    if (!source.Eof()) return true;
    end_ = End::kEof;
  } catch (...) {
    end_ = End::kEofFailed;
    end_error_ = std::current_exception();
  }
  return false;
}

void RowBatch::EndBefore(const Answer<bool>& eof) {
  end_ = eof.error ? End::kEofFailed : End::kEof;
  end_error_ = eof.error;
}

void RowBatch::MoveLastRowTo(RowBatch& next) {
  const std::size_t row = rows_ - 1;
  const std::size_t first = row * fields_;
  next.bofs_.push_back(std::move(bofs_.back()));
  bofs_.pop_back();
  const Marks to{next.text_.size(), next.bytes_.size(), next.stored_size_};
  for (std::size_t i = 0; i < fields_; ++i) {
    Cell cell = cells_[first + i];
    if (cell.call == Call::kText || cell.call == Call::kUtf16) {
      cell.text_at = cell.text_at - last_row_.text + to.text;
    } else if (cell.call == Call::kStored) {
      cell.text_at = cell.text_at - last_row_.stored + to.stored;
    } else {
      cell.text_at = cell.text_at - last_row_.bytes + to.bytes;
    }
    next.cells_.push_back(cell);
  }
  next.text_.Append(text_.view().substr(last_row_.text));
  text_.Truncate(last_row_.text);
  next.bytes_.append(bytes_, last_row_.bytes);
  bytes_.resize(last_row_.bytes);
  for (std::size_t i = last_row_.stored; i < stored_size_; ++i) next.KeepStored(stored_[i]);
  stored_size_ = last_row_.stored;
  next.last_row_ = to;
  const auto moved =
      std::find_if(failures_.begin(), failures_.end(), [first](const Failure& failure) {
        return failure.cell >= first;
      });
  for (auto failure = moved; failure != failures_.end(); ++failure) {
    next.failures_.push_back({failure->cell - first, failure->read, failure->error});
  }
  failures_.erase(moved, failures_.end());
  cells_.resize(first);
  --rows_;
  ++next.rows_;
}

void RowBatch::RaiseFailed(std::size_t row, std::int32_t field, Read read) const {
  const std::size_t cell = row * fields_ + static_cast<std::size_t>(field);
  for (const Failure& failure : failures_) {
    if (failure.cell == cell && failure.read == read) std::rethrow_exception(failure.error);
  }
  std::terminate();  // a cell marked failed has its failure
}

}  // namespace vornet
