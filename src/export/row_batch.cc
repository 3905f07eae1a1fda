#include "export/row_batch.h"

#include <algorithm>
#include <cstring>

#include "vornet/recordset/data_type.h"

namespace vornet {

// Keeps the one call a source's decode makes in a cell, its text and bytes
// copied to the batch's own arena.
class RowBatch::Recorder final : public ValueVisitor {
 public:
  Recorder(RowBatch& batch, Cell& cell) : batch_(batch), cell_(cell) {}

  // Whether the value was an object, which is not kept.
  bool object() const { return object_; }

  void Null() override { cell_.call = Call::kNull; }
  void Integer(std::int64_t value) override { Keep(Call::kInteger).integer = value; }
  void Integer(std::int64_t value, std::string_view written) override {
    KeepBytes(Call::kWrittenInteger, written).integer = value;
  }
  void Single(float value) override { Keep(Call::kSingle).real = static_cast<double>(value); }
  void Double(double value) override { Keep(Call::kDouble).real = value; }
  void Double(std::string_view written) override { KeepBytes(Call::kWrittenDouble, written); }
  void Decimal(const vornet::Decimal& value) override {
    KeepBytes(Call::kDecimal, {});
    AppendDecimal(value);
  }
  void Decimal(const vornet::Decimal& value, std::string_view digits) override {
    KeepBytes(Call::kDecimalDigits, {});
    AppendDecimal(value);
    batch_.bytes_.append(digits);
    cell_.text_size = digits.size();
  }
  void ExactDecimal(std::string_view digits) override { KeepBytes(Call::kExactDecimal, digits); }
  void Currency(std::int64_t ten_thousandths) override {
    Keep(Call::kCurrency).integer = ten_thousandths;
  }
  void Boolean(bool value) override { Keep(Call::kBoolean).integer = value ? 1 : 0; }
  void Date(double ole_date) override { Keep(Call::kDate).real = ole_date; }
  void Date(double ole_date, std::string_view iso_text) override {
    KeepBytes(Call::kIsoDate, iso_text).real = ole_date;
  }
  void Utf8(std::string_view text) override { KeepBytes(Call::kUtf8, text); }
  void Utf16(std::u16string_view text) override {
    Keep(Call::kUtf16);
    cell_.text_at = batch_.text_.size();
    cell_.text_size = text.size();
    batch_.text_.Append(text);
  }
  void Bytes(const std::uint8_t* bytes, std::size_t size) override {
    KeepBytes(Call::kBytes, size == 0 ? std::string_view()
                                  : std::string_view(reinterpret_cast<const char*>(bytes), size));
  }
  void Stored(const Value& value) override {
    if (value.IsObject()) {
      object_ = true;
      return;
    }
    Keep(Call::kStored).text_at = batch_.KeepStored(value);
  }

 private:
  Cell& Keep(Call call) {
    cell_.call = call;
    return cell_;
  }
  Cell& KeepBytes(Call call, std::string_view bytes) {
    cell_.call = call;
    cell_.text_at = batch_.bytes_.size();
    cell_.text_size = bytes.size();
    batch_.bytes_.append(bytes);
    return cell_;
  }
  void AppendDecimal(const vornet::Decimal& value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    batch_.bytes_.append(raw, sizeof raw);
  }

  RowBatch& batch_;
  Cell& cell_;
  bool object_ = false;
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

bool RowBatch::Record(CursorSource& source, std::int32_t field, Cell& cell) {
  Recorder recorder(*this, cell);
  source.DecodeField(field, recorder);
  if (!recorder.object()) return true;
  cell.call = Call::kText;
  cell.text_at = text_.size();
  cell.text_size = 0;
  return false;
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

void RowBatch::CaptureRow(RecordsetSource& source, const BatchColumns& columns) {
  bofs_.push_back(AnswerOf<bool>([&] { return source.Bof(); }));
  last_row_ = {text_.size(), bytes_.size(), stored_size_};
  CursorSource* const cursor = columns.cursor;
  const bool prewriting = cursor != nullptr && cursor->prewrites_text();
  const std::size_t first = cells_.size();
  // Every cell of the row starts where the row's text does, read or not.
  Cell blank;
  blank.text_at = text_.size();
  cells_.resize(first + fields_, blank);
  const bool xsd = columns.form == ValueForm::kXsd;
  // The reads an export makes of a field, in its order, each kept whether
  // or not the export will ask for it: the builder decides that, and a read
  // it skips costs only its own time here.
  const auto keep_failure = [this](std::size_t at, Read read) {
    cells_[at].failed |= read;
    failures_.push_back({at, read, std::current_exception()});
  };
  for (const std::int32_t field : columns.read) {
    const auto i = static_cast<std::size_t>(field);
    const std::size_t at = first + i;
    Cell& cell = cells_[at];
    cell.text_at = text_.size();
    if (columns.read_objects) {
      try {
        cell.object = source.FieldHoldsObject(field);
      } catch (...) {
        keep_failure(at, kObjectRead);
      }
    }
    const Answer<std::int32_t>& type = columns.types[i];
    // A field of type adEmpty has no value to read.
    if (!type.error && type.value == adEmpty) continue;
    bool text_read = false;
    if (cursor != nullptr && !columns.text_only[i]) {
      // The value's text is written where the batch is replayed, by the
      // visitors the source's own reads write it with. Text that the source
      // wrote ahead is kept as text: decoding the value again would only
      // repeat that work on this thread; what it left to the read (a long
      // value) is kept decoded, not held again as text.
      try {
        text_read = prewriting && cursor->AppendFieldPrewritten(field, xsd, text_, cell.content);
        if (!text_read && Record(*cursor, field, cell)) continue;
      } catch (...) {
        cell.call = Call::kText;
        keep_failure(at, kTextRead);
        continue;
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
        keep_failure(at, kTextRead);
        continue;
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
        keep_failure(at, kNullRead);
      }
    }
    // The content the shaped rows give a classic value.
    if (!xsd) cell.content = cell.null ? XsdContent::Null() : XsdContent::Of(XsdType::kString);
  }
  ++rows_;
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
